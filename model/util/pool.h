// The memory pool: GALLOC, GFREE, GREALLOC (declared in dravex.h).
//
// All model memory comes zero-filled from here. Blocks carry a header (data
// size, and an all-ones marker while allocated) before the data. Small sizes
// are recycled through exact-size free lists; everything else is first-fit
// from a general free list fed by 32000-byte chunks, whose neighbouring free
// blocks are joined again before the pool grows. Memory is never given back
// to the system while the program runs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dravex.h"

namespace dvx {

// Where blocks come from. `pooled` is the allocator described above.
// `system` gives every block its own calloc'ed memory (same header, same
// assertions) and really frees it, so that AddressSanitizer and
// LeakSanitizer see each block; the sanitizer build starts in this mode.
enum class PoolMode { pooled, system };

struct PoolStats {
    std::size_t chunksObtained = 0;   // chunks asked of the system
    std::size_t bytesObtained = 0;    // bytes asked of the system, headers included
    std::size_t blocksInUse = 0;      // GALLOC'ed and not yet freed
};

// Data size of an allocated block (the header's `size` field).
std::uint32_t poolBlockSize(const void* p);

// True when `p` is the data address of a block that is currently allocated.
bool poolBlockIsAllocated(const void* p);

PoolStats poolStats();

PoolMode poolMode();

// The mode the pool starts in: `system` in the sanitizer build (where
// DRAVEX_SANITIZE is defined), else `pooled`.
PoolMode poolDefaultMode();

// Releases every chunk and forgets every free list, then switches to `mode`.
// Only for tests and program end: every pointer handed out becomes invalid.
// (Blocks of `system` mode are not chunks: those still allocated stay with
// their owners, who free them with GFREE as usual.)
void poolReset(PoolMode mode);

// Test hook: makes the next request to the system fail, as if it could not
// supply a chunk (the out-of-memory path).
void poolFailNextSystemRequest();
// Test hook: the `count`-th GALLOC from now (1: the next) takes the
// out-of-memory path, in either mode; 0 cancels.
void poolFailAllocationAfter(int count);

// The out-of-memory path: the system-modal error "Out of memory (requesting
// %lx bytes), save your work" with `bytes` (the bytes asked of the system,
// header included), then the current operation is abandoned through the
// recovery point. For callers whose request cannot even be expressed as a
// 32-bit block size (a DList beyond 4 GB).
[[noreturn]] void poolOutOfMemory(std::uint64_t bytes);

// Bytes of header in front of every block's data.
constexpr std::uint32_t kPoolHeaderSize = 16;

}  // namespace dvx
