/*
 * Tells folders from files with stat; an empty path or a failed stat counts as no folder.
 */
#include "model/util/file_check.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace dvx {

bool isFolderPath(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

const char* folderInsteadOfFileReason() { return std::strerror(EISDIR); }

}  // namespace dvx
