/*
 * Reads a whole file into memory and checks its ELF structure in three stages: identification,
 * then segments with the dynamic section, then sections. The order matters, since the later stages
 * read tables with this program's structure sizes and byte order, which the first stage has
 * confirmed. Offsets and counts taken from the file are compared with its size before anything is
 * read through them. The first mismatch ends the check with false.
 */
#include "addons/host/shared_object_check.h"

#include <elf.h>
#include <link.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace dvx {
namespace {

using Ehdr = ElfW(Ehdr);
using Phdr = ElfW(Phdr);
using Shdr = ElfW(Shdr);
using Dyn = ElfW(Dyn);

// Larger files are not taken for an add-on (and are not read whole).
constexpr std::uint64_t kLargestLibrary = std::uint64_t{1} << 30;

#if defined(__x86_64__)
constexpr int kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr int kMachine = EM_AARCH64;
#elif defined(__i386__)
constexpr int kMachine = EM_386;
#elif defined(__arm__)
constexpr int kMachine = EM_ARM;
#elif defined(__riscv)
constexpr int kMachine = EM_RISCV;
#else
constexpr int kMachine = -1;   // any machine: the loader decides
#endif

// Taken from the pointer size of this build: 8 bytes means a 64-bit library is required, otherwise
// a 32-bit one.
constexpr unsigned char kClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char kByteOrder = ELFDATA2LSB;
#else
constexpr unsigned char kByteOrder = ELFDATA2MSB;
#endif

// [offset, offset + length) lies inside a file of `size` bytes.
bool inside(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
    // Written with a subtraction because offset + length could wrap around for values from a
    // damaged file. With size 100, offset 90 and length 20, the test is 20 <= 10 and fails.
    return offset <= size && length <= size - offset;
}

// `count` entries of `entrySize` bytes from `offset` lie inside the file.
bool tableInside(std::uint64_t offset, std::uint64_t count, std::uint64_t entrySize, std::uint64_t size) {
    if (count == 0) return true;
    // Dividing first keeps the product below from overflowing. For a size of 1000 and entries of
    // 56 bytes, 18 entries are refused because 1000 / 56 is 17.
    if (entrySize != 0 && count > size / entrySize) return false;
    return inside(offset, count * entrySize, size);
}

template <typename T>
T readAt(const unsigned char* data, std::uint64_t offset) {
    T value;
    // Copies the bytes because an offset from the file need not be aligned for T. The caller must
    // have checked that the range lies in the data.
    std::memcpy(&value, data + offset, sizeof value);
    return value;
}

// The address range [address, address + length) lies in the file part of
// one of the loadable segments.
bool inLoadedFilePart(const std::vector<Phdr>& loads, std::uint64_t address, std::uint64_t length) {
    for (const Phdr& p : loads) {
        if (address < p.p_vaddr) continue;
        const std::uint64_t into = address - p.p_vaddr;
        // Uses the file size and not the memory size, as the rest of a segment is zero-filled and
        // has no bytes in the file. For a segment at 0x1000 with 0x200 file bytes, address 0x1100
        // passes with length 0x100 and fails with 0x101.
        if (inside(into, length, p.p_filesz)) return true;
    }
    return false;
}

bool identificationFits(const Ehdr& e) {
    if (std::memcmp(e.e_ident, ELFMAG, SELFMAG) != 0) return false;
    // Class and byte order are single bytes, tested before the wider fields, which would be
    // misread in a foreign layout.
    if (e.e_ident[EI_CLASS] != kClass || e.e_ident[EI_DATA] != kByteOrder) return false;
    if (e.e_ident[EI_VERSION] != EV_CURRENT || e.e_version != EV_CURRENT) return false;
    if (e.e_type != ET_DYN) return false;
    if (kMachine >= 0 && e.e_machine != kMachine) return false;
    return e.e_ehsize >= sizeof(Ehdr);
}

bool segmentsFit(const unsigned char* data, std::size_t size, const Ehdr& e) {
    if (e.e_phnum == 0 || e.e_phentsize != sizeof(Phdr)) return false;
    if (!tableInside(e.e_phoff, e.e_phnum, sizeof(Phdr), size)) return false;
    std::vector<Phdr> loads;
    bool haveDynamic = false;
    Phdr dynamic{};
    for (unsigned i = 0; i < e.e_phnum; ++i) {
        const Phdr p = readAt<Phdr>(data, e.e_phoff + std::uint64_t{i} * sizeof(Phdr));
        // The other fields of an unused entry have no meaning, so they are not checked.
        if (p.p_type == PT_NULL) continue;
        if (!inside(p.p_offset, p.p_filesz, size)) return false;
        if (p.p_type == PT_LOAD) {
            if (p.p_filesz > p.p_memsz) return false;
            loads.push_back(p);
        } else if (p.p_type == PT_DYNAMIC) {
            if (haveDynamic) return false;
            haveDynamic = true;
            dynamic = p;
        }
    }
    if (loads.empty() || !haveDynamic) return false;
    // The segment's file offset was checked in the loop; this checks its address, which is where
    // the loader finds it once mapped.
    if (!inLoadedFilePart(loads, dynamic.p_vaddr, dynamic.p_filesz)) return false;

    // The tables the loader reads as soon as the library is mapped.
    bool haveStrings = false, haveSymbols = false;
    // Rounds down, so a partial entry at the end is not read: 40 bytes with 16-byte entries give
    // 2.
    const std::uint64_t entries = dynamic.p_filesz / sizeof(Dyn);
    for (std::uint64_t i = 0; i < entries; ++i) {
        const Dyn d = readAt<Dyn>(data, dynamic.p_offset + i * sizeof(Dyn));
        if (d.d_tag == DT_NULL) break;
        switch (d.d_tag) {
        case DT_STRTAB:
        case DT_SYMTAB:
        case DT_HASH:
        case DT_GNU_HASH:
            // These entries hold an address without a length, so just the first byte of the table
            // can be placed. Hash tables are checked when present but not required.
            if (!inLoadedFilePart(loads, d.d_un.d_ptr, 1)) return false;
            if (d.d_tag == DT_STRTAB) haveStrings = true;
            if (d.d_tag == DT_SYMTAB) haveSymbols = true;
            break;
        default:
            break;
        }
    }
    return haveStrings && haveSymbols;
}

bool sectionsFit(const unsigned char* data, std::size_t size, const Ehdr& e) {
    // A file without a section table passes, provided that it does not claim to have sections.
    if (e.e_shoff == 0) return e.e_shnum == 0;
    if (e.e_shentsize != sizeof(Shdr)) return false;
    if (!inside(e.e_shoff, sizeof(Shdr), size)) return false;
    // Many sections: the count and the name table's index move into the
    // first entry.
    const Shdr first = readAt<Shdr>(data, e.e_shoff);
    // The count field has 16 bits; a file with 70000 sections stores 0 there and 70000 in the
    // first entry's sh_size.
    const std::uint64_t count = e.e_shnum != 0 ? e.e_shnum : first.sh_size;
    const std::uint64_t names = e.e_shstrndx == SHN_XINDEX ? first.sh_link : e.e_shstrndx;
    if (count == 0 || !tableInside(e.e_shoff, count, sizeof(Shdr), size)) return false;
    if (names != SHN_UNDEF && names >= count) return false;
    for (std::uint64_t i = 0; i < count; ++i) {
        const Shdr s = readAt<Shdr>(data, e.e_shoff + i * sizeof(Shdr));
        // A NOBITS section such as .bss takes no space in the file, so its size may rightly exceed
        // it.
        if (s.sh_type == SHT_NOBITS || s.sh_type == SHT_NULL) continue;
        if (!inside(s.sh_offset, s.sh_size, size)) return false;
    }
    return true;
}

}  // namespace

bool isCompleteSharedObject(const unsigned char* data, std::size_t size) {
    // The header must fit before it is read; this also refuses an empty file.
    if (!data || size < sizeof(Ehdr)) return false;
    const Ehdr e = readAt<Ehdr>(data, 0);
    return identificationFits(e) && segmentsFit(data, size, e) && sectionsFit(data, size, e);
}

bool isCompleteSharedObjectFile(const std::string& path) {
    struct stat st {};
    // Asked before opening, so that a directory, device or pipe is refused without a read that
    // might block.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (static_cast<std::uint64_t>(st.st_size) > kLargestLibrary) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::vector<unsigned char> bytes(static_cast<std::size_t>(st.st_size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A file that became shorter after the stat call gives a short read and is refused.
    if (in.gcount() != static_cast<std::streamsize>(bytes.size())) return false;
    return isCompleteSharedObject(bytes.data(), bytes.size());
}

}  // namespace dvx
