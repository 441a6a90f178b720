// The picture file reader of compound and DDE blocks: a .bmp file becomes
// one pool block holding the information header, the colour table and the
// pixels; what is no regular file is refused at once.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "dravex.h"
#include "files/dib_file.h"
#include "model/util/pool.h"

namespace dvx {
namespace {

namespace fs = std::filesystem;

void put32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
}
void put16(std::string& s, std::uint16_t v) {
    s += static_cast<char>(v & 0xff);
    s += static_cast<char>(v >> 8);
}

// A 2 x 2 picture of 8 bits per pixel: file header, information header,
// 256 colours, two rows of 4 bytes.
std::string eightBitPicture() {
    std::string info;
    put32(info, 40);
    put32(info, 2);
    put32(info, 2);
    put16(info, 1);
    put16(info, 8);
    for (int i = 0; i < 6; ++i) put32(info, 0);
    std::string table;
    for (int i = 0; i < 256; ++i) put32(table, static_cast<std::uint32_t>(i * 0x010101));
    const std::string pixels = "\x01\x02\x00\x00\x03\x04\x00\x00";
    std::string file = "BM";
    put32(file, static_cast<std::uint32_t>(14 + info.size() + table.size() + pixels.size()));
    put32(file, 0);
    put32(file, static_cast<std::uint32_t>(14 + info.size() + table.size()));
    return file + info + table + pixels;
}

class DibFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/dravex-dib-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string write(const std::string& name, const std::string& bytes) const {
        const std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    fs::path dir_;
};

TEST_F(DibFileTest, APictureIsTheFileWithoutItsFileHeader) {
    const std::string file = eightBitPicture();
    void* picture = loadDib(write("p.bmp", file).c_str());
    ASSERT_NE(picture, nullptr);
    ASSERT_GE(poolBlockSize(picture), file.size() - 14);
    EXPECT_EQ(std::memcmp(picture, file.data() + 14, file.size() - 14), 0);
    GFREE(picture);
    EXPECT_EQ(loadDib(write("cut.bmp", file.substr(0, file.size() - 1)).c_str()), nullptr);
}

// Found while fuzzing the reader: a diagram naming a FIFO (or a terminal)
// as a block's picture held the reader for ever, waiting for a writer or a
// line. A FIFO with a writer that sends nothing is refused at once now.
TEST_F(DibFileTest, WhatIsNoRegularFileIsRefusedWithoutWaiting) {
    const std::string fifo = (dir_ / "pipe.bmp").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);  // keeps it open, sends nothing
    ASSERT_GE(writer, 0);
    EXPECT_EQ(loadDib(fifo.c_str()), nullptr);
    ::close(writer);
    EXPECT_EQ(loadDib(dir_.string().c_str()), nullptr);
    EXPECT_EQ(loadDib("/dev/null"), nullptr);
    EXPECT_EQ(loadDib((dir_ / "missing.bmp").string().c_str()), nullptr);
}

}  // namespace
}  // namespace dvx
