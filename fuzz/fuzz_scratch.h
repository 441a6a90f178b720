// Where the fuzz targets put the files they read back: /dev/shm when it is
// there. Rewriting a file in place on a disk file system waits for the
// disk at every close (the truncated blocks are flushed), which cut the
// file-reading targets to a few hundred runs a second.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace dvx::fuzz {

inline std::vector<std::string>& scratchPaths() {
    static std::vector<std::string> paths;
    return paths;
}

// "<folder>/dvx-fuzz-<what>-<pid><ending>", removed (with what is in it)
// when the process exits: every job of a -fork run is a process of its own.
inline std::string scratchPath(const std::string& what, const std::string& ending = "") {
    struct stat st {};
    const std::string folder = ::stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && ::access("/dev/shm", W_OK) == 0
                                   ? "/dev/shm" : "/tmp";
    const std::string path = folder + "/dvx-fuzz-" + what + "-" + std::to_string(::getpid()) + ending;
    if (scratchPaths().empty())
        std::atexit([] {
            std::error_code ec;
            for (const std::string& p : scratchPaths()) std::filesystem::remove_all(p, ec);
        });
    scratchPaths().push_back(path);
    return path;
}

}  // namespace dvx::fuzz
