// Where the setup script may have the installer write. A copy destination
// and a settings file must lie, once the path codes, "." and ".." and the
// symbolic links are resolved, inside the folder their path code names:
// "*" the settings folder, and "0", "@", a disk code or no code at all the
// destination folder (a disk's folder is whatever the script says, so it
// cannot bound the script).
#pragma once

#include <string>

#include "install/path_codes.h"

namespace dvx::install {

// `path` made absolute, with "." and ".." and the symbolic links of its
// existing part resolved; "" when that cannot be done (a loop of links, a
// folder that cannot be searched).
std::string resolvedPath(const std::string& path);

// True when `path` is `folder` or lies below it, both resolved as above.
bool liesWithin(const std::string& path, const std::string& folder);

// The folder a destination with a path code must stay inside.
std::string boundingFolder(const PathContext& ctx, const std::string& spec);

}  // namespace dvx::install
