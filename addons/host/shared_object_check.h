// Whether a file is a complete shared object of this system, checked before
// the dynamic loader maps it: the loader maps the segments the headers name
// straight from the file, so a cut or damaged file would fault in the
// middle of loading (a mapping past the end of the file) instead of
// failing.
//
// A file passes when:
//  - its identification is an ELF shared object (ET_DYN) of this
//    program's class, byte order and machine, with the current version;
//  - the program header table lies inside the file, its entries have the
//    size of this class, and every segment's file part lies inside the
//    file with no more file bytes than memory bytes; there is a loadable
//    segment and a dynamic segment, and the dynamic segment lies in the
//    file part of a loadable one;
//  - the dynamic section's string, symbol and hash tables (the ones the
//    loader reads first) start in the file part of a loadable segment;
//  - the section header table (when there is one) lies inside the file,
//    its entries have the size of this class, every section with file
//    contents lies inside the file and the section name table's index is
//    a section.
#pragma once

#include <cstddef>
#include <string>

namespace dvx {

// The check on the bytes of a whole file.
bool isCompleteSharedObject(const unsigned char* data, std::size_t size);

// The check on the file at `path` (false when it cannot be read or is not
// a regular file).
bool isCompleteSharedObjectFile(const std::string& path);

}  // namespace dvx
