/*
 * Switches the current language: the outgoing language's folder is saved into its slot before the
 * new slot's file table, pack and folder become current; ForgetLanguage clears pack and table.
 */
#include "engine/language_selection.h"

#include "container/block_loader.h"
#include "engine/file_table.h"
#include "base/run_state.h"

void SelectLanguage(int index) {
    if (index < 0 || index >= Data.languageCount) return;
    // Saves the folder as edited under the outgoing language, so returning to it restores that
    // folder; skipped before any language is current (negative index) or for a slot without folder
    // storage.
    if (Run.currentLanguage >= 0 && Data.slots[Run.currentLanguage].installFolder)
        lstrcpynA(Data.slots[Run.currentLanguage].installFolder, Run.currentFolder, kPathSize);
    Run.currentLanguage = index;
    LanguageSlot& slot = Data.slots[index];
    SelectFileTable(slot.fileTable, slot.fileTableSize, &CurrentFiles);
    CurrentPack = &slot.pack;
    if (slot.installFolder) lstrcpynA(Run.currentFolder, slot.installFolder, kPathSize);
}

void ForgetLanguage() {
    CurrentPack = nullptr;
    SelectFileTable(nullptr, 0, &CurrentFiles);
}
