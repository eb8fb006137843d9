// The default Dutch texts, text for text as the English set (see texts_english.cpp).
#include "builder/default_texts.h"

namespace {

// Same layout as English: text 2 holds the font markup because this page has no banner. Text 3 is
// two literals joined across its blank line, so the list keeps six texts.
const char* const kWelcome[] = {
    "Welkom bij de installatie van {title}",
    "Deze wizard installeert {title} op uw computer.",
    "<fontsize=12><b>Welkom bij de installatie van {title}</b></font>",
    "Deze wizard begeleidt u bij de installatie van {title}.\n\n"
    "Het wordt aanbevolen alle andere programma's te sluiten voordat u verdergaat.",
    "Klik op Volgende om verder te gaan of op Annuleren om Setup af te sluiten.",
    "",
};

// Text 3 stays empty because here it would also be used as the Next caption.
const char* const kInformation[] = {
    "Informatie",
    "Lees de volgende belangrijke informatie voordat u verdergaat.",
    "Klik op Volgende om verder te gaan wanneer u de informatie over {title} hebt gelezen.",
    "",
    "",
    "",
};

// The accept caption marks a and the decline caption marks n, so the two radio choices keep
// separate access keys.
const char* const kAgreement[] = {
    "Licentieovereenkomst",
    "Lees de volgende licentieovereenkomst zorgvuldig door.",
    "U moet de voorwaarden van deze overeenkomst accepteren voordat u {title} kunt installeren.",
    "Hier staat de licentieovereenkomst van {title}.",
    "Ik &accepteer de overeenkomst",
    "Ik accepteer de overeenkomst &niet",
};

// Text 2 is two literals joined into one string. Text 8 receives one integer, the size in
// megabytes, and "%d" must stay its only conversion since the engine supplies a single argument.
const char* const kFolder[] = {
    "Installatielocatie kiezen",
    "Kies de map waarin {title} moet worden geïnstalleerd.",
    "Setup installeert {title} in de volgende map. Als u het in een andere map wilt "
    "installeren, typt u de naam van de map of klikt u op de knop om ernaar te bladeren.",
    "Klik op Volgende om verder te gaan.",
    "",
    "",
    "Benodigde ruimte:",
    "Beschikbare ruimte:",
    "%d MB",
};

// Text 3 puts the destination folder from its single "%s" on the next line, indented four spaces;
// text 4 is split only for length.
const char* const kConfirmation[] = {
    "Klaar om te installeren",
    "Setup is nu klaar om {title} op uw computer te installeren.",
    "Setup beschikt over alle informatie die nodig is om {title} te installeren.",
    "Doelmap:\n    %s",
    "Klik op Installeren om de installatie te starten of op Vorige om de instellingen te "
    "controleren of te wijzigen.",
    "",
};

// Texts 0 and 2 differ only by the trailing colon, matching the English "Installing" and
// "Installing:".
const char* const kProgress[] = {
    "Bezig met installeren",  "Een ogenblik geduld. Setup installeert {title} op uw computer.",
    "Bezig met installeren:", "Setup kopieert de bestanden van {title}.",
    "Bestanden downloaden",   "Setup downloadt de benodigde bestanden. Een ogenblik geduld.",
};

// Text 5 shows the failure reason below its label through one "%s". Text 9 stays empty, since any
// text there would make every installation ask for a restart, and text 10 follows the reason of a
// failed run whose changes were rolled back.
const char* const kFinish[] = {
    "De installatie van {title} voltooien",
    "Setup is voltooid.",
    "<fontsize=12><b>De installatie van {title} voltooien</b></font>",
    "Setup heeft de installatie van {title} op uw computer voltooid.",
    "Klik op Volgende om Setup te sluiten.",
    "Setup kan de installatie niet voltooien:\n%s",
    "&Documentatie weergeven",
    "{title} &starten",
    "Setup moet uw computer opnieuw opstarten om de installatie van {title} te voltooien. "
    "Wilt u nu opnieuw opstarten?",
    "",
    "Setup heeft de wijzigingen die het op uw computer had aangebracht ongedaan gemaakt.",
};

// All 36 texts keep the English order the index comments mark, with 7, 10, 21, 29, 30 and 31 split
// only for length. Text 6 stays empty so a missing install folder is created without a question,
// and 28 takes the disk number through "%d".
const char* const kMessages[] = {
    /* 0 */ "{title} Setup",
    /* 1 */ "Kies de map waarin {title} moet worden geïnstalleerd:",
    /* 2 */ "",
    /* 3 */ "",
    /* 4 */ "De map en de vrije schijfruimte worden gecontroleerd...",
    /* 5 */ "De mapnaam is ongeldig of de map kan niet worden gemaakt. Kies een andere map.",
    /* 6 */ "",  // no question before the install folder is made
    /* 7 */
    "Sommige bestanden die Setup moet vervangen, zijn tegen schrijven beveiligd. Wilt u ze "
    "toch overschrijven?",
    /* 8 */ "",
    /* 9 */ "",
    /* 10 */
    "Het bestand %s wordt door een ander programma gebruikt. Sluit dat programma en probeer "
    "het opnieuw.",
    /* 11 */ "Er is niet genoeg vrije schijfruimte voor de installatie. Wilt u toch installeren?",
    /* 12 */ "Er is niet genoeg geheugen om de installatie te voltooien.",
    /* 13 */ "Weet u zeker dat u de installatie wilt stoppen?",
    /* 14 */ "Weet u zeker dat u Setup wilt afsluiten?",
    /* 15 */ "De installatie van {title} is niet voltooid.",
    /* 16 */ "Het bestand %s kan niet worden geopend.",
    /* 17 */ "Het bestand %s kan niet worden gemaakt.",
    /* 18 */ "Het bestand %s is beschadigd of kan niet worden gelezen.",
    /* 19 */ "Er kan niet naar het bestand %s worden geschreven.",
    /* 20 */ "De schijf is vol.",
    /* 21 */
    "De controlesom van het bestand %s klopt niet. Het installatiebestand is mogelijk "
    "beschadigd.",
    /* 22 */ "De toegang tot %s is geweigerd.",
    /* 23 */ "Bijgewerkt",
    /* 24 */ "Verwijderd",
    /* 25 */ "Geïnstalleerd",
    /* 26 */ "Kan niet worden verwijderd",
    /* 27 */ "Kan niet worden vervangen",
    /* 28 */ "Plaats schijf %d en klik op OK.",
    /* 29 */
    "Het bestand %s op uw computer is nieuwer dan het bestand dat Setup wil installeren. "
    "Wilt u het toch vervangen?",
    /* 30 */
    "Het bestand %s op uw computer is voor een andere taal dan het bestand dat Setup wil "
    "installeren. Wilt u het vervangen?",
    /* 31 */
    "De installatiegegevens zijn beschadigd of onvolledig. Haal een nieuwe kopie van het "
    "installatiebestand op.",
    /* 32 */ "De gegevens van het bestand %s zijn beschadigd. Wilt u toch doorgaan?",
    /* 33 */ "Wilt u %s nu uitvoeren?",
    /* 34 */ "Wilt u %s nu openen?",
    /* 35 */ "Een bestand dat nodig is voor de installatie ontbreekt.",
};

// Back marks o because Next already takes V from Volgende, and Restart marks p. Both Cancel
// entries, 2 and the progress page's Exit at 5, have none, and 4 is unused.
const char* const kButtons[] = {
    "< V&orige", "&Volgende >", "Annuleren", "&Installeren", "", "Annuleren", "Opnieuw o&pstarten",
};

// Only the title, subtitle and prompt are set; texts 3 to 5 stay empty, as in English.
const char* const kLanguage[] = {
    "Taal van Setup selecteren",
    "Kies de taal die tijdens de installatie moet worden gebruikt.",
    "Selecteer de taal die u tijdens de installatie wilt gebruiken:",
    "",
    "",
    "",
};

// The uninstaller's texts (record 4660), by UninstallerText index.
const char* const kUninstaller[] = {
    "{title}",
    "Wilt u {title} en alle bijbehorende onderdelen verwijderen?",
    "{title} wordt verwijderd...",
    "{title} is van uw computer verwijderd.",
    "{title} is verwijderd. Sommige bestanden worden verwijderd wanneer Windows opnieuw wordt gestart.",
    "{title} is verwijderd, maar sommige items konden niet worden verwijderd. U kunt ze zelf "
    "verwijderen.",
    "Het verwijderingslogboek van {title} is beschadigd. Er is niets verwijderd.",
    "Met dit verwijderprogramma is geen installatie voltooid, dus er is niets te verwijderen.",
};
// If a text is added or dropped here without kUninstallerTextCount changing, the build stops.
static_assert(sizeof kUninstaller / sizeof *kUninstaller == kUninstallerTextCount,
              "one text for every index the uninstaller knows");

}  // namespace

// The English and the Dutch name of the language come first; slots 9, 11 and 12 of the page lists
// are null with zero texts, as in the English set.
const DefaultTextSet kDutchTexts = {
    "Dutch",
    "Nederlands",
    0x0413,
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
