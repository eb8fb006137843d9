// The default French texts, text for text as the English set (see texts_english.cpp). French
// puts a no-break space (\u00A0) before ":" and "?" and inside the guillemets.
#include "builder/default_texts.h"

namespace {

const char* const kWelcome[] = {
    "Bienvenue dans l'installation de {title}",
    "Cet assistant installe {title} sur votre ordinateur.",
    "<fontsize=12><b>Bienvenue dans l'installation de {title}</b></font>",
    "Cet assistant va vous guider tout au long de l'installation de {title}.\n\n"
    "Il est recommandé de fermer toutes les autres applications avant de continuer.",
    "Cliquez sur «\u00A0Suivant\u00A0» pour continuer, ou sur «\u00A0Annuler\u00A0» pour quitter le "
    "programme d'installation.",
    "",
};

// Text 3 stays empty, since on this page it would also replace the Next caption.
const char* const kInformation[] = {
    "Informations",
    "Veuillez lire les informations importantes suivantes avant de continuer.",
    "Lorsque vous aurez lu les informations concernant {title}, cliquez sur «\u00A0Suivant\u00A0» pour "
    "continuer.",
    "",
    "",
    "",
};

// The access key follows the apostrophe, a in J'&accepte and n in Je &n'accepte, so the two radio
// choices keep separate keys.
const char* const kAgreement[] = {
    "Contrat de licence",
    "Veuillez lire attentivement le contrat de licence suivant.",
    "Vous devez accepter les termes de ce contrat avant de pouvoir installer {title}.",
    "Le contrat de licence de {title} figure ici.",
    "J'&accepte le contrat",
    "Je &n'accepte pas le contrat",
};

const char* const kFolder[] = {
    "Choix du dossier d'installation",
    "Choisissez le dossier dans lequel installer {title}.",
    "Le programme d'installation va installer {title} dans le dossier suivant. Pour l'installer dans un "
    "autre dossier, saisissez son nom ou cliquez sur le bouton pour le rechercher.",
    "Cliquez sur «\u00A0Suivant\u00A0» pour continuer.",
    "",
    "",
    "Espace requis\u00A0:",
    "Espace disponible\u00A0:",
    "%d Mo",
};

// Text 3 puts the destination folder, from its single "%s", on the next line after the label with
// a four-space indent.
const char* const kConfirmation[] = {
    "Prêt à installer",
    "Le programme d'installation est prêt à installer {title} sur votre ordinateur.",
    "Le programme d'installation dispose de toutes les informations nécessaires pour installer {title}.",
    "Dossier de destination\u00A0:\n    %s",
    "Cliquez sur «\u00A0Installer\u00A0» pour commencer l'installation, ou sur «\u00A0Précédent\u00A0» "
    "pour revoir ou modifier les paramètres.",
    "",
};

// Texts are listed one per line, and 2 ends in a no-break space and colon like the English
// "Installing:".
const char* const kProgress[] = {
    "Installation en cours",
    "Veuillez patienter pendant l'installation de {title} sur votre ordinateur.",
    "Installation de\u00A0:",
    "Le programme d'installation copie les fichiers de {title}.",
    "Téléchargement des fichiers",
    "Le programme d'installation télécharge les fichiers nécessaires. Veuillez patienter.",
};

// Text 5 shows the reason after the colon and line break through one "%s". Text 9 stays empty,
// since any text there would make every installation ask for a restart, and text 10 follows the
// reason of a failed run whose changes were undone.
const char* const kFinish[] = {
    "Fin de l'installation de {title}",
    "Le programme d'installation a terminé.",
    "<fontsize=12><b>Fin de l'installation de {title}</b></font>",
    "Le programme d'installation a terminé l'installation de {title} sur votre ordinateur.",
    "Cliquez sur «\u00A0Suivant\u00A0» pour quitter le programme d'installation.",
    "L'installation n'a pas pu être terminée\u00A0:\n%s",
    "&Afficher la documentation",
    "&Lancer {title}",
    "Pour terminer l'installation de {title}, le programme d'installation doit redémarrer votre "
    "ordinateur. Voulez-vous redémarrer maintenant\u00A0?",
    "",
    "Le programme d'installation a annulé les modifications déjà apportées à votre ordinateur.",
};

// The index comments keep all 36 texts in English order, and splits across literals are for length
// only. Each "%s" gets a file or folder name and 28's "%d" the disk number, and 6 stays empty so a
// missing install folder is made without asking.
const char* const kMessages[] = {
    /* 0 */ "Installation de {title}",
    /* 1 */ "Choisissez le dossier dans lequel installer {title}\u00A0:",
    /* 2 */ "",
    /* 3 */ "",
    /* 4 */ "Vérification du dossier et de l'espace disque disponible...",
    /* 5 */
    "Le nom du dossier n'est pas valide, ou le dossier ne peut pas être créé. Veuillez choisir un autre "
    "dossier.",
    /* 6 */ "",  // no question before the install folder is made
    /* 7 */
    "Certains des fichiers que le programme d'installation doit remplacer sont protégés en écriture. "
    "Voulez-vous quand même les remplacer\u00A0?",
    /* 8 */ "",
    /* 9 */ "",
    /* 10 */
    "Le fichier %s est utilisé par un autre programme. Veuillez fermer ce programme, puis réessayer.",
    /* 11 */
    "L'espace disque disponible est insuffisant pour l'installation. Voulez-vous quand même "
    "installer\u00A0?",
    /* 12 */ "La mémoire disponible est insuffisante pour terminer l'installation.",
    /* 13 */ "Voulez-vous vraiment arrêter l'installation\u00A0?",
    /* 14 */ "Voulez-vous vraiment quitter le programme d'installation\u00A0?",
    /* 15 */ "L'installation de {title} n'a pas été terminée.",
    /* 16 */ "Impossible d'ouvrir le fichier %s.",
    /* 17 */ "Impossible de créer le fichier %s.",
    /* 18 */ "Le fichier %s est endommagé ou illisible.",
    /* 19 */ "Impossible d'écrire dans le fichier %s.",
    /* 20 */ "Le disque est plein.",
    /* 21 */
    "La somme de contrôle du fichier %s est incorrecte. Le fichier d'installation est peut-être "
    "endommagé.",
    /* 22 */ "L'accès à %s a été refusé.",
    /* 23 */ "Mis à jour",
    /* 24 */ "Supprimé",
    /* 25 */ "Installé",
    /* 26 */ "Suppression impossible",
    /* 27 */ "Remplacement impossible",
    /* 28 */ "Veuillez insérer le disque %d, puis cliquer sur OK.",
    /* 29 */
    "Le fichier %s présent sur votre ordinateur est plus récent que celui que le programme "
    "d'installation veut installer. Voulez-vous quand même le remplacer\u00A0?",
    /* 30 */
    "Le fichier %s présent sur votre ordinateur est destiné à une autre langue que celui que le "
    "programme d'installation veut installer. Voulez-vous le remplacer\u00A0?",
    /* 31 */
    "Les données d'installation sont endommagées ou incomplètes. Veuillez vous procurer une nouvelle "
    "copie du fichier d'installation.",
    /* 32 */ "Les données du fichier %s sont endommagées. Voulez-vous quand même continuer\u00A0?",
    /* 33 */ "Voulez-vous exécuter %s maintenant\u00A0?",
    /* 34 */ "Voulez-vous ouvrir %s maintenant\u00A0?",
    /* 35 */ "Un fichier nécessaire à l'installation est manquant.",
};

const char* const kButtons[] = {
    "< &Précédent", "&Suivant >", "Annuler", "&Installer", "", "Annuler", "&Redémarrer",
};

// Only title, subtitle and prompt are set, with text 2 ending in a no-break space before its
// colon; texts 3 to 5 stay empty as in English.
const char* const kLanguage[] = {
    "Langue d'installation",
    "Choisissez la langue à utiliser pendant l'installation.",
    "Veuillez sélectionner la langue à utiliser pendant l'installation\u00A0:",
    "",
    "",
    "",
};

// The uninstaller's texts (record 4660), by UninstallerText index.
const char* const kUninstaller[] = {
    "{title}",
    "Voulez-vous supprimer {title} et tous ses composants ?",
    "Suppression de {title} en cours...",
    "{title} a été supprimé de votre ordinateur.",
    "{title} a été supprimé. Certains fichiers seront supprimés au prochain redémarrage de Windows.",
    "{title} a été supprimé, mais certains éléments n'ont pas pu être supprimés. Vous pouvez les supprimer "
    "vous-même.",
    "Le journal de désinstallation de {title} est endommagé. Rien n'a été supprimé.",
    "Aucune installation n'a été menée à terme avec ce programme de désinstallation, il n'y a donc rien à "
    "supprimer.",
};
// The build stops if this list holds more or fewer texts than kUninstallerTextCount.
static_assert(sizeof kUninstaller / sizeof *kUninstaller == kUninstallerTextCount,
              "one text for every index the uninstaller knows");

}  // namespace

// After the English and French names of the language, slots 9, 11 and 12 of the page lists are
// null with a count of zero, as in the English set.
const DefaultTextSet kFrenchTexts = {
    "French",
    "Français",
    0x040C,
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
