#pragma once
// The standard dialogs: a colour, an open-file, a save-file and a folder dialog, each modal and
// centred over the owner window. Names are UTF-8 paths. Where no one can see a dialog it prints
// "[caption] start value" and takes the next scripted answer ("Cancel" cancels), or its start
// value.
#include <cstdint>
#include <string>

// colour: 0x00BBGGRR, the start colour and the chosen one. False when cancelled.
bool UI_ColorDialog(uint32_t& colour);
// filter: pairs "description|patterns" joined by "|" ("Text files|*.txt|All files|*.*"); file:
// the start name and the chosen full path; folder: where the dialog starts. False when
// cancelled.
bool UI_FileDialog(bool save, const std::string& filter, const std::string& folder,
                   std::string& file);
// caption: the dialog's title; folder: the start folder and the chosen one. False when
// cancelled.
bool UI_FolderDialog(const std::string& caption, std::string& folder);
