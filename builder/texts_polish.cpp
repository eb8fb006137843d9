// The default Polish texts, text for text as the English set (see texts_english.cpp).
#include "builder/default_texts.h"

namespace {

// The six entries are read by index in the shared order. The fourth entry joins two literals into
// one string, the first ending in a blank line, so the array holds six texts.
const char* const kWelcome[] = {
    "Witamy w instalatorze programu {title}",
    "Ten kreator zainstaluje program {title} na tym komputerze.",
    "<fontsize=12><b>Witamy w instalatorze programu {title}</b></font>",
    "Ten kreator przeprowadzi Cię przez instalację programu {title}.\n\n"
    "Przed kontynuowaniem zaleca się zamknięcie wszystkich innych programów.",
    "Kliknij Dalej, aby kontynuować, lub Anuluj, aby zakończyć instalację.",
    "",
};

// The first three entries hold text. The three empty strings are kept so that the list has six
// entries like the other sets.
const char* const kInformation[] = {
    "Informacje",
    "Przed kontynuowaniem przeczytaj poniższe ważne informacje.",
    "Po przeczytaniu informacji o programie {title} kliknij Dalej, aby kontynuować.",
    "",
    "",
    "",
};

// Under the Windows access-key convention the letter after "&" is the shortcut: "A" for
// "&Akceptuję" and "N" for "&Nie akceptuję". The two options therefore have different keys.
const char* const kAgreement[] = {
    "Umowa licencyjna",
    "Przeczytaj uważnie poniższą umowę licencyjną.",
    "Przed zainstalowaniem programu {title} musisz zaakceptować warunki tej umowy.",
    "Tutaj znajduje się umowa licencyjna programu {title}.",
    "&Akceptuję umowę",
    "&Nie akceptuję umowy",
};

// There are nine entries; the third spans two literals that form one sentence. The final "%d MB"
// expects one int, so 2048 prints "2048 MB".
const char* const kFolder[] = {
    "Wybór miejsca instalacji",
    "Wybierz folder, w którym ma zostać zainstalowany program {title}.",
    "Instalator zainstaluje program {title} w poniższym folderze. Aby zainstalować go w "
    "innym folderze, wpisz jego nazwę lub kliknij przycisk, aby go wskazać.",
    "Kliknij Dalej, aby kontynuować.",
    "",
    "",
    "Wymagane miejsce:",
    "Dostępne miejsce:",
    "%d MB",
};

// The fourth entry inserts the target folder through "%s" on an indented line that follows "\n".
const char* const kConfirmation[] = {
    "Gotowy do instalacji",
    "Instalator jest gotowy do zainstalowania programu {title} na tym komputerze.",
    "Instalator ma wszystkie informacje potrzebne do zainstalowania programu {title}.",
    "Folder docelowy:\n    %s",
    "Kliknij Zainstaluj, aby rozpocząć instalację, lub Wstecz, aby przejrzeć lub zmienić ustawienia.",
    "",
};

// Two entries sit on each source line, but there are still six in order: copy title, subtitle,
// label, status, then download title and status.
const char* const kProgress[] = {
    "Instalowanie",      "Poczekaj, aż instalator zainstaluje program {title} na tym komputerze.",
    "Instalowanie:",     "Instalator kopiuje pliki programu {title}.",
    "Pobieranie plików", "Instalator pobiera potrzebne pliki. Proszę czekać.",
};

// There are eleven entries. The sixth shows the failure reason after a line break through "%s".
// The ninth spans two literals, and the empty tenth keeps the eleventh at its index.
const char* const kFinish[] = {
    "Kończenie instalacji programu {title}",
    "Instalacja została zakończona.",
    "<fontsize=12><b>Kończenie instalacji programu {title}</b></font>",
    "Instalator zakończył instalowanie programu {title} na tym komputerze.",
    "Kliknij Dalej, aby zamknąć instalator.",
    "Instalator nie mógł ukończyć instalacji:\n%s",
    "&Pokaż dokumentację",
    "&Uruchom program {title}",
    "Aby ukończyć instalację programu {title}, instalator musi ponownie uruchomić komputer. "
    "Czy uruchomić go ponownie teraz?",
    "",
    "Instalator cofnął zmiany, które wprowadził na tym komputerze.",
};

// Each message is taken by the number in its comment, so inserting, deleting or merging entries
// moves all later ones. A missing comma between the split lines of 7, 11, 29, 30 or 31 would merge
// them with their neighbour. The "%s" messages take one string, and 28 takes one int through "%d".
const char* const kMessages[] = {
    /* 0 */ "Instalator programu {title}",
    /* 1 */ "Wybierz folder, w którym ma zostać zainstalowany program {title}:",
    /* 2 */ "",
    /* 3 */ "",
    /* 4 */ "Sprawdzanie folderu i wolnego miejsca na dysku...",
    /* 5 */ "Nazwa folderu jest nieprawidłowa lub nie można utworzyć folderu. Wybierz inny folder.",
    /* 6 */ "",  // no question before the install folder is made
    /* 7 */
    "Niektóre pliki, które instalator musi zastąpić, są chronione przed zapisem. Czy mimo to "
    "je zastąpić?",
    /* 8 */ "",
    /* 9 */ "",
    /* 10 */ "Plik %s jest używany przez inny program. Zamknij ten program i spróbuj ponownie.",
    /* 11 */
    "Na dysku nie ma wystarczającej ilości wolnego miejsca na instalację. Czy mimo to "
    "zainstalować?",
    /* 12 */ "Za mało pamięci, aby ukończyć instalację.",
    /* 13 */ "Czy na pewno chcesz przerwać instalację?",
    /* 14 */ "Czy na pewno chcesz zakończyć instalator?",
    /* 15 */ "Instalacja programu {title} nie została ukończona.",
    /* 16 */ "Nie można otworzyć pliku %s.",
    /* 17 */ "Nie można utworzyć pliku %s.",
    /* 18 */ "Plik %s jest uszkodzony lub nie można go odczytać.",
    /* 19 */ "Nie można zapisać pliku %s.",
    /* 20 */ "Dysk jest pełny.",
    /* 21 */ "Suma kontrolna pliku %s jest niezgodna. Plik instalacyjny może być uszkodzony.",
    /* 22 */ "Odmowa dostępu do %s.",
    /* 23 */ "Zaktualizowano",
    /* 24 */ "Usunięto",
    /* 25 */ "Zainstalowano",
    /* 26 */ "Nie można usunąć",
    /* 27 */ "Nie można zastąpić",
    /* 28 */ "Włóż dysk %d i kliknij OK.",
    /* 29 */
    "Plik %s na tym komputerze jest nowszy niż plik, który instalator chce zainstalować. Czy "
    "mimo to go zastąpić?",
    /* 30 */
    "Plik %s na tym komputerze jest przeznaczony dla innego języka niż plik, który "
    "instalator chce zainstalować. Czy go zastąpić?",
    /* 31 */
    "Dane instalacyjne są uszkodzone lub niekompletne. Pobierz nową kopię pliku "
    "instalacyjnego.",
    /* 32 */ "Dane pliku %s są uszkodzone. Czy mimo to kontynuować?",
    /* 33 */ "Czy uruchomić teraz %s?",
    /* 34 */ "Czy otworzyć teraz %s?",
    /* 35 */ "Brakuje pliku wymaganego do instalacji.",
};

// These are seven labels in the fixed order, with "Anuluj" at both the third and sixth positions.
// The restart label marks "o" as its key.
const char* const kButtons[] = {
    "< &Wstecz", "&Dalej >", "Anuluj", "&Zainstaluj", "", "Anuluj", "Uruchom p&onownie",
};

// The three empty strings keep this list at six entries.
const char* const kLanguage[] = {
    "Wybór języka instalacji",
    "Wybierz język, który będzie używany podczas instalacji.",
    "Wybierz język, którego chcesz używać podczas instalacji:",
    "",
    "",
    "",
};

// The uninstaller's texts (record 4660), by UninstallerText index.
const char* const kUninstaller[] = {
    "{title}",
    "Czy chcesz usunąć program {title} i wszystkie jego składniki?",
    "Usuwanie programu {title}...",
    "Program {title} został usunięty z tego komputera.",
    "Program {title} został usunięty. Niektóre pliki zostaną usunięte po ponownym "
    "uruchomieniu systemu Windows.",
    "Program {title} został usunięty, ale nie udało się usunąć niektórych elementów. Możesz "
    "usunąć je samodzielnie.",
    "Dziennik dezinstalacji programu {title} jest uszkodzony. Nic nie zostało usunięte.",
    "Za pomocą tego dezinstalatora nie ukończono żadnej instalacji, więc nie ma nic do usunięcia.",
};
// A mismatch between this array's length and kUninstallerTextCount stops compilation, so every
// uninstaller index has a text.
static_assert(sizeof kUninstaller / sizeof *kUninstaller == kUninstallerTextCount,
              "one text for every index the uninstaller knows");

}  // namespace

// The values are assigned positionally. The fourth value is 1250 here, against 1252 in the German
// and Italian sets. The thirteen page slots follow the shared order, with null, zero pairs in the
// tenth, twelfth and thirteenth.
const DefaultTextSet kPolishTexts = {
    "Polish",
    "Polski",
    0x0415,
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
