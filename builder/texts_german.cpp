// The default German texts, text for text as the English set (see texts_english.cpp).
#include "builder/default_texts.h"

namespace {

// Code picks each welcome text by its position, so these six entries must stay in the same order
// as in the other language sets. The fourth entry is written as two literals, the first ending in
// "\n\n". The compiler joins adjacent literals, so they form one entry and the array still holds
// six texts, not seven.
const char* const kWelcome[] = {
    "Willkommen zur Installation von {title}",
    "Dieser Assistent installiert {title} auf Ihrem Computer.",
    "<fontsize=12><b>Willkommen zur Installation von {title}</b></font>",
    "Dieser Assistent führt Sie durch die Installation von {title}.\n\n"
    "Es wird empfohlen, alle anderen Programme zu schließen, bevor Sie fortfahren.",
    "Klicken Sie auf „Weiter“, um fortzufahren, oder auf „Abbrechen“, um das Setup zu beenden.",
    "",
};

// Only the first three entries carry text. The three empty strings still count, so this list keeps
// six entries like kWelcome and kLanguage.
const char* const kInformation[] = {
    "Informationen",
    "Bitte lesen Sie die folgenden wichtigen Informationen, bevor Sie fortfahren.",
    "Wenn Sie die Informationen zu {title} gelesen haben, klicken Sie auf „Weiter“.",
    "",
    "",
    "",
};

// The "&" in the last two entries follows the Windows access-key convention: the letter after it
// becomes the keyboard shortcut. "&akzeptiere" gets "a" and "&nicht" gets "n", so the two choices
// do not collide.
const char* const kAgreement[] = {
    "Lizenzvereinbarung",
    "Bitte lesen Sie die folgende Lizenzvereinbarung sorgfältig durch.",
    "Sie müssen die Bedingungen dieser Vereinbarung annehmen, bevor Sie {title} installieren können.",
    "Hier steht die Lizenzvereinbarung von {title}.",
    "Ich &akzeptiere die Vereinbarung",
    "Ich akzeptiere die Vereinbarung &nicht",
};

// There are nine entries. The last, "%d MB", is a printf-style format that takes one int, so 350
// gives "350 MB". A translation must keep exactly one %d, or the size argument is read wrongly.
const char* const kFolder[] = {
    "Zielordner wählen",
    "Wählen Sie den Ordner, in den {title} installiert werden soll.",
    "Setup installiert {title} in den folgenden Ordner. Um in einen anderen Ordner zu installieren, "
    "geben Sie dessen Namen ein oder klicken Sie auf die Schaltfläche, um ihn auszuwählen.",
    "Klicken Sie auf „Weiter“, um fortzufahren.",
    "",
    "",
    "Benötigter Speicherplatz:",
    "Verfügbarer Speicherplatz:",
    "%d MB",
};

// The "%s" in the fourth entry takes the target folder path as one string. The "\n" followed by
// four spaces puts that path on its own indented line below the label.
const char* const kConfirmation[] = {
    "Bereit zur Installation",
    "Setup ist jetzt bereit, {title} auf Ihrem Computer zu installieren.",
    "Setup hat alle Informationen, die für die Installation von {title} nötig sind.",
    "Zielordner:\n    %s",
    "Klicken Sie auf „Installieren“, um die Installation zu beginnen, oder auf „Zurück“, um Ihre "
    "Einstellungen zu überprüfen oder zu ändern.",
    "",
};

// There are six entries in two groups. The first four are the page title, subtitle, label and
// status line used while files are copied. The last two are a title and status line used while
// files are downloaded.
const char* const kProgress[] = {
    "Installation",
    "Bitte warten Sie, während {title} auf Ihrem Computer installiert wird.",
    "Wird installiert:",
    "Setup kopiert die Dateien von {title}.",
    "Dateien werden heruntergeladen",
    "Setup lädt die benötigten Dateien herunter. Bitte warten Sie.",
};

// There are eleven entries. The sixth appends the failure reason through "%s" after a line break.
// The tenth is an empty string that keeps the eleventh at its index.
const char* const kFinish[] = {
    "Abschluss der Installation von {title}",
    "Das Setup ist beendet.",
    "<fontsize=12><b>Abschluss der Installation von {title}</b></font>",
    "Setup hat die Installation von {title} auf Ihrem Computer abgeschlossen.",
    "Klicken Sie auf „Weiter“, um das Setup zu beenden.",
    "Setup konnte die Installation nicht abschließen:\n%s",
    "&Dokumentation anzeigen",
    "{title} &starten",
    "Um die Installation von {title} abzuschließen, muss Setup Ihren Computer neu starten. Möchten Sie "
    "jetzt neu starten?",
    "",
    "Setup hat die bereits vorgenommenen Änderungen an Ihrem Computer rückgängig gemacht.",
};

// Callers reach these messages by position, which the index comments record. Inserting or dropping
// an entry shifts every later index. A comma missing between two split lines would merge two
// messages into one and shift the rest the same way. Every "%s" entry takes one string argument,
// and entry 28 takes one int through "%d".
const char* const kMessages[] = {
    /* 0 */ "{title} Setup",
    /* 1 */ "Wählen Sie den Ordner, in den {title} installiert werden soll:",
    /* 2 */ "",
    /* 3 */ "",
    /* 4 */ "Der Ordner und der freie Speicherplatz werden geprüft...",
    /* 5 */
    "Der Ordnername ist ungültig, oder der Ordner kann nicht erstellt werden. Bitte wählen Sie einen "
    "anderen Ordner.",
    /* 6 */ "",  // no question before the install folder is made
    /* 7 */
    "Einige der Dateien, die Setup ersetzen muss, sind schreibgeschützt. Möchten Sie sie trotzdem "
    "überschreiben?",
    /* 8 */ "",
    /* 9 */ "",
    /* 10 */
    "Die Datei %s wird von einem anderen Programm verwendet. Bitte schließen Sie dieses Programm und "
    "versuchen Sie es erneut.",
    /* 11 */
    "Für die Installation ist nicht genügend freier Speicherplatz vorhanden. Möchten Sie trotzdem "
    "installieren?",
    /* 12 */ "Es ist nicht genügend Arbeitsspeicher vorhanden, um die Installation abzuschließen.",
    /* 13 */ "Möchten Sie die Installation wirklich abbrechen?",
    /* 14 */ "Möchten Sie das Setup wirklich beenden?",
    /* 15 */ "Die Installation von {title} wurde nicht abgeschlossen.",
    /* 16 */ "Die Datei %s kann nicht geöffnet werden.",
    /* 17 */ "Die Datei %s kann nicht erstellt werden.",
    /* 18 */ "Die Datei %s ist beschädigt oder kann nicht gelesen werden.",
    /* 19 */ "Die Datei %s kann nicht geschrieben werden.",
    /* 20 */ "Der Datenträger ist voll.",
    /* 21 */ "Die Prüfsumme der Datei %s stimmt nicht. Die Setup-Datei ist möglicherweise beschädigt.",
    /* 22 */ "Der Zugriff auf %s wurde verweigert.",
    /* 23 */ "Aktualisiert",
    /* 24 */ "Entfernt",
    /* 25 */ "Installiert",
    /* 26 */ "Entfernen nicht möglich",
    /* 27 */ "Ersetzen nicht möglich",
    /* 28 */ "Bitte legen Sie Datenträger %d ein und klicken Sie auf „OK“.",
    /* 29 */
    "Die Datei %s auf Ihrem Computer ist neuer als die Datei, die Setup installieren möchte. Möchten "
    "Sie sie trotzdem ersetzen?",
    /* 30 */
    "Die Datei %s auf Ihrem Computer gehört zu einer anderen Sprache als die Datei, die Setup "
    "installieren möchte. Möchten Sie sie ersetzen?",
    /* 31 */
    "Die Setup-Daten sind beschädigt oder unvollständig. Bitte besorgen Sie sich eine neue Kopie der "
    "Setup-Datei.",
    /* 32 */ "Die Daten der Datei %s sind beschädigt. Möchten Sie trotzdem fortfahren?",
    /* 33 */ "Möchten Sie %s jetzt ausführen?",
    /* 34 */ "Möchten Sie %s jetzt öffnen?",
    /* 35 */ "Eine Datei, die für die Installation benötigt wird, fehlt.",
};

// These are seven labels in a fixed order. "Abbrechen" appears in both the third and the sixth
// position, with no access key on either.
const char* const kButtons[] = {
    "< &Zurück", "&Weiter >", "Abbrechen", "&Installieren", "", "Abbrechen", "&Neu starten",
};

// Three texts are followed by three empty strings, giving six entries like the other short page
// lists in this file.
const char* const kLanguage[] = {
    "Setup-Sprache auswählen",
    "Wählen Sie die Sprache, die während der Installation verwendet werden soll.",
    "Bitte wählen Sie die Sprache für die Installation:",
    "",
    "",
    "",
};

// The uninstaller's texts (record 4660), by UninstallerText index.
const char* const kUninstaller[] = {
    "{title}",
    "Möchten Sie {title} und alle zugehörigen Komponenten entfernen?",
    "{title} wird entfernt...",
    "{title} wurde von Ihrem Computer entfernt.",
    "{title} wurde entfernt. Einige Dateien werden beim nächsten Neustart von Windows entfernt.",
    "{title} wurde entfernt, aber einige Elemente konnten nicht entfernt werden. Sie können sie selbst "
    "entfernen.",
    "Das Deinstallationsprotokoll von {title} ist beschädigt. Es wurde nichts entfernt.",
    "Mit diesem Deinstallationsprogramm wurde keine Installation abgeschlossen, daher gibt es nichts zu "
    "entfernen.",
};
// The build fails if an uninstaller text is added or removed here without a matching change to
// kUninstallerTextCount. This keeps one entry for each index.
static_assert(sizeof kUninstaller / sizeof *kUninstaller == kUninstallerTextCount,
              "one text for every index the uninstaller knows");

}  // namespace

// The fields are filled by position. The thirteen page slots must keep this order. The tenth,
// twelfth and thirteenth slots hold a null pointer with a zero count instead of a TextList, the
// same three slots as in the other sets shown.
const DefaultTextSet kGermanTexts = {
    "German",
    "Deutsch",
    0x0407,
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
