// The memory pool: block sizes, the exact-size lists, first fit and the
// split rule, dedicated blocks for large requests, joining free blocks again,
// zero-filling, the checks
// on misuse and the out-of-memory road through the recovery point.
//
// The layout tests run on a fresh pooled pool (also in the sanitizer build,
// whose default is the system mode) and put the default mode back after.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "model/util/pool.h"
#include "model/util/recovery.h"
#include "support/scripted_host.h"

namespace dvx {
namespace {

using test::testHost;

const char* const kFreeAssertion = "Assert fail(freeP && (long)q->next == 0xFFFFFFFFL)";

bool allZero(const void* p, std::size_t n) {
    const auto* bytes = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i)
        if (bytes[i] != 0) return false;
    return true;
}

char* alloc(std::uint32_t n) { return static_cast<char*>(GALLOC(n)); }

class PooledPool : public ::testing::Test {
protected:
    void SetUp() override { poolReset(PoolMode::pooled); }
    void TearDown() override { poolReset(poolDefaultMode()); }
};

class SystemPool : public ::testing::Test {
protected:
    void SetUp() override { poolReset(PoolMode::system); }
    void TearDown() override { poolReset(poolDefaultMode()); }
};

// ---- Block sizes ----------------------------------------------------------

struct SizeCase {
    std::uint32_t request;
    std::uint32_t blockSize;
};

class BlockSizes : public PooledPool, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(BlockSizes, RequestRoundsUpToAlignedZeroBlock) {
    const SizeCase& c = GetParam();
    for (PoolMode mode : {PoolMode::pooled, PoolMode::system}) {
        poolReset(mode);
        char* p = alloc(c.request);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(poolBlockSize(p), c.blockSize);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 8, 0u);
        EXPECT_TRUE(poolBlockIsAllocated(p));
        EXPECT_TRUE(allZero(p, c.blockSize));
        GFREE(p);
    }
}

INSTANTIATE_TEST_SUITE_P(Pool, BlockSizes,
                         ::testing::Values(SizeCase{1, 8}, SizeCase{3, 8}, SizeCase{8, 8},
                                           SizeCase{9, 16}, SizeCase{120, 120},
                                           SizeCase{121, 128}, SizeCase{128, 128},
                                           SizeCase{32000, 32000}, SizeCase{32001, 32008}));

// ---- Exact-size lists -------------------------------------------------------

TEST_F(PooledPool, OneByteBlockIsReusedZeroedForThreeBytes) {
    char* p = alloc(1);
    std::memset(p, 0xAB, poolBlockSize(p));
    GFREE(p);
    EXPECT_FALSE(poolBlockIsAllocated(p));
    char* q = alloc(3);
    EXPECT_EQ(q, p);
    EXPECT_TRUE(allZero(q, 8));
}

TEST_F(PooledPool, SmallSizesComeBackLastFreedFirstAndOnlyForTheirOwnSize) {
    char* a = alloc(24);
    char* b = alloc(24);
    char* c = alloc(32);
    GFREE(a);
    GFREE(b);
    GFREE(c);
    EXPECT_EQ(alloc(20), b);
    EXPECT_EQ(alloc(24), a);
    char* fresh = alloc(24);  // its list is empty now: carved from the chunk
    EXPECT_NE(fresh, a);
    EXPECT_NE(fresh, b);
    EXPECT_NE(fresh, c);
    EXPECT_EQ(alloc(32), c);
    EXPECT_EQ(poolStats().chunksObtained, 1u);
}

// ---- General list: chunks, first fit and the split rule ---------------------

// Chunks are cut side by side from large regions: more chunks than one
// region holds are each zero, their own, never joined across a chunk's
// start, and all given back by a reset.
TEST_F(PooledPool, ChunksCutSideBySideStayApart) {
    std::vector<char*> chunks;
    for (int i = 0; i < 1200; ++i) {
        char* c = alloc(32000);
        ASSERT_TRUE(allZero(c, 32000)) << i;
        std::memset(c, 0xA5, 32000);
        chunks.push_back(c);
    }
    EXPECT_EQ(poolStats().chunksObtained, 1200u);
    std::sort(chunks.begin(), chunks.end());
    for (std::size_t i = 1; i < chunks.size(); ++i) ASSERT_GE(chunks[i] - chunks[i - 1], 32000 + 16);
    for (char* c : chunks) GFREE(c);
    // Two free chunks side by side would hold it if they were joined.
    char* large = alloc(40000);
    EXPECT_TRUE(allZero(large, 40000));
    EXPECT_EQ(poolStats().chunksObtained, 1201u);
    char* again = alloc(32000);   // a freed chunk, zero again
    EXPECT_TRUE(std::binary_search(chunks.begin(), chunks.end(), again));
    EXPECT_TRUE(allZero(again, 32000));
    EXPECT_EQ(poolStats().chunksObtained, 1201u);
    poolReset(PoolMode::pooled);
    EXPECT_EQ(poolStats().chunksObtained, 0u);
    EXPECT_TRUE(allZero(alloc(32000), 32000));
}

TEST_F(PooledPool, ChunkIsCarvedInOrderAndANewOneJoinsWhenNothingFits) {
    char* first = alloc(200);
    EXPECT_EQ(alloc(200), first + 200 + kPoolHeaderSize);
    EXPECT_EQ(poolStats().chunksObtained, 1u);
    EXPECT_EQ(poolStats().bytesObtained, 32000u + kPoolHeaderSize);

    // A chunk holds 31 blocks of 1000 bytes (1016 with the header) and a
    // free tail of 32000 - 31*1016 = 504 bytes, too small for the 32nd.
    poolReset(PoolMode::pooled);
    char* base = alloc(1000);
    for (int i = 1; i < 31; ++i) EXPECT_EQ(alloc(1000), base + i * 1016);
    EXPECT_EQ(poolStats().chunksObtained, 1u);
    char* second = alloc(1000);
    EXPECT_EQ(poolStats().chunksObtained, 2u);
    EXPECT_NE(second, base + 31 * 1016);
    // The first chunk's 504-byte tail is still first in the list.
    char* tail = alloc(400);
    EXPECT_EQ(tail, base + 31 * 1016);
    // Its 88-byte remainder went to the exact-size list of 88.
    EXPECT_EQ(alloc(88), tail + 400 + kPoolHeaderSize);
    EXPECT_EQ(poolStats().chunksObtained, 2u);
}

struct SplitCase {
    std::uint32_t freeBlock;   // size of the free block at the head of the list
    std::uint32_t request;
    std::uint32_t handedOut;   // size of the block handed out
};

class SplitRule : public PooledPool, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(SplitRule, SplitsOnlyWhenTheRemainderCanHoldData) {
    const SplitCase& c = GetParam();
    char* block = alloc(c.freeBlock);
    GFREE(block);
    char* p = alloc(c.request);
    ASSERT_EQ(p, block);
    EXPECT_EQ(poolBlockSize(p), c.handedOut);
    if (c.handedOut < c.freeBlock) {
        std::uint32_t rest = c.freeBlock - c.handedOut - kPoolHeaderSize;
        EXPECT_EQ(alloc(rest), p + c.handedOut + kPoolHeaderSize);
    }
    EXPECT_EQ(poolStats().chunksObtained, 1u);
}

INSTANTIATE_TEST_SUITE_P(Pool, SplitRule,
                         ::testing::Values(SplitCase{144, 130, 144},   // 8 left: whole block
                                           SplitCase{152, 136, 152},   // 16 left: whole block
                                           SplitCase{160, 136, 136},   // 24 left: 8-byte rest
                                           SplitCase{1000, 504, 504},  // rest stays in general list
                                           SplitCase{128, 8, 8}));

TEST_F(PooledPool, WholeBlockKeepsItsSizeSoGreallocWithinItKeepsThePointer) {
    char* block = alloc(144);
    GFREE(block);
    char* p = alloc(130);
    ASSERT_EQ(p, block);
    EXPECT_EQ(poolBlockSize(p), 144u);
    std::memset(p, 0x11, 144);
    EXPECT_EQ(GREALLOC(p, 144), p);
    char* grown = static_cast<char*>(GREALLOC(p, 145));
    EXPECT_NE(grown, p);
    EXPECT_EQ(poolBlockSize(grown), 152u);
    EXPECT_EQ(grown[143], 0x11);
    EXPECT_TRUE(allZero(grown + 144, 8));
}

TEST_F(PooledPool, OversizeRequestGetsItsOwnBlockWhichLaterServesSmallerOnes) {
    char* big = alloc(32001);
    EXPECT_EQ(poolBlockSize(big), 32008u);
    EXPECT_EQ(poolStats().chunksObtained, 1u);
    EXPECT_EQ(poolStats().bytesObtained, 32008u + kPoolHeaderSize);
    EXPECT_TRUE(allZero(big, 32008));
    std::memset(big, 0x5A, 32008);
    GFREE(big);

    char* a = alloc(512);
    EXPECT_EQ(a, big);
    EXPECT_EQ(poolBlockSize(a), 512u);
    char* b = alloc(512);
    EXPECT_EQ(b, big + 512 + kPoolHeaderSize);
    EXPECT_TRUE(allZero(a, 512));
    EXPECT_TRUE(allZero(b, 512));
    EXPECT_EQ(poolStats().chunksObtained, 1u);
}

TEST_F(PooledPool, LargeBlockIsZeroWhenHandedOutAgain) {
    char* p = alloc(300);
    std::memset(p, 0xCD, 300);
    GFREE(p);
    char* q = alloc(300);
    EXPECT_EQ(q, p);
    EXPECT_TRUE(allZero(q, 304));
}

TEST_F(PooledPool, GreallocCopiesTheOldDataAndZeroesTheGrownPart) {
    char* p = alloc(40);
    for (int i = 0; i < 40; ++i) p[i] = static_cast<char>(i + 1);
    char* q = static_cast<char*>(GREALLOC(p, 200));
    ASSERT_NE(q, p);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(q[i], i + 1);
    EXPECT_TRUE(allZero(q + 40, 160));
    EXPECT_FALSE(poolBlockIsAllocated(p));
    EXPECT_EQ(GREALLOC(q, 100), q);
    EXPECT_EQ(poolStats().blocksInUse, 1u);

    void* fresh = GREALLOC(nullptr, 16);
    EXPECT_TRUE(poolBlockIsAllocated(fresh));
    EXPECT_EQ(poolBlockSize(fresh), 16u);
    EXPECT_EQ(poolStats().blocksInUse, 2u);
}

// A large array growing a little at a time must not leave every earlier
// size of itself behind in the pool (a DList of 10^6 values growing by 128
// would otherwise hold some 30 GB).
TEST_F(PooledPool, GrowingAWholeLargeBlockResizesItsOwnChunk) {
    char* p = alloc(40000);
    p[39999] = 1;
    char* q = static_cast<char*>(GREALLOC(p, 41024));
    EXPECT_EQ(poolBlockSize(q), 41024u);
    EXPECT_EQ(q[39999], 1);
    EXPECT_TRUE(allZero(q + 40000, 1024));
    EXPECT_EQ(poolStats().chunksObtained, 1u);
    EXPECT_EQ(poolStats().bytesObtained, 41024u + kPoolHeaderSize);
    EXPECT_EQ(poolStats().blocksInUse, 1u);

    bool finished = false;
    int code = runAtRecoveryPoint([&] {
        poolFailNextSystemRequest();
        GREALLOC(q, 50000);
        finished = true;
    });
    EXPECT_NE(code, 0);
    EXPECT_FALSE(finished);
    EXPECT_EQ(testHost().lastMessage(), "Out of memory (requesting c360 bytes), save your work");
    EXPECT_TRUE(poolBlockIsAllocated(q));
    EXPECT_EQ(q[39999], 1);

    // Once part of it is handed out, the chunk is shared and growing a part
    // takes a new block as usual.
    GFREE(q);
    char* part = alloc(512);
    ASSERT_EQ(part, q);
    part[0] = 9;
    char* moved = static_cast<char*>(GREALLOC(part, 40000));
    EXPECT_NE(moved, part);
    EXPECT_EQ(moved[0], 9);
    EXPECT_FALSE(poolBlockIsAllocated(part));
    EXPECT_EQ(poolStats().chunksObtained, 2u);
}

// Blocks of many sizes allocated and freed in turn (a picture read per file,
// each its own size) left pieces that were never joined again, and every
// request larger than a chunk took a chunk of its own: the pool grew with
// every request (1.8 GB after 1.4 million pictures). Free neighbours are
// now joined before the pool grows, so it holds what the largest requests
// need and little more, also with long-lived records in between.
TEST_F(PooledPool, BlocksOfManySizesComingAndGoingKeepThePoolBounded) {
    struct Case {
        const char* what;
        std::uint32_t largest;  // requests are 100 .. largest bytes
        int keepEvery;          // every so many requests one 200-byte record stays (40 at most)
    };
    const Case cases[] = {{"within a chunk", 32000, 0},
                          {"up to twice a chunk", 65536, 0},
                          {"with records kept in between", 65536, 50}};
    for (const Case& c : cases) {
        poolReset(PoolMode::pooled);
        std::uint32_t seed = 12345;
        std::vector<char*> kept;
        for (int i = 1; i <= 20000; ++i) {
            seed = seed * 1103515245u + 12345u;
            const std::uint32_t size = 100 + (seed >> 8) % (c.largest - 100);
            char* p = alloc(size);
            p[0] = p[size - 1] = 1;
            GFREE(p);
            if (c.keepEvery && i % c.keepEvery == 0 && kept.size() < 40) kept.push_back(alloc(200));
        }
        // The live data never exceeds one request and the kept records
        // (under 74 KB); the pool had taken hundreds of megabytes here.
        EXPECT_LT(poolStats().bytesObtained, 32u * (65536 + kPoolHeaderSize)) << c.what;
        for (char* k : kept) GFREE(k);
        EXPECT_EQ(poolStats().blocksInUse, 0u) << c.what;
    }
}

// Joining free blocks must never join a block that is still in use: random
// requests, frees and growth of every size class, each live block filled
// with its own byte, checked against overlap, lost contents and blocks that
// are not zero when handed out.
TEST_F(PooledPool, JoinedBlocksNeverOverlapLiveOnesAndComeOutZero) {
    struct Live {
        char* data;
        std::uint32_t size;
        char fill;
    };
    std::vector<Live> live;
    std::uint32_t seed = 99;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    auto check = [&](const Live& b) {
        for (std::uint32_t i = 0; i < b.size; i += 97)
            if (b.data[i] != b.fill) return false;
        return b.data[b.size - 1] == b.fill;
    };
    for (int op = 0; op < 20000; ++op) {
        const std::uint32_t r = next() >> 8;
        const std::uint32_t sizes[] = {8 + r % 120, 128 + r % 4000, 1000 + r % 31000, 32001 + r % 40000};
        if (live.size() < 150 && r % 3 != 0) {
            const std::uint32_t size = sizes[(r >> 4) % 4];
            char* p = alloc(size);
            ASSERT_TRUE(allZero(p, size)) << op;
            live.push_back({p, size, static_cast<char>(1 + op % 250)});
            std::memset(p, live.back().fill, size);
        } else if (!live.empty()) {
            Live& b = live[r % live.size()];
            ASSERT_TRUE(check(b)) << op;
            if (r % 2) {
                const std::uint32_t size = b.size + sizes[(r >> 4) % 4];
                char* q = static_cast<char*>(GREALLOC(b.data, size));
                ASSERT_TRUE(allZero(q + b.size, size - b.size)) << op;
                std::memset(q + b.size, b.fill, size - b.size);
                b.data = q;
                b.size = size;
            } else {
                GFREE(b.data);
                b = live.back();
                live.pop_back();
            }
        }
    }
    std::vector<Live> byAddress = live;
    std::sort(byAddress.begin(), byAddress.end(),
              [](const Live& a, const Live& b) { return std::less<>()(a.data, b.data); });
    for (std::size_t i = 0; i < byAddress.size(); ++i) {
        EXPECT_TRUE(check(byAddress[i])) << i;
        if (i + 1 < byAddress.size()) {
            EXPECT_LE(byAddress[i].data + byAddress[i].size, byAddress[i + 1].data) << i;
        }
    }
    EXPECT_EQ(poolStats().blocksInUse, live.size());
}

// ---- Misuse -----------------------------------------------------------------

TEST_F(PooledPool, ZeroSizeRaisesTheAssertionAndStillGivesAUsableBlock) {
    char* p = alloc(0);
    EXPECT_TRUE(testHost().sawMessage("Assert fail(size)"));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(poolBlockIsAllocated(p));
    EXPECT_EQ(poolBlockSize(p), 8u);
}

TEST_F(PooledPool, FreeingNullOrAFreeBlockRaisesTheAssertionAndIsIgnored) {
    GFREE(nullptr);
    EXPECT_EQ(testHost().lastMessage().rfind(kFreeAssertion, 0), 0u);

    char* p = alloc(16);
    GFREE(p);
    testHost().clear();
    GFREE(p);  // a second free must not put the block on its list twice
    EXPECT_TRUE(testHost().sawMessage(kFreeAssertion));
    EXPECT_EQ(alloc(16), p);
    EXPECT_NE(alloc(16), p);

    char* q = alloc(48);
    GFREE(q);
    testHost().clear();
    char* r = static_cast<char*>(GREALLOC(q, 64));
    EXPECT_TRUE(testHost().sawMessage(kFreeAssertion));
    EXPECT_NE(r, q);
    EXPECT_TRUE(poolBlockIsAllocated(r));
    EXPECT_EQ(alloc(48), q);
}

// ---- Out of memory ----------------------------------------------------------

struct OutOfMemoryCase {
    PoolMode mode;
    std::uint32_t request;
    bool systemRefuses;  // false: the request cannot even be asked for
    const char* bytesHex;
};

class OutOfMemory : public PooledPool, public ::testing::WithParamInterface<OutOfMemoryCase> {};

TEST_P(OutOfMemory, ShowsTheErrorAndUnwindsKeepingEarlierBlocks) {
    const OutOfMemoryCase& c = GetParam();
    poolReset(c.mode);
    // An earlier block of another size class, so the failing request
    // cannot be served from what the pool already holds.
    char* before = alloc(40000);
    bool finished = false;
    int code = runAtRecoveryPoint([&] {
        if (c.systemRefuses) poolFailNextSystemRequest();
        alloc(c.request);
        finished = true;
    });
    EXPECT_NE(code, 0);
    EXPECT_FALSE(finished);
    ASSERT_FALSE(testHost().messages.empty());
    const test::RecordedMessage& shown = testHost().messages.back();
    EXPECT_EQ(shown.text, std::string("Out of memory (requesting ") + c.bytesHex +
                              " bytes), save your work");
    EXPECT_TRUE(shown.style & DVX_MB_SYSTEMMODAL);
    EXPECT_EQ(shown.style & DVX_MB_ICONMASK, DVX_MB_ICONHAND);
    EXPECT_TRUE(poolBlockIsAllocated(before));
    EXPECT_EQ(poolStats().blocksInUse, 1u);

    char* after = alloc(c.request < 0x10000 ? c.request : 8);  // the pool still works
    EXPECT_TRUE(poolBlockIsAllocated(after));
    GFREE(after);
    GFREE(before);
}

INSTANTIATE_TEST_SUITE_P(
    Pool, OutOfMemory,
    ::testing::Values(OutOfMemoryCase{PoolMode::pooled, 64, true, "7d10"},         // a chunk
                      OutOfMemoryCase{PoolMode::pooled, 40001, true, "9c58"},      // dedicated
                      OutOfMemoryCase{PoolMode::system, 10, true, "20"},           // one block
                      OutOfMemoryCase{PoolMode::pooled, 0xFFFFFFFFu, false, "100000010"}));

// ---- System mode ------------------------------------------------------------

TEST_F(SystemPool, EveryBlockIsItsOwnSystemRequestAndReallyFreed) {
    char* a = alloc(10);
    char* b = alloc(200);
    EXPECT_EQ(poolStats().chunksObtained, 2u);
    EXPECT_EQ(poolStats().bytesObtained, 16u + 200u + 2 * kPoolHeaderSize);
    EXPECT_EQ(poolStats().blocksInUse, 2u);
    std::memset(a, 0x7F, 10);
    char* c = static_cast<char*>(GREALLOC(a, 100));
    EXPECT_EQ(c[9], 0x7F);
    EXPECT_TRUE(allZero(c + 16, 84));
    EXPECT_EQ(GREALLOC(b, 200), b);
    GFREE(c);
    GFREE(b);
    EXPECT_EQ(poolStats().blocksInUse, 0u);

    GFREE(nullptr);
    EXPECT_TRUE(testHost().sawMessage(kFreeAssertion));
}

TEST(PoolModes, StartsInSystemModeOnlyInTheSanitizerBuild) {
#ifdef DRAVEX_SANITIZE
    EXPECT_EQ(poolDefaultMode(), PoolMode::system);
#else
    EXPECT_EQ(poolDefaultMode(), PoolMode::pooled);
#endif
    poolReset(PoolMode::pooled);
    EXPECT_EQ(poolMode(), PoolMode::pooled);
    poolReset(poolDefaultMode());
    EXPECT_EQ(poolMode(), poolDefaultMode());
}

}  // namespace
}  // namespace dvx
