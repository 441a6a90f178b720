// The memory pool behind GALLOC, GFREE and GREALLOC.
//
// Every block is a 16-byte header followed by its data; callers see the data
// address. The header holds the data size (a multiple of 8, so that doubles
// and pointers in the data are aligned) and a link that is all ones while
// the block is allocated and the free-list link while it is free:
//
//   | size (32 bits) | pad (32 bits) | next (64 bits) | data: size bytes |
//
// Pooled mode. Memory comes from the system in zero-filled chunks of 32000
// data bytes and is never given back while the program runs. Free blocks
// live on one of two kinds of list:
//   - 16 exact-size lists for data sizes 0, 8, ... 120 (a stack each), so
//     that the small records the model creates and frees all the time are a
//     constant-time pop and push once the pool is warm;
//   - one general list (unsorted) holding every free block of 128 bytes or
//     more, searched first fit.
// A request larger than a chunk that no free block fits gets a dedicated
// chunk of exactly its size.
// A block taken from the general list is split when the excess could hold a
// header and some data (more than header + 4 bytes): the remainder becomes a
// free block right behind the request's data. Otherwise the whole block is
// handed out and keeps its larger size. A freed block goes back to the list
// of its own size and its data is zeroed then, so every block handed out is
// zero. When a request finds nothing on the general list that fits, free
// blocks there that lie side by side in one chunk are joined first, and a
// request larger than a chunk is served from the list like any other when
// something fits: otherwise blocks of many sizes allocated and freed in turn
// (a picture read per file, each its own size) would leave pieces too small
// for the next request, and the pool would grow with every request.
//
// Growing a dedicated chunk that is still whole (a large array growing a
// little at a time, such as a DList adding 128 values) resizes that chunk
// in place with the system's realloc instead of taking a new chunk and
// freeing the old one: otherwise every step would leave the whole old array
// behind in the general list, too small for the next step and never given
// back, and the pool would hold the sum of all sizes the array ever had.
//
// The 32000-byte chunks are cut one after the other from large regions
// mapped from the system (zero-filled, as every chunk must be) and marked
// for the kernel's huge pages: a diagram of a million blocks spreads its
// records over half a gigabyte, and with small pages a walk over them
// spent much of its time on page-table misses. The regions, like the
// chunks, are given back only by poolReset.
//
// System mode. Each block is its own calloc (same header, marker and checks)
// and GFREE really frees it, so that AddressSanitizer and LeakSanitizer see
// every block. The sanitizer build starts in this mode.
//
// When the system cannot supply memory, the error "Out of memory (requesting
// %lx bytes), save your work" is shown and the current operation is
// abandoned through the recovery point; nothing allocated before is released.
#include "model/util/pool.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "model/util/messages.h"
#include "model/util/recovery.h"

namespace dvx {

namespace {

struct BlockHeader {
    std::uint32_t size;
    // Pooled mode: for a block that is a whole dedicated chunk, its position
    // in the chunk table + 1 (so GREALLOC can resize it in place); else 0.
    std::uint32_t pad;
    BlockHeader* next;  // all ones while allocated
};
static_assert(sizeof(BlockHeader) == kPoolHeaderSize);

constexpr std::uint32_t kChunkSize = 32000;
constexpr std::uint32_t kGranule = 8;
constexpr std::uint32_t kSmallLimit = 128;
constexpr int kSmallListCount = kSmallLimit / kGranule;
// A block is split only when the remainder can hold a header and data.
constexpr std::uint32_t kSplitSlack = kPoolHeaderSize + 4;
constexpr std::uint64_t kLargestDataSize = 0xFFFFFFF8u;

BlockHeader* allocatedMark() { return reinterpret_cast<BlockHeader*>(~std::uintptr_t{0}); }

#ifdef DRAVEX_SANITIZE
constexpr PoolMode kDefaultMode = PoolMode::system;
#else
constexpr PoolMode kDefaultMode = PoolMode::pooled;
#endif

// A mapped region the standard chunks are cut from.
struct ChunkRegion {
    void* mapping;          // as mapped (for munmap)
    std::size_t mappedBytes;
    char* start;            // the first chunk, at a huge-page boundary
    char* end;
};

struct PoolState {
    PoolMode mode = kDefaultMode;
    BlockHeader* smallFree[kSmallListCount] = {};
    BlockHeader* generalFree = nullptr;
    // Every chunk obtained in pooled mode. Made on first use and never
    // destroyed, so that static destructors of other modules may still
    // allocate and free at program end.
    std::vector<void*>* chunks = nullptr;
    // The regions (made and never destroyed like `chunks`) and the free
    // part of the last one.
    std::vector<ChunkRegion>* regions = nullptr;
    char* regionCursor = nullptr;
    char* regionEnd = nullptr;
    PoolStats stats;
    bool failNextSystemRequest = false;
    int allocationsUntilFailure = 0;   // 0: none is made to fail
    // Blocks put on a free list since the free blocks were last joined, and
    // how many must be before they are joined again: half the free blocks
    // left the last time, so that a pool holding many free pieces that
    // cannot be joined walks them only as often as that many come back.
    std::size_t freedSinceCoalesce = 0;
    std::size_t coalesceAfter = 1;
};

// Constant-initialised, so it is ready before any static constructor of
// another module allocates, and reaching it costs no guard check.
constinit PoolState gPool;

inline PoolState& pool() { return gPool; }

std::vector<void*>& chunkTable() {
    PoolState& s = pool();
    if (!s.chunks) s.chunks = new std::vector<void*>;
    return *s.chunks;
}

std::vector<ChunkRegion>& regionTable() {
    PoolState& s = pool();
    if (!s.regions) s.regions = new std::vector<ChunkRegion>;
    return *s.regions;
}

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kRegionBytes = 16 * kHugePage;
constexpr std::size_t kStandardChunkBytes = std::size_t{kPoolHeaderSize} + kChunkSize;

// A zero-filled standard chunk cut from the current region (a new region
// when it is used up); null when the system has no region to give.
void* standardChunkFromRegion() {
    PoolState& s = pool();
    if (!s.regionCursor || s.regionEnd - s.regionCursor < static_cast<std::ptrdiff_t>(kStandardChunkBytes)) {
        const std::size_t mapped = kRegionBytes + kHugePage;
        void* mapping = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (mapping == MAP_FAILED) return nullptr;
        const auto address = reinterpret_cast<std::uintptr_t>(mapping);
        char* start = reinterpret_cast<char*>((address + kHugePage - 1) & ~(kHugePage - 1));
        madvise(start, kRegionBytes, MADV_HUGEPAGE);   // only a hint: without it, small pages
        regionTable().push_back({mapping, mapped, start, start + kRegionBytes});
        s.regionCursor = start;
        s.regionEnd = start + kRegionBytes;
    }
    void* chunk = s.regionCursor;
    s.regionCursor += kStandardChunkBytes;
    return chunk;
}

bool inRegion(const void* p) {
    if (!pool().regions) return false;
    for (const ChunkRegion& r : *pool().regions)
        if (p >= static_cast<const void*>(r.start) && p < static_cast<const void*>(r.end)) return true;
    return false;
}

BlockHeader* headerOf(const void* data) {
    return reinterpret_cast<BlockHeader*>(static_cast<char*>(const_cast<void*>(data)) -
                                          kPoolHeaderSize);
}

char* dataOf(BlockHeader* block) { return reinterpret_cast<char*>(block) + kPoolHeaderSize; }

BlockHeader*& smallListFor(std::uint32_t size) { return pool().smallFree[size / kGranule]; }

void pushFree(BlockHeader* block) {
    ++pool().freedSinceCoalesce;
    BlockHeader*& head = block->size < kSmallLimit ? smallListFor(block->size) : pool().generalFree;
    block->next = head;
    head = block;
}

// Asks the system for a zero-filled block of `dataSize` data bytes.
// `standardChunk`: a 32000-byte chunk of pooled mode, cut from a region.
BlockHeader* obtainFromSystem(std::uint32_t dataSize, bool standardChunk = false) {
    PoolState& s = pool();
    std::size_t bytes = std::size_t{kPoolHeaderSize} + dataSize;
    void* memory = nullptr;
    if (s.failNextSystemRequest)
        s.failNextSystemRequest = false;
    else if (standardChunk)
        memory = standardChunkFromRegion();
    else
        memory = std::calloc(1, bytes);
    if (!memory) poolOutOfMemory(bytes);
    ++s.stats.chunksObtained;
    s.stats.bytesObtained += bytes;
    auto* block = static_cast<BlockHeader*>(memory);
    block->size = dataSize;
    block->next = nullptr;
    return block;
}

BlockHeader* obtainChunk(std::uint32_t dataSize) {
    BlockHeader* chunk = obtainFromSystem(dataSize, dataSize == kChunkSize);
    std::vector<void*>& table = chunkTable();
    table.push_back(chunk);
    if (dataSize > kChunkSize) chunk->pad = static_cast<std::uint32_t>(table.size());
    return chunk;
}

// Grows a block that is a whole dedicated chunk to `size` data bytes.
BlockHeader* growDedicated(BlockHeader* block, std::uint32_t size) {
    PoolState& s = pool();
    std::uint32_t oldSize = block->size;
    void* memory = nullptr;
    if (s.failNextSystemRequest)
        s.failNextSystemRequest = false;
    else
        memory = std::realloc(block, std::size_t{kPoolHeaderSize} + size);
    if (!memory) poolOutOfMemory(std::uint64_t{kPoolHeaderSize} + size);  // block stays as it was
    s.stats.bytesObtained += size - oldSize;
    auto* grown = static_cast<BlockHeader*>(memory);
    std::memset(dataOf(grown) + oldSize, 0, size - oldSize);
    grown->size = size;
    chunkTable()[grown->pad - 1] = grown;
    return grown;
}

// The first link of the general list whose block holds `size` bytes, or the
// list's final null link when none does.
BlockHeader** firstFit(std::uint32_t size) {
    BlockHeader** link = &pool().generalFree;
    while (*link && (*link)->size < size) link = &(*link)->next;
    return link;
}

// Joins free blocks that lie side by side in one chunk, so that a chunk
// whose blocks have all come back is one block again. The small pieces
// that splitting leaves on the exact-size lists take part: left there, each
// would cut its chunk in two for good. Blocks that join nothing keep their
// list and place; joined ones go to the head of the list of their size.
// Done only when a request finds nothing that fits, and only when enough
// blocks have come back since the last time (see PoolState).
void coalesceFreeBlocks() {
    PoolState& s = pool();
    if (s.freedSinceCoalesce < s.coalesceAfter) return;
    s.freedSinceCoalesce = 0;
    struct Entry {
        BlockHeader* block;
        int list;           // -1 the general list, else the exact-size list
        std::size_t place;  // position in that list
        bool joined;
    };
    std::vector<Entry> entries;
    std::size_t place = 0;
    for (BlockHeader* b = s.generalFree; b; b = b->next) entries.push_back({b, -1, place++, false});
    for (int k = 0; k < kSmallListCount; ++k) {
        place = 0;
        for (BlockHeader* b = s.smallFree[k]; b; b = b->next) entries.push_back({b, k, place++, false});
    }
    s.coalesceAfter = std::max<std::size_t>(1, entries.size() / 2);
    if (entries.size() < 2) return;
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return std::less<>()(a.block, b.block); });
    std::vector<void*> starts = chunkTable();
    std::sort(starts.begin(), starts.end(), std::less<>());
    auto isChunkStart = [&](const BlockHeader* b) {
        return std::binary_search(starts.begin(), starts.end(), static_cast<const void*>(b), std::less<>());
    };
    std::vector<Entry> kept;
    bool anyJoined = false;
    for (const Entry& e : entries) {
        if (!kept.empty()) {
            Entry& last = kept.back();
            if (dataOf(last.block) + last.block->size == reinterpret_cast<char*>(e.block) && !isChunkStart(e.block) &&
                std::uint64_t{last.block->size} + kPoolHeaderSize + e.block->size <= kLargestDataSize) {
                // The inner header becomes data, which must read as zero.
                last.block->size += kPoolHeaderSize + e.block->size;
                last.block->pad = 0;
                std::memset(static_cast<void*>(e.block), 0, kPoolHeaderSize);
                last.joined = anyJoined = true;
                continue;
            }
        }
        kept.push_back(e);
    }
    s.coalesceAfter = std::max<std::size_t>(1, kept.size() / 2);
    if (!anyJoined) return;
    std::stable_sort(kept.begin(), kept.end(), [](const Entry& a, const Entry& b) {
        return a.joined != b.joined ? a.joined : a.list != b.list ? a.list < b.list : a.place < b.place;
    });
    s.generalFree = nullptr;
    for (BlockHeader*& head : s.smallFree) head = nullptr;
    // Relinked from the back, so each list reads in the order sorted above.
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
        BlockHeader* b = it->block;
        const int list = it->joined ? (b->size < kSmallLimit ? static_cast<int>(b->size / kGranule) : -1) : it->list;
        BlockHeader*& head = list < 0 ? s.generalFree : s.smallFree[list];
        b->next = head;
        head = b;
    }
}

// Takes a block of at least `size` bytes from the pool's lists (pooled mode).
BlockHeader* takePooled(std::uint32_t size) {
    if (size < kSmallLimit) {
        BlockHeader*& head = smallListFor(size);
        if (head) {
            BlockHeader* block = head;
            head = block->next;
            return block;
        }
    }
    // First fit, over the free blocks joined again when nothing fits as they
    // stand (blocks of many sizes coming and going would otherwise leave
    // ever smaller pieces behind, and the pool would grow with every one).
    BlockHeader** link = firstFit(size);
    if (!*link) {
        coalesceFreeBlocks();
        link = firstFit(size);
    }
    // A larger request than a chunk that nothing fits gets a chunk of its
    // own; any other joins the list's end as a new chunk.
    if (!*link && size > kChunkSize) return obtainChunk(size);
    if (!*link) *link = obtainChunk(kChunkSize);

    BlockHeader* block = *link;
    *link = block->next;
    if (block->size - size > kSplitSlack) {
        auto* rest = reinterpret_cast<BlockHeader*>(dataOf(block) + size);
        rest->size = block->size - size - kPoolHeaderSize;
        rest->pad = 0;
        block->pad = 0;  // no longer a whole chunk
        if (rest->size < kSmallLimit) {
            // Too small for the general list's purpose; its exact-size list
            // reuses it (and keeps the general list free of dead fragments
            // that every first-fit search would have to walk past).
            pushFree(rest);
        } else {
            rest->next = *link;
            *link = rest;
        }
        block->size = size;
    }
    return block;
}

// A whole chunk of at least `size` bytes, for a block that grows beyond a
// chunk: the free whole chunk that fits best, else a new one. Growing it
// further then resizes it in place (a part of a shared chunk would be
// copied at every step, which for an array growing a little at a time
// costs the square of its size).
BlockHeader* takeWholeChunk(std::uint32_t size) {
    BlockHeader** best = nullptr;
    for (BlockHeader** link = &pool().generalFree; *link; link = &(*link)->next)
        if ((*link)->pad != 0 && (*link)->size >= size && (!best || (*link)->size < (*best)->size)) best = link;
    if (!best) return obtainChunk(size);
    BlockHeader* block = *best;
    *best = block->next;
    return block;
}

// Data size for a request: a multiple of 8, at least 8. A size that the
// 32-bit header cannot hold is out of memory.
std::uint32_t blockSizeFor(std::uint32_t request) {
    std::uint64_t size = (std::uint64_t{request} + kGranule - 1) / kGranule * kGranule;
    if (size == 0) size = kGranule;
    if (size > kLargestDataSize) poolOutOfMemory(kPoolHeaderSize + size);
    return static_cast<std::uint32_t>(size);
}

// Zeroes a block's data. Small blocks are the common case (a record freed
// and soon allocated again): two overlapping fixed-size stores cover any
// multiple of 8 below 128 without a call.
inline void zeroData(char* data, std::uint32_t size) {
    if (size >= kSmallLimit) {
        std::memset(data, 0, size);
    } else if (size >= 64) {
        std::memset(data, 0, 64);
        std::memset(data + size - 64, 0, 64);
    } else if (size >= 32) {
        std::memset(data, 0, 32);
        std::memset(data + size - 32, 0, 32);
    } else if (size >= 16) {
        std::memset(data, 0, 16);
        std::memset(data + size - 16, 0, 16);
    } else if (size >= 8) {
        std::memset(data, 0, 8);
    }
}

bool isAllocatedBlock(const void* p) { return p && headerOf(p)->next == allocatedMark(); }

}  // namespace

PoolMode poolDefaultMode() { return kDefaultMode; }

PoolMode poolMode() { return pool().mode; }

PoolStats poolStats() { return pool().stats; }

std::uint32_t poolBlockSize(const void* p) { return p ? headerOf(p)->size : 0; }

bool poolBlockIsAllocated(const void* p) { return isAllocatedBlock(p); }

void poolFailNextSystemRequest() { pool().failNextSystemRequest = true; }

void poolFailAllocationAfter(int count) { pool().allocationsUntilFailure = count > 0 ? count : 0; }

void poolReset(PoolMode mode) {
    PoolState& s = pool();
    for (void* chunk : chunkTable())
        if (!inRegion(chunk)) std::free(chunk);
    chunkTable().clear();
    for (const ChunkRegion& r : regionTable()) munmap(r.mapping, r.mappedBytes);
    regionTable().clear();
    s.regionCursor = s.regionEnd = nullptr;
    for (BlockHeader*& head : s.smallFree) head = nullptr;
    s.generalFree = nullptr;
    s.stats = PoolStats{};
    s.failNextSystemRequest = false;
    s.allocationsUntilFailure = 0;
    s.freedSinceCoalesce = 0;
    s.coalesceAfter = 1;
    s.mode = mode;
}

void poolOutOfMemory(std::uint64_t bytes) {
    errorMessage("Out of memory (requesting %lx bytes), save your work",
                 static_cast<unsigned long>(bytes));
    unwindToRecoveryPoint();
}

}  // namespace dvx

using dvx::BlockHeader;

extern "C" void* GALLOC(std::uint32_t size) {
    // After an ignored assertion the caller still gets a usable block.
    DVX_ASSERT_TEXT(size, "size");
    std::uint32_t blockSize = dvx::blockSizeFor(size);
    dvx::PoolState& s = dvx::pool();
    if (s.allocationsUntilFailure > 0 && --s.allocationsUntilFailure == 0)
        dvx::poolOutOfMemory(blockSize + dvx::kPoolHeaderSize);
    BlockHeader* block = s.mode == dvx::PoolMode::system ? dvx::obtainFromSystem(blockSize)
                                                         : dvx::takePooled(blockSize);
    block->next = dvx::allocatedMark();
    ++s.stats.blocksInUse;
    return dvx::dataOf(block);
}

extern "C" void GFREE(void* p) {
    bool allocated = dvx::isAllocatedBlock(p);
    DVX_ASSERT_TEXT(allocated, "freeP && (long)q->next == 0xFFFFFFFFL");
    if (!allocated) return;  // never put a foreign or free block on a list

    dvx::PoolState& s = dvx::pool();
    BlockHeader* block = dvx::headerOf(p);
    if (s.stats.blocksInUse > 0) --s.stats.blocksInUse;
    if (s.mode == dvx::PoolMode::system) {
        block->next = nullptr;
        std::free(block);
        return;
    }
    dvx::zeroData(static_cast<char*>(p), block->size);
    dvx::pushFree(block);
}

extern "C" void* GREALLOC(void* p, std::uint32_t size) {
    if (!p) return GALLOC(size);
    bool allocated = dvx::isAllocatedBlock(p);
    DVX_ASSERT_TEXT(allocated, "freeP && (long)q->next == 0xFFFFFFFFL");
    // A block that is not allocated cannot be trusted for its size or data:
    // the caller gets a fresh block and the bad one is left alone.
    if (!allocated) return GALLOC(size);

    BlockHeader* block = dvx::headerOf(p);
    std::uint32_t oldSize = block->size;
    if (oldSize >= size) return p;
    if (dvx::pool().mode == dvx::PoolMode::pooled && block->pad != 0)
        return dvx::dataOf(dvx::growDedicated(block, dvx::blockSizeFor(size)));
    void* grown = nullptr;
    if (dvx::pool().mode == dvx::PoolMode::pooled && size > dvx::kChunkSize) {
        BlockHeader* whole = dvx::takeWholeChunk(dvx::blockSizeFor(size));
        whole->next = dvx::allocatedMark();
        ++dvx::pool().stats.blocksInUse;
        grown = dvx::dataOf(whole);
    } else {
        grown = GALLOC(size);
    }
    std::memcpy(grown, p, oldSize);
    GFREE(p);
    return grown;
}
