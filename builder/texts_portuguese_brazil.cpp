// The default Brazilian Portuguese texts, text for text as the English set (see texts_english.cpp).
#include "builder/default_texts.h"

namespace {

// The welcome texts are taken by position, so these six keep the shared order. The compiler joins
// the two literals of the fourth entry into one string, the first ending in "\n\n", so the count
// stays six.
const char* const kWelcome[] = {
    "Bem-vindo ao Assistente de Instalação do {title}",
    "Este assistente instala o {title} no seu computador.",
    "<fontsize=12><b>Bem-vindo ao Assistente de Instalação do {title}</b></font>",
    "Este assistente irá guiá-lo durante a instalação do {title}.\n\n"
    "É recomendável fechar todos os outros programas antes de continuar.",
    "Clique em Avançar para continuar ou em Cancelar para sair da instalação.",
    "",
};

// Only the first three entries have text; the empty ones hold the list at six entries.
const char* const kInformation[] = {
    "Informações",
    "Leia as seguintes informações importantes antes de continuar.",
    "Depois de ler as informações sobre o {title}, clique em Avançar para continuar.",
    "",
    "",
    "",
};

// The access keys are "c" in "Eu a&ceito" and "E" in "&Eu não aceito", following the Windows
// convention that the letter after "&" is the shortcut. The two choices therefore differ.
const char* const kAgreement[] = {
    "Contrato de Licença",
    "Leia atentamente o seguinte contrato de licença.",
    "Você precisa aceitar os termos deste contrato antes de instalar o {title}.",
    "O contrato de licença do {title} aparece aqui.",
    "Eu a&ceito o contrato",
    "&Eu não aceito o contrato",
};

// There are nine entries; the third is split over two literals. "%d MB" at the end takes one int:
// 75 becomes "75 MB".
const char* const kFolder[] = {
    "Escolher o Local de Instalação",
    "Escolha a pasta na qual o {title} será instalado.",
    "O instalador instalará o {title} na seguinte pasta. Para instalá-lo em uma pasta "
    "diferente, digite o nome da pasta ou clique no botão para procurá-la.",
    "Clique em Avançar para continuar.",
    "",
    "",
    "Espaço necessário:",
    "Espaço disponível:",
    "%d MB",
};

// The "%s" in the fourth entry takes the destination folder, which "\n" and four spaces put on its
// own indented line.
const char* const kConfirmation[] = {
    "Pronto para Instalar",
    "O instalador está pronto para instalar o {title} no seu computador.",
    "O instalador tem todas as informações necessárias para instalar o {title}.",
    "Pasta de destino:\n    %s",
    "Clique em Instalar para iniciar a instalação ou em Voltar para revisar ou alterar as "
    "configurações.",
    "",
};

// There are six entries written two per line: the copy-phase title, subtitle, label and status,
// then the download-phase title and status.
const char* const kProgress[] = {
    "Instalando",        "Aguarde enquanto o instalador instala o {title} no seu computador.",
    "Instalando:",       "O instalador está copiando os arquivos do {title}.",
    "Baixando arquivos", "O instalador está baixando os arquivos necessários. Aguarde.",
};

// There are eleven entries. The sixth shows the failure reason after a line break through "%s".
// "Execu&tar" makes "t" the access key, and the empty tenth entry keeps the eleventh at its
// position.
const char* const kFinish[] = {
    "Concluindo a Instalação do {title}",
    "A instalação foi concluída.",
    "<fontsize=12><b>Concluindo a Instalação do {title}</b></font>",
    "O instalador concluiu a instalação do {title} no seu computador.",
    "Clique em Avançar para fechar o instalador.",
    "O instalador não pôde concluir a instalação:\n%s",
    "&Exibir a documentação",
    "Execu&tar o {title}",
    "Para concluir a instalação do {title}, o instalador precisa reiniciar o computador. "
    "Deseja reiniciar agora?",
    "",
    "O instalador desfez as alterações que havia feito no seu computador.",
};

// The message number in each comment is its lookup index. Changing the order, count or commas
// between split lines moves every later message. Messages with "%s" expect one string argument,
// and entry 28 expects one int through "%d".
const char* const kMessages[] = {
    /* 0 */ "Instalação do {title}",
    /* 1 */ "Escolha a pasta na qual o {title} será instalado:",
    /* 2 */ "",
    /* 3 */ "",
    /* 4 */ "Verificando a pasta e o espaço livre em disco...",
    /* 5 */ "O nome da pasta não é válido ou a pasta não pode ser criada. Escolha outra pasta.",
    /* 6 */ "",  // no question before the install folder is made
    /* 7 */
    "Alguns dos arquivos que o instalador precisa substituir estão protegidos contra "
    "gravação. Deseja substituí-los mesmo assim?",
    /* 8 */ "",
    /* 9 */ "",
    /* 10 */ "O arquivo %s está sendo usado por outro programa. Feche esse programa e tente novamente.",
    /* 11 */ "Não há espaço livre suficiente em disco para a instalação. Deseja instalar mesmo assim?",
    /* 12 */ "Não há memória suficiente para concluir a instalação.",
    /* 13 */ "Deseja realmente interromper a instalação?",
    /* 14 */ "Deseja realmente sair da instalação?",
    /* 15 */ "A instalação do {title} não foi concluída.",
    /* 16 */ "Não é possível abrir o arquivo %s.",
    /* 17 */ "Não é possível criar o arquivo %s.",
    /* 18 */ "O arquivo %s está danificado ou não pode ser lido.",
    /* 19 */ "Não é possível gravar o arquivo %s.",
    /* 20 */ "O disco está cheio.",
    /* 21 */
    "A soma de verificação do arquivo %s não confere. O arquivo de instalação pode estar "
    "danificado.",
    /* 22 */ "O acesso a %s foi negado.",
    /* 23 */ "Atualizado",
    /* 24 */ "Removido",
    /* 25 */ "Instalado",
    /* 26 */ "Não é possível remover",
    /* 27 */ "Não é possível substituir",
    /* 28 */ "Insira o disco %d e clique em OK.",
    /* 29 */
    "O arquivo %s no seu computador é mais recente que o que o instalador deseja instalar. "
    "Deseja substituí-lo mesmo assim?",
    /* 30 */
    "O arquivo %s no seu computador é de um idioma diferente do que o instalador deseja "
    "instalar. Deseja substituí-lo?",
    /* 31 */
    "Os dados de instalação estão danificados ou incompletos. Obtenha uma nova cópia do "
    "arquivo de instalação.",
    /* 32 */ "Os dados do arquivo %s estão danificados. Deseja continuar mesmo assim?",
    /* 33 */ "Deseja executar %s agora?",
    /* 34 */ "Deseja abrir %s agora?",
    /* 35 */ "Está faltando um arquivo necessário para a instalação.",
};

// This list holds seven labels in the shared order, with "Cancelar" repeated at the third and
// sixth positions and no access key on either.
const char* const kButtons[] = {
    "< &Voltar", "&Avançar >", "Cancelar", "&Instalar", "", "Cancelar", "&Reiniciar",
};

// Three texts followed by three empty strings give the six-entry length of the other short lists.
const char* const kLanguage[] = {
    "Selecionar o Idioma da Instalação",
    "Escolha o idioma a ser usado durante a instalação.",
    "Selecione o idioma que deseja usar durante a instalação:",
    "",
    "",
    "",
};

// The uninstaller's texts (record 4660), by UninstallerText index.
const char* const kUninstaller[] = {
    "{title}",
    "Deseja remover o {title} e todos os seus componentes?",
    "Removendo o {title}...",
    "O {title} foi removido do seu computador.",
    "O {title} foi removido. Alguns arquivos serão removidos quando o Windows for reiniciado.",
    "O {title} foi removido, mas alguns itens não puderam ser removidos. Você pode "
    "removê-los manualmente.",
    "O log de desinstalação do {title} está danificado. Nada foi removido.",
    "Nenhuma instalação foi concluída com este desinstalador, portanto não há nada a remover.",
};
// Compilation fails if this list's length differs from kUninstallerTextCount. Each uninstaller
// index must have exactly one text here.
static_assert(sizeof kUninstaller / sizeof *kUninstaller == kUninstallerTextCount,
              "one text for every index the uninstaller knows");

}  // namespace

// The first name has no space while the second carries a space and parentheses. The remaining
// fields follow positionally, with the thirteen page slots in the shared order and null, zero
// pairs in the tenth, twelfth and thirteenth.
const DefaultTextSet kPortugueseBrazilTexts = {
    "PortugueseBrazil",
    "Português (Brasil)",
    0x0416,
    1252,
    {TextList(kWelcome),
     TextList(kInformation),
     TextList(kAgreement),
     TextList(kFolder),
     TextList(kConfirmation),
     TextList(kProgress),
     TextList(kFinish),
     TextList(kMessages),
     TextList(kButtons),
     {nullptr, 0},
     TextList(kLanguage),
     {nullptr, 0},
     {nullptr, 0}},
    TextList(kUninstaller),
};
