// The default English texts.
//
// Page sections: 0 page title (banner, and the caption with PageTitleInCaption), 1 subtitle,
// 2..5 the page's text controls 1000..1003. The welcome and finish pages have no banner, so
// their text 2 is the page's large title. Texts that the engine passes to wsprintf keep exactly
// the one argument it supplies. The other sets follow this one text for text.
#include "builder/default_texts.h"

namespace {

const char* const kWelcome[] = {
    "Welcome to the {title} Setup",
    "This wizard installs {title} on your computer.",
    "<fontsize=12><b>Welcome to the {title} Setup</b></font>",
    "This wizard will guide you through the installation of {title}.\n\n"
    "It is recommended that you close all other programs before you continue.",
    "Click Next to continue, or Cancel to exit Setup.",
    "",
};

// Text 3 would also replace the Next caption on this page, so it stays empty.
const char* const kInformation[] = {
    "Information",
    "Please read the following important information before you continue.",
    "When you have read the information about {title}, click Next to continue.",
    "",
    "",
    "",
};

const char* const kAgreement[] = {
    "License Agreement",
    "Please read the following license agreement carefully.",
    "You must accept the terms of this agreement before you can install {title}.",
    "The license agreement of {title} goes here.",
    "I &accept the agreement",
    "I &do not accept the agreement",
};

const char* const kFolder[] = {
    "Choose Install Location",
    "Choose the folder in which to install {title}.",
    "Setup will install {title} in the following folder. To install it in a different folder, type "
    "the folder's name or click the button to browse for it.",
    "Click Next to continue.",
    "",
    "",
    "Space required:",
    "Space available:",
    "%d MB",
};

const char* const kConfirmation[] = {
    "Ready to Install",
    "Setup is now ready to install {title} on your computer.",
    "Setup has all the information it needs to install {title}.",
    "Destination folder:\n    %s",
    "Click Install to begin the installation, or Back to review or change the settings.",
    "",
};

const char* const kProgress[] = {
    "Installing",        "Please wait while Setup installs {title} on your computer.",
    "Installing:",       "Setup is copying the files of {title}.",
    "Downloading files", "Setup is downloading the files it needs. Please wait.",
};

// The finish page's button is Next (text 8/1): it closes Setup. Text 9, when not empty, makes
// every installation ask for a restart: it stays empty. Text 10 is shown below the reason of a
// failed run whose changes were rolled back.
const char* const kFinish[] = {
    "Completing the {title} Setup",
    "Setup has finished.",
    "<fontsize=12><b>Completing the {title} Setup</b></font>",
    "Setup has finished installing {title} on your computer.",
    "Click Next to close Setup.",
    "Setup could not complete the installation:\n%s",
    "&View the documentation",
    "&Launch {title}",
    "To complete the installation of {title}, Setup must restart your computer. Do you want to "
    "restart now?",
    "",
    "Setup has undone the changes it had made to your computer.",
};

// Status texts with "%s" name a file or folder; 28 takes the disk number.
const char* const kMessages[] = {
    /* 0 */ "{title} Setup",
    /* 1 */ "Choose the folder in which to install {title}:",
    /* 2 */ "",
    /* 3 */ "",
    /* 4 */ "Checking the folder and the free disk space...",
    /* 5 */ "The folder name is not valid, or the folder cannot be created. Please choose another folder.",
    // 6, when not empty, is asked before a missing install folder is made: on a first
    // installation that is every time, so it stays empty and the folder is simply made.
    /* 6 */ "",
    /* 7 */
    "Some of the files that Setup must replace are write-protected. Do you want to overwrite them "
    "anyway?",
    /* 8 */ "",
    /* 9 */ "",
    /* 10 */ "The file %s is in use by another program. Please close that program and try again.",
    /* 11 */ "There is not enough free disk space for the installation. Do you want to install anyway?",
    /* 12 */ "There is not enough memory to complete the installation.",
    /* 13 */ "Do you really want to stop the installation?",
    /* 14 */ "Do you really want to exit Setup?",
    /* 15 */ "The installation of {title} was not completed.",
    /* 16 */ "The file %s cannot be opened.",
    /* 17 */ "The file %s cannot be created.",
    /* 18 */ "The file %s is damaged or cannot be read.",
    /* 19 */ "The file %s cannot be written.",
    /* 20 */ "The disk is full.",
    /* 21 */ "The file %s does not match its checksum. The setup file may be damaged.",
    /* 22 */ "Access to %s was denied.",
    /* 23 */ "Updated",
    /* 24 */ "Removed",
    /* 25 */ "Installed",
    /* 26 */ "Cannot remove",
    /* 27 */ "Cannot replace",
    /* 28 */ "Please insert disk %d and click OK.",
    /* 29 */
    "The file %s on your computer is newer than the one Setup wants to install. Do you want to "
    "replace it anyway?",
    /* 30 */
    "The file %s on your computer is for another language than the one Setup wants to install. "
    "Do you want to replace it?",
    /* 31 */ "The setup data is damaged or incomplete. Please obtain a new copy of the setup file.",
    /* 32 */ "The data of the file %s is damaged. Do you want to continue anyway?",
    /* 33 */ "Do you want to run %s now?",
    /* 34 */ "Do you want to open %s now?",
    /* 35 */ "A file that the installation requires is missing.",
};

// 4 has no use; 5 is the Exit button of the progress page.
const char* const kButtons[] = {
    "< &Back", "&Next >", "Cancel", "&Install", "", "Cancel", "&Restart",
};

const char* const kLanguage[] = {
    "Select Setup Language",
    "Choose the language to use during the installation.",
    "Please select the language you would like to use during the installation:",
    "",
    "",
    "",
};

// The uninstaller's texts (record 4660), by UninstallerText index.
const char* const kUninstaller[] = {
    "{title}",
    "Do you want to remove {title} and all of its components?",
    "Removing {title}...",
    "{title} was removed from your computer.",
    "{title} was removed. Some files will be removed when Windows restarts.",
    "{title} was removed, but some items could not be removed. You can remove them yourself.",
    "The uninstall log of {title} is damaged. Nothing was removed.",
    "No installation was completed with this uninstaller, so there is nothing to remove.",
};
static_assert(sizeof kUninstaller / sizeof *kUninstaller == kUninstallerTextCount,
              "one text for every index the uninstaller knows");

}  // namespace

const DefaultTextSet kEnglishTexts = {
    "English",
    "English",
    0x0409,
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
