#include "install/path_bounds.h"

#include <filesystem>
#include <system_error>

namespace dvx::install {

namespace fs = std::filesystem;

std::string resolvedPath(const std::string& path) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(path.empty() ? "." : path, ec);
    if (ec) return {};
    const fs::path resolved = fs::weakly_canonical(absolute, ec);
    if (ec) return {};
    std::string s = resolved.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

bool liesWithin(const std::string& path, const std::string& folder) {
    const std::string p = resolvedPath(path), f = resolvedPath(folder);
    if (p.empty() || f.empty()) return false;
    if (p == f) return true;
    if (p.size() <= f.size() || p.compare(0, f.size(), f) != 0) return false;
    return f == "/" || p[f.size()] == '/';
}

std::string boundingFolder(const PathContext& ctx, const std::string& spec) {
    // A disk's folder is named by the script itself, so it bounds nothing:
    // destinations with a disk code are held to the destination folder.
    if (hasPathCode(spec) && spec[0] == '*') return ctx.settingsFolder;
    return ctx.destination;
}

}  // namespace dvx::install
