#include "addons/host/addon_loader.h"

#include <dlfcn.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "addons/host/shared_object_check.h"
#include "dravex.h"

namespace dvx {
namespace {

namespace fs = std::filesystem;

struct LoaderState {
    int loaded = 0;
    int loadingOff = 0;   // nesting depth of AddonLoadingOff
};

LoaderState& state() {
    static LoaderState s;
    return s;
}

bool endsWithDll(const std::string& name) {
    // Without this check size() - 4 would wrap around for shorter names.
    if (name.size() < 4) return false;
    const std::string tail = name.substr(name.size() - 4);
    return tail[0] == '.' && std::tolower(static_cast<unsigned char>(tail[1])) == 'd' &&
           std::tolower(static_cast<unsigned char>(tail[2])) == 'l' &&
           std::tolower(static_cast<unsigned char>(tail[3])) == 'l';
}

bool isFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// Sanitizer builds keep every library mapped after its last release: the
// leak checker runs at exit, and allocations a library's own start-up made
// (Qt's, for userdlg) would otherwise be reported from an unmapped module
// that it can neither name nor see the roots of.
#ifdef DRAVEX_SANITIZE
constexpr int kOpenFlags = RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE;
#else
constexpr int kOpenFlags = RTLD_NOW | RTLD_LOCAL;
#endif

// A library's version export: one built for a newer interface, or for one
// before kOldestInterfaceVersion, is refused. Version 1 counted a List in
// 16 bits, so such a library would read every list's count wrongly.
using VersionFn = int (*)(void);
constexpr int kOldestInterfaceVersion = 2;

bool builtForThisInterface(void* handle) {
    auto version = reinterpret_cast<VersionFn>(dlsym(handle, "dvxInterfaceVersion"));
    if (!version) return true;
    const int v = version();
    return v >= kOldestInterfaceVersion && v <= DVX_INTERFACE_VERSION;
}

}  // namespace

const char* addonLoadReasonText(int reason) {
    switch (reason) {
    case 0: return "Out of Mem";
    case 2: return "No such file";
    case 3: return "No such path";
    case 5: return "No tasking";
    case 6: return "Seg trouble";
    case 10: return "Wrong Win version";
    case 11: return "Bad exe";
    case 12: return "OS/2 app";
    default: return "?";
    }
}

std::string addonFileName(const std::string& name) {
    // The extension rule looks at the final path component only: a "." in
    // a folder name is not an extension.
    const std::string::size_type slash = name.rfind('/');
    const std::string leaf = slash == std::string::npos ? name : name.substr(slash + 1);
    // "v1.2/minmax" has the leaf "minmax" and becomes "v1.2/minmax.so", while "v1.2/minmax.so"
    // falls through both tests and stays unchanged.
    if (leaf.find('.') == std::string::npos) return name + ".so";
    if (endsWithDll(name)) return name.substr(0, name.size() - 4) + ".so";
    return name;
}

std::string userAddonFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/') return (fs::path(data) / "dravex" / "addons").string();
    const char* home = std::getenv("HOME");
    fs::path base = home && home[0] ? fs::path(home) : fs::path("/");
    return (base / ".local" / "share" / "dravex" / "addons").string();
}

std::string programLibraryFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&addonLoadReasonText), &info) == 0 || !info.dli_fname)
        return {};
    std::error_code ec;
    fs::path library = fs::weakly_canonical(fs::path(info.dli_fname), ec);
    if (ec) library = fs::path(info.dli_fname);
    // The core is linked into the program: its libraries sit in the lib
    // folder beside the program's bin folder (build/bin and build/lib, or
    // the installed prefix's bin and lib).
    const fs::path folder = library.parent_path();
    if (folder.filename() == "bin") return (folder.parent_path() / "lib").string();
    return folder.string();
}

bool addonNameHasFolder(const std::string& name) {
    return name.find('/') != std::string::npos;
}

std::string resolveAddonPath(const std::string& name, int* missingReason) {
    const std::string file = addonFileName(name);
    if (addonNameHasFolder(file)) {
        if (missingReason) *missingReason = kLoadNoSuchPath;
        return {};
    }
    std::vector<fs::path> candidates = {fs::path(userAddonFolder()) / file};
    const std::string own = programLibraryFolder();
    if (!own.empty()) candidates.push_back(fs::path(own) / file);
    for (const fs::path& p : candidates)
        if (isFile(p)) return p.string();
    if (missingReason) *missingReason = kLoadNoSuchFile;
    return candidates.back().string();
}

void* loadAddonLibrary(const std::string& name, bool report, int* reason) {
    if (addonLoadingOff()) {
        if (reason) *reason = kLoadOther;
        return nullptr;
    }
    int why = kLoadOther;
    int missing = 0;
    const std::string path = resolveAddonPath(name, &missing);
    void* handle = nullptr;
    if (missing != 0) {
        why = missing;
    } else if (!isCompleteSharedObjectFile(path)) {
        why = kLoadBadExe;
    } else {
        dlerror();
        handle = dlopen(path.c_str(), kOpenFlags);
        if (!handle) {
            why = kLoadOther;
        } else if (!builtForThisInterface(handle)) {
            dlclose(handle);
            handle = nullptr;
            why = kLoadWrongVersion;
        }
    }
    if (handle) {
        ++state().loaded;
        return handle;
    }
    if (reason) *reason = why;
    if (report) _DEBMSG("Can't load User DLL '%s': %s", addonFileName(name).c_str(), addonLoadReasonText(why));
    return nullptr;
}

void releaseAddonLibrary(void* handle) {
    if (!handle) return;
    --state().loaded;
    dlclose(handle);
}

void* addonExport(void* handle, const char* symbol) {
    // On glibc a null handle means RTLD_DEFAULT to dlsym, which would search the whole process
    // instead of finding nothing.
    if (!handle || !symbol) return nullptr;
    return dlsym(handle, symbol);
}

int loadedAddonLibraryCount() { return state().loaded; }

bool addonLoadingOff() { return state().loadingOff > 0; }

AddonLoadingOff::AddonLoadingOff() { ++state().loadingOff; }
AddonLoadingOff::~AddonLoadingOff() { --state().loadingOff; }

}  // namespace dvx
