// The installer's texts, numbered as in its string table.
#pragma once

#include <string>

namespace dvx::install {

inline constexpr const char* kCaption = "Dravex Install";
inline constexpr const char* kNoScript =  // 372
    "Cannot find the APPSETUP.INF file necessary to run Install; check to ensure that the file is on the default path.";
inline constexpr const char* kNoMemory =  // 393
    "Insufficient memory to run Install; close one or more Windows applications to increase available memory and try again.";
inline constexpr const char* kNoSpace = "Insufficent disk space on\nspecified destination drive.";  // 435
inline constexpr const char* kCopying = "Install is copying files...";                            // 319
inline constexpr const char* kBuildingGroups = "Building Program Manager Groups...";                // 431
inline constexpr const char* kAbortQuestion =                                                      // 432
    "Application installation is not yet complete.\nAre you sure you want to exit Install ?";
inline constexpr const char* kAbortCaption = "Install Error";                 // 433
inline constexpr const char* kComplete = "Dravex installation complete.";     // 438
inline constexpr const char* kCopyingFile = "Copying %s";                      // 317
inline constexpr const char* kLowSpace =                                       // 359
    "Insufficient disk space; exit Install and delete one or more files to increase available disk space.\n";
inline constexpr const char* kUnknownOption = "Unknown option";

// The copy error dialog's message for `code` and `path`; `lowSpace` adds the
// free-space hint of a write failure.
std::string copyErrorMessage(int code, const std::string& path, bool lowSpace);

// The expansion library's text for its (negative) error code.
std::string expansionErrorText(int lzError);

// "Install failed. %s."
std::string expansionFailure(int lzError);

}  // namespace dvx::install
