// The add-on libraries named in the settings file, loaded at start-up.
//
// The key "addons" of section "Dravex" (at most 255 characters) lists
// library names separated by ","; blanks around a name are dropped. Each is
// loaded by the add-on loading rule (addon_loader.h) with failures reported
// ("Can't load User DLL '%s': %s"); a library that does not load leaves the
// rest of the list to be loaded. A loaded library's "dvxInit" (no
// arguments) is called when it exports one; it may register a group of
// blocks (_SETUSERBLOCKMENU).
//
// Every library loaded stays loaded until releaseStartupAddons (program
// end): blocks registered by a library point into it. The library table of
// the registration request takes 15 libraries; this list keeps every
// handle, so a library past the 15th is still released at the end.
#pragma once

#include <string>
#include <vector>

namespace dvx {

constexpr int kAddonsKeyLimit = 255;

// The names of an "addons" value.
std::vector<std::string> addonListNames(const std::string& value);

// Loads the libraries of the settings key; returns how many loaded.
int loadStartupAddons();

// Releases every library loaded by loadStartupAddons.
void releaseStartupAddons();

int startupAddonCount();

}  // namespace dvx
