/*
 * Splits the settings value into names, loads each through loadAddonLibrary in list order and
 * keeps the handles in one static list, which releaseStartupAddons walks and then empties.
 */
#include "addons/host/startup_addons.h"

#include "addons/host/addon_loader.h"
#include "files/settings.h"
#include "files/settings_keys.h"

namespace dvx {
namespace {

using InitFn = void (*)(void);

std::vector<void*>& loadedLibraries() {
    static std::vector<void*> libraries;
    return libraries;
}

std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

}  // namespace

std::vector<std::string> addonListNames(const std::string& value) {
    std::vector<std::string> names;
    std::string::size_type start = 0;
    // The value " a, b,,c" gives "a", "b" and "c". After a trailing comma start equals the size,
    // where substr still returns an empty string, and that is dropped.
    for (;;) {
        const auto comma = value.find(',', start);
        std::string name = trimmed(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!name.empty()) names.push_back(std::move(name));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return names;
}

int loadStartupAddons() {
    std::string value;
    readSettingText(kAddonsKey, value, kAddonsKeyLimit);
    int loaded = 0;
    for (const std::string& name : addonListNames(value)) {
        void* library = loadAddonLibrary(name, true);
        if (!library) continue;
        // The handle is stored before dvxInit runs, so the library is already listed for release
        // whatever its start-up code does.
        loadedLibraries().push_back(library);
        ++loaded;
        if (auto init = reinterpret_cast<InitFn>(addonExport(library, "dvxInit"))) init();
    }
    return loaded;
}

void releaseStartupAddons() {
    for (void* library : loadedLibraries()) releaseAddonLibrary(library);
    loadedLibraries().clear();
}

int startupAddonCount() { return static_cast<int>(loadedLibraries().size()); }

}  // namespace dvx
