// The default Czech texts, text for text as the English set (see texts_english.cpp).
#include "builder/default_texts.h"

namespace {

// Order follows the English set: 0 and 1 are title and subtitle, and 2 is the large title in font
// markup because this page has no banner. Text 3 is two adjacent literals joined into one entry,
// so the list stays at six.
const char* const kWelcome[] = {
    "Vítá vás průvodce instalací aplikace {title}",
    "Tento průvodce nainstaluje aplikaci {title} do vašeho počítače.",
    "<fontsize=12><b>Vítá vás průvodce instalací aplikace {title}</b></font>",
    "Tento průvodce vás provede instalací aplikace {title}.\n\n"
    "Před pokračováním se doporučuje zavřít všechny ostatní programy.",
    "Pokračujte kliknutím na Další, nebo instalaci ukončete kliknutím na Storno.",
    "",
};

// Text 3 must stay empty, as on this page it would also replace the Next caption.
const char* const kInformation[] = {
    "Informace",
    "Před pokračováním si přečtěte následující důležité informace.",
    "Až si přečtete informace o aplikaci {title}, pokračujte kliknutím na Další.",
    "",
    "",
    "",
};

// The ampersand picks each radio caption's access key, p for accepting and n for declining, so the
// two choices never share a key.
const char* const kAgreement[] = {
    "Licenční smlouva",
    "Pečlivě si přečtěte následující licenční smlouvu.",
    "Před instalací aplikace {title} musíte přijmout podmínky této smlouvy.",
    "Zde je uvedena licenční smlouva aplikace {title}.",
    "Smlouvu &přijímám",
    "Smlouvu &nepřijímám",
};

// Text 2 spans three literals that compile to one string. Text 8 receives the size as one integer
// through "%d", and a second conversion would read an argument the engine never passes.
const char* const kFolder[] = {
    "Výběr umístění instalace",
    "Vyberte složku, do které se má aplikace {title} nainstalovat.",
    "Instalační program nainstaluje aplikaci {title} do následující složky. Chcete-li ji "
    "nainstalovat do jiné složky, zadejte její název nebo ji vyhledejte kliknutím na "
    "tlačítko.",
    "Pokračujte kliknutím na Další.",
    "",
    "",
    "Požadované místo:",
    "Volné místo:",
    "%d MB",
};

// The single "%s" of text 3 puts the destination folder on its own line below the label, indented
// four spaces.
const char* const kConfirmation[] = {
    "Připraveno k instalaci",
    "Instalační program je připraven nainstalovat aplikaci {title} do vašeho počítače.",
    "Instalační program má všechny informace potřebné k instalaci aplikace {title}.",
    "Cílová složka:\n    %s",
    "Klikněte na Instalovat pro zahájení instalace, nebo na Zpět, chcete-li nastavení "
    "zkontrolovat či změnit.",
    "",
};

// Texts are laid out in pairs per line, and text 2 ends in a colon like the English "Installing:".
const char* const kProgress[] = {
    "Probíhá instalace", "Počkejte, než instalační program nainstaluje aplikaci {title} do vašeho počítače.",
    "Instaluje se:",     "Instalační program kopíruje soubory aplikace {title}.",
    "Stahování souborů", "Instalační program stahuje potřebné soubory. Čekejte prosím.",
};

// Text 6 marks o rather than the Z that &Zpět already uses. Text 9 stays empty, as any text there
// would make every installation ask for a restart, and text 10 follows the reason of a failed run
// whose changes were undone.
const char* const kFinish[] = {
    "Dokončení instalace aplikace {title}",
    "Instalace je dokončena.",
    "<fontsize=12><b>Dokončení instalace aplikace {title}</b></font>",
    "Instalační program dokončil instalaci aplikace {title} do vašeho počítače.",
    "Instalační program zavřete kliknutím na Další.",
    "Instalační program nemohl instalaci dokončit:\n%s",
    "Zobrazit d&okumentaci",
    "&Spustit aplikaci {title}",
    "K dokončení instalace aplikace {title} musí instalační program restartovat počítač. "
    "Chcete jej restartovat nyní?",
    "",
    "Instalační program vrátil zpět změny, které ve vašem počítači provedl.",
};

// The index comments keep all 36 texts in English order, and 7, 29, 30 and 31 are split across
// literals only for length. Each "%s" gets a file or folder name, and 28's "%d" gets the disk
// number.
const char* const kMessages[] = {
    /* 0 */ "Instalace aplikace {title}",
    /* 1 */ "Vyberte složku, do které se má aplikace {title} nainstalovat:",
    /* 2 */ "",
    /* 3 */ "",
    /* 4 */ "Kontroluje se složka a volné místo na disku...",
    /* 5 */ "Název složky je neplatný nebo složku nelze vytvořit. Vyberte jinou složku.",
    /* 6 */ "",  // no question before the install folder is made
    /* 7 */
    "Některé soubory, které musí instalační program nahradit, jsou chráněny proti zápisu. "
    "Chcete je přesto přepsat?",
    /* 8 */ "",
    /* 9 */ "",
    /* 10 */ "Soubor %s používá jiný program. Zavřete tento program a zkuste to znovu.",
    /* 11 */ "Na disku není dost volného místa pro instalaci. Chcete přesto pokračovat v instalaci?",
    /* 12 */ "Pro dokončení instalace není dostatek paměti.",
    /* 13 */ "Opravdu chcete instalaci zastavit?",
    /* 14 */ "Opravdu chcete instalační program ukončit?",
    /* 15 */ "Instalace aplikace {title} nebyla dokončena.",
    /* 16 */ "Soubor %s nelze otevřít.",
    /* 17 */ "Soubor %s nelze vytvořit.",
    /* 18 */ "Soubor %s je poškozen nebo jej nelze přečíst.",
    /* 19 */ "Do souboru %s nelze zapisovat.",
    /* 20 */ "Disk je plný.",
    /* 21 */ "Kontrolní součet souboru %s nesouhlasí. Instalační soubor může být poškozen.",
    /* 22 */ "Přístup k %s byl odepřen.",
    /* 23 */ "Aktualizováno",
    /* 24 */ "Odebráno",
    /* 25 */ "Nainstalováno",
    /* 26 */ "Nelze odebrat",
    /* 27 */ "Nelze nahradit",
    /* 28 */ "Vložte disk %d a klikněte na OK.",
    /* 29 */
    "Soubor %s ve vašem počítači je novější než soubor, který chce instalační program "
    "nainstalovat. Chcete jej přesto nahradit?",
    /* 30 */
    "Soubor %s ve vašem počítači je pro jiný jazyk než soubor, který chce instalační program "
    "nainstalovat. Chcete jej nahradit?",
    /* 31 */
    "Instalační data jsou poškozená nebo neúplná. Opatřete si novou kopii instalačního "
    "souboru.",
    /* 32 */ "Data souboru %s jsou poškozená. Chcete přesto pokračovat?",
    /* 33 */ "Chcete nyní spustit %s?",
    /* 34 */ "Chcete nyní otevřít %s?",
    /* 35 */ "Chybí soubor, který instalace potřebuje.",
};

// Back and Next take Z and D. Both Cancel entries, 2 and the progress page's Exit button at 5,
// have no access key, and 4 is unused.
const char* const kButtons[] = {
    "< &Zpět", "&Další >", "Storno", "&Instalovat", "", "Storno", "&Restartovat",
};

// Only title, subtitle and prompt are set; texts 3 to 5 stay empty as in English.
const char* const kLanguage[] = {
    "Výběr jazyka instalace",
    "Vyberte jazyk, který se má během instalace používat.",
    "Vyberte jazyk, který chcete během instalace používat:",
    "",
    "",
    "",
};

// The uninstaller's texts (record 4660), by UninstallerText index.
const char* const kUninstaller[] = {
    "{title}",
    "Chcete odebrat aplikaci {title} a všechny její součásti?",
    "Odebírání aplikace {title}...",
    "Aplikace {title} byla z vašeho počítače odebrána.",
    "Aplikace {title} byla odebrána. Některé soubory budou odebrány při restartování systému Windows.",
    "Aplikace {title} byla odebrána, ale některé položky odebrat nelze. Můžete je odebrat ručně.",
    "Protokol odinstalace aplikace {title} je poškozen. Nic nebylo odebráno.",
    "Tímto odinstalačním programem nebyla dokončena žádná instalace, proto není co odebrat.",
};
// Compilation fails if this list ever holds more or fewer texts than kUninstallerTextCount.
static_assert(sizeof kUninstaller / sizeof *kUninstaller == kUninstallerTextCount,
              "one text for every index the uninstaller knows");

}  // namespace

// Slots 9, 11 and 12 of the page lists are null with a count of zero, as in the English set.
const DefaultTextSet kCzechTexts = {
    "Czech",
    "Čeština",
    0x0405,
    1250,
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
