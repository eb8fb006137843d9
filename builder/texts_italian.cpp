// The default Italian texts, text for text as the English set (see texts_english.cpp).
#include "builder/default_texts.h"

namespace {

// The six welcome texts are read by index, so their order matches the other language sets. The
// fourth entry spans two adjacent literals, which the compiler joins into a single string, so the
// count stays at six.
const char* const kWelcome[] = {
    "Benvenuti nell'installazione di {title}",
    "Questa procedura guidata installa {title} nel computer.",
    "<fontsize=12><b>Benvenuti nell'installazione di {title}</b></font>",
    "Questa procedura guidata vi accompagnerà nell'installazione di {title}.\n\n"
    "Si consiglia di chiudere tutti gli altri programmi prima di continuare.",
    "Fare clic su Avanti per continuare oppure su Annulla per uscire dall'installazione.",
    "",
};

// The three trailing empty strings are placeholders that keep this list at six entries. Removing
// them would change the array's size.
const char* const kInformation[] = {
    "Informazioni",
    "Leggere le seguenti informazioni importanti prima di continuare.",
    "Dopo aver letto le informazioni su {title}, fare clic su Avanti per continuare.",
    "",
    "",
    "",
};

// The "&" marks the access-key letter under the Windows convention. It is "c" in "A&ccetto" and
// "N" in "&Non accetto", so the two options use different keys. Apostrophes need no escaping
// inside double-quoted C strings.
const char* const kAgreement[] = {
    "Contratto di licenza",
    "Leggere attentamente il seguente contratto di licenza.",
    "Per installare {title} è necessario accettare i termini di questo contratto.",
    "Qui si trova il contratto di licenza di {title}.",
    "A&ccetto i termini del contratto",
    "&Non accetto i termini del contratto",
};

// The third entry is split over three literals that join into one sentence, so the list has nine
// entries. Its final "%d MB" takes a single int: a size of 120 yields "120 MB".
const char* const kFolder[] = {
    "Scelta della cartella di installazione",
    "Scegliere la cartella in cui installare {title}.",
    "Il programma di installazione installerà {title} nella cartella seguente. Per "
    "installarlo in una cartella diversa, digitarne il nome o fare clic sul pulsante per "
    "sceglierla.",
    "Fare clic su Avanti per continuare.",
    "",
    "",
    "Spazio richiesto:",
    "Spazio disponibile:",
    "%d MB",
};

// The "%s" in the fourth entry receives the destination folder as one string. The preceding "\n"
// and four spaces set the path on an indented line of its own.
const char* const kConfirmation[] = {
    "Pronto per l'installazione",
    "Il programma di installazione è pronto per installare {title} nel computer.",
    "Il programma di installazione dispone di tutte le informazioni necessarie per installare {title}.",
    "Cartella di destinazione:\n    %s",
    "Fare clic su Installa per avviare l'installazione oppure su Indietro per rivedere o "
    "modificare le impostazioni.",
    "",
};

// The first four entries serve the copy phase: title, subtitle, label and status. The last two
// serve the download phase.
const char* const kProgress[] = {
    "Installazione in corso",
    "Attendere mentre il programma di installazione installa {title} nel computer.",
    "Installazione di:",
    "Il programma di installazione sta copiando i file di {title}.",
    "Download dei file in corso",
    "Il programma di installazione sta scaricando i file necessari. Attendere.",
};

// There are eleven entries in fixed order. The sixth places the failure reason after a line break
// through "%s". The tenth is empty only so the eleventh keeps its index.
const char* const kFinish[] = {
    "Completamento dell'installazione di {title}",
    "L'installazione è terminata.",
    "<fontsize=12><b>Completamento dell'installazione di {title}</b></font>",
    "Il programma di installazione ha terminato l'installazione di {title} nel computer.",
    "Fare clic su Avanti per chiudere il programma di installazione.",
    "Il programma di installazione non ha potuto completare l'installazione:\n%s",
    "Visualizza la &documentazione",
    "A&vvia {title}",
    "Per completare l'installazione di {title} è necessario riavviare il computer. Riavviare ora?",
    "",
    "Il programma di installazione ha annullato le modifiche apportate al computer.",
};

// Each message is chosen by the number in its comment. Adding, removing or merging entries moves
// every message after it, and a lost comma between split lines merges two entries. The "%s"
// entries take one string each, and entry 28 takes one int through "%d".
const char* const kMessages[] = {
    /* 0 */ "Installazione di {title}",
    /* 1 */ "Scegliere la cartella in cui installare {title}:",
    /* 2 */ "",
    /* 3 */ "",
    /* 4 */ "Verifica della cartella e dello spazio libero su disco...",
    /* 5 */
    "Il nome della cartella non è valido oppure non è possibile creare la cartella. "
    "Scegliere un'altra cartella.",
    /* 6 */ "",  // no question before the install folder is made
    /* 7 */
    "Alcuni dei file che il programma di installazione deve sostituire sono protetti da "
    "scrittura. Sovrascriverli comunque?",
    /* 8 */ "",
    /* 9 */ "",
    /* 10 */ "Il file %s è in uso da parte di un altro programma. Chiudere il programma e riprovare.",
    /* 11 */ "Lo spazio libero su disco non è sufficiente per l'installazione. Installare comunque?",
    /* 12 */ "La memoria non è sufficiente per completare l'installazione.",
    /* 13 */ "Interrompere davvero l'installazione?",
    /* 14 */ "Uscire davvero dal programma di installazione?",
    /* 15 */ "L'installazione di {title} non è stata completata.",
    /* 16 */ "Impossibile aprire il file %s.",
    /* 17 */ "Impossibile creare il file %s.",
    /* 18 */ "Il file %s è danneggiato o non può essere letto.",
    /* 19 */ "Impossibile scrivere il file %s.",
    /* 20 */ "Il disco è pieno.",
    /* 21 */
    "Il checksum del file %s non corrisponde. Il file di installazione potrebbe essere "
    "danneggiato.",
    /* 22 */ "Accesso a %s negato.",
    /* 23 */ "Aggiornato",
    /* 24 */ "Rimosso",
    /* 25 */ "Installato",
    /* 26 */ "Impossibile rimuovere",
    /* 27 */ "Impossibile sostituire",
    /* 28 */ "Inserire il disco %d e fare clic su OK.",
    /* 29 */
    "Il file %s presente nel computer è più recente di quello che il programma di "
    "installazione vuole installare. Sostituirlo comunque?",
    /* 30 */
    "Il file %s presente nel computer è per una lingua diversa da quella del file che il "
    "programma di installazione vuole installare. Sostituirlo?",
    /* 31 */
    "I dati di installazione sono danneggiati o incompleti. Procurarsi una nuova copia del "
    "file di installazione.",
    /* 32 */ "I dati del file %s sono danneggiati. Continuare comunque?",
    /* 33 */ "Eseguire %s ora?",
    /* 34 */ "Aprire %s ora?",
    /* 35 */ "Manca un file necessario per l'installazione.",
};

// The order of these seven labels is fixed. "&Avanti" and "&Indietro" already use "A" and "I", so
// "I&nstalla" takes "n" as its key. "Annulla" appears twice, at the third and sixth positions.
const char* const kButtons[] = {
    "< &Indietro", "&Avanti >", "Annulla", "I&nstalla", "", "Annulla", "&Riavvia",
};

// Three texts followed by three empty placeholders give this list six entries.
const char* const kLanguage[] = {
    "Selezione della lingua di installazione",
    "Scegliere la lingua da utilizzare durante l'installazione.",
    "Selezionare la lingua da utilizzare durante l'installazione:",
    "",
    "",
    "",
};

// The uninstaller's texts (record 4660), by UninstallerText index.
const char* const kUninstaller[] = {
    "{title}",
    "Rimuovere {title} e tutti i suoi componenti?",
    "Rimozione di {title} in corso...",
    "{title} è stato rimosso dal computer.",
    "{title} è stato rimosso. Alcuni file verranno rimossi al riavvio di Windows.",
    "{title} è stato rimosso, ma non è stato possibile rimuovere alcuni elementi. È "
    "possibile rimuoverli manualmente.",
    "Il registro di disinstallazione di {title} è danneggiato. Non è stato rimosso nulla.",
    "Con questo programma di disinstallazione non è stata completata alcuna installazione, "
    "quindi non c'è nulla da rimuovere.",
};
// This check compares the entry count with kUninstallerTextCount at compile time. Any added or
// missing uninstaller text stops the build.
static_assert(sizeof kUninstaller / sizeof *kUninstaller == kUninstallerTextCount,
              "one text for every index the uninstaller knows");

}  // namespace

// The fields are assigned in declaration order. The thirteen page slots follow the same sequence
// as the other sets, with the tenth, twelfth and thirteenth slots left as null pointers with zero
// counts.
const DefaultTextSet kItalianTexts = {
    "Italian",
    "Italiano",
    0x0410,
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
