// The check made before a library file is handed to the loader: every
// library the build makes passes; no cut of one passes (the loader would
// map segments past the end of the file); damage to the fields the check
// reads is refused.
#include <elf.h>
#include <link.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "addons/host/shared_object_check.h"

namespace dvx::test {
namespace {

namespace fs = std::filesystem;

std::vector<unsigned char> bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const fs::path kLibraries[] = {
    fs::path(DRAVEX_ADDON_TEST_LIBS) / "addontest.so",
    fs::path(DRAVEX_ADDON_TEST_LIBS) / "addonunresolved.so",
    fs::path(DRAVEX_PROGRAM_LIBS) / "minmaxlib.so",
    fs::path(DRAVEX_PROGRAM_LIBS) / "dsolver.so",
};

TEST(SharedObjectCheck, EveryBuiltLibraryPassesAndNoCutOfOneDoes) {
    for (const fs::path& file : kLibraries) {
        SCOPED_TRACE(file.string());
        const std::vector<unsigned char> whole = bytesOf(file);
        ASSERT_GT(whole.size(), sizeof(ElfW(Ehdr)));
        EXPECT_TRUE(isCompleteSharedObject(whole.data(), whole.size()));
        EXPECT_TRUE(isCompleteSharedObjectFile(file.string()));
        for (std::size_t keep = 0; keep < whole.size(); keep += keep < 256 ? 1 : 61)
            ASSERT_FALSE(isCompleteSharedObject(whole.data(), keep)) << keep << " bytes";
        ASSERT_FALSE(isCompleteSharedObject(whole.data(), whole.size() - 1));
    }
}

TEST(SharedObjectCheck, DamagedHeaderFieldsAreRefused) {
    const std::vector<unsigned char> whole = bytesOf(kLibraries[0]);
    ElfW(Ehdr) e;
    std::memcpy(&e, whole.data(), sizeof e);
    ElfW(Phdr) firstLoad{};
    std::size_t firstLoadAt = 0;
    for (unsigned i = 0; i < e.e_phnum; ++i) {
        const std::size_t at = e.e_phoff + i * sizeof(ElfW(Phdr));
        ElfW(Phdr) p;
        std::memcpy(&p, whole.data() + at, sizeof p);
        if (p.p_type == PT_LOAD) {
            firstLoad = p;
            firstLoadAt = at;
            break;
        }
    }
    ASSERT_NE(firstLoadAt, 0u);
    using Damage = void (*)(ElfW(Ehdr)&, ElfW(Phdr)&);
    const struct {
        const char* what;
        Damage damage;
    } table[] = {
        {"magic", [](ElfW(Ehdr)& h, ElfW(Phdr)&) { h.e_ident[1] = 'X'; }},
        {"class", [](ElfW(Ehdr)& h, ElfW(Phdr)&) { h.e_ident[EI_CLASS] = ELFCLASS32; }},
        {"byte order", [](ElfW(Ehdr)& h, ElfW(Phdr)&) { h.e_ident[EI_DATA] = ELFDATA2MSB; }},
        {"a program, not a library", [](ElfW(Ehdr)& h, ElfW(Phdr)&) { h.e_type = ET_EXEC; }},
        {"an object file", [](ElfW(Ehdr)& h, ElfW(Phdr)&) { h.e_type = ET_REL; }},
        {"machine", [](ElfW(Ehdr)& h, ElfW(Phdr)&) { h.e_machine = EM_SPARC; }},
        {"program header size", [](ElfW(Ehdr)& h, ElfW(Phdr)&) { h.e_phentsize = 12; }},
        {"program headers past the end", [](ElfW(Ehdr)& h, ElfW(Phdr)&) { h.e_phoff = ~ElfW(Off){0} - 8; }},
        {"no program headers", [](ElfW(Ehdr)& h, ElfW(Phdr)&) { h.e_phnum = 0; }},
        {"section header size", [](ElfW(Ehdr)& h, ElfW(Phdr)&) { h.e_shentsize = 3; }},
        {"section headers past the end", [](ElfW(Ehdr)& h, ElfW(Phdr)&) { h.e_shoff += 4096 * 1024; }},
        {"section name index", [](ElfW(Ehdr)& h, ElfW(Phdr)&) { h.e_shstrndx = h.e_shnum; }},
        {"segment past the end", [](ElfW(Ehdr)&, ElfW(Phdr)& p) { p.p_filesz += 1 << 24; }},
        {"segment offset wraps", [](ElfW(Ehdr)&, ElfW(Phdr)& p) { p.p_offset = ~ElfW(Off){0}; }},
        {"more file than memory", [](ElfW(Ehdr)&, ElfW(Phdr)& p) { p.p_memsz = p.p_filesz - 1; }},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> copy = whole;
        ElfW(Ehdr) header = e;
        ElfW(Phdr) load = firstLoad;
        c.damage(header, load);
        std::memcpy(copy.data(), &header, sizeof header);
        std::memcpy(copy.data() + firstLoadAt, &load, sizeof load);
        EXPECT_FALSE(isCompleteSharedObject(copy.data(), copy.size()));
    }
}

TEST(SharedObjectCheck, FilesThatAreNotLibrariesAreRefused) {
    const fs::path folder = fs::temp_directory_path() / ("dravex-elfcheck-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "text.so") << "not a library";
    std::ofstream(folder / "empty.so");
    for (const fs::path& p : {folder / "text.so", folder / "empty.so", folder, folder / "missing.so"})
        EXPECT_FALSE(isCompleteSharedObjectFile(p.string())) << p;
    fs::remove_all(folder);
}

}  // namespace
}  // namespace dvx::test
