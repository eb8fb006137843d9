// The current language: its pack, its file table and its install folder.
#pragma once

// Makes language slot `index` of the loaded install data current: its pack, its file table and
// its install folder (the folder of the language current until now is kept in its slot).
void SelectLanguage(int index);

// Leaves no language current (before the install data that held it is freed).
void ForgetLanguage();
