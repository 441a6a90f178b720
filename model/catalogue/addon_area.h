// The add-on area of the catalogue: entries registered by add-on block
// libraries at run time, and the add-on library table naming the libraries.
//
// An add-on library's initialisation hands over an array of descriptors
// ending with one whose menu text is null. The first descriptor is the
// group: its menu text becomes a Blocks sub-menu and its function name is
// the library's file name. Every following descriptor is one block type
// (kind 66 in the area; a block made from it is a kind 65 user function
// bound to the descriptor's function).
//
// Library slots are numbered from 1 (an entry's addonIndex of 0 means "not
// an add-on"), so 15 libraries fit; the 16th is refused.
#pragma once

#include <cstdint>
#include <string>

#include "model/catalogue/catalogue.h"

namespace dvx {

// Layout an add-on library fills in (the public C header mirrors it).
struct AddonBlockDescriptor {
    const char* menuText;        // first: sub-menu title; null ends the array
    const char* functionName;    // first: the library's file name
    std::int16_t inputCount;
    std::int16_t outputCount;
    std::uint8_t reserved[6];    // not read by the program
};

constexpr int kAddonNameStorage = 712;   // menu-text characters per library

// Appends the descriptors' entries to the add-on area, names the library in
// the next slot of the library table and adds the group's sub-menu to the
// Blocks menu. Reports "User DLL count (%d) exceeded" (Abort/Retry/Ignore)
// when no slot is left and "User block count exceeded" when the area or the
// name storage is full (entries up to that point stay). Returns the number
// of block entries appended, or -1 when the library was refused.
int registerAddonBlocks(const AddonBlockDescriptor* descriptors);

const BlockType* addonArea();              // addonEntryCount() entries
int addonEntryCount();

// Libraries registered so far, and the name in slot 1..addonLibraryCount().
int addonLibraryCount();
const char* addonLibraryName(int slot);    // null for an unused slot

bool isAddonEntry(const BlockType* type);

// The descriptor behind an add-on entry, or null.
const AddonBlockDescriptor* addonDescriptorOf(const BlockType& entry);

// Text of a block made from add-on entry `entry`: the library's name, ".",
// and the descriptor's function base name. Empty for other entries.
std::string addonBlockText(const BlockType& entry);

void resetAddonAreaForTests();

}  // namespace dvx
