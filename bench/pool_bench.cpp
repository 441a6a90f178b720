// Pool and list throughput.
//
// GALLOC/GFREE of 10^6 small records (a mix of record sizes below 128
// bytes) against malloc/free and calloc/free in the same run: all live at
// once and then freed (as when a large diagram is loaded and cleared), from
// a fresh pool and from a warm one, and as alloc/free pairs. Then DList
// appends of 10^6 values and List appends up to the 32,767-member limit.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "model/util/list.h"
#include "model/util/pool.h"

namespace {

constexpr int kRecords = 1000000;
// The six sizes average about 69 bytes, so one batch asks for roughly 69 MB in all.
constexpr std::uint32_t kRecordSizes[] = {24, 40, 56, 72, 104, 120};
constexpr int kSizeCount = sizeof kRecordSizes / sizeof kRecordSizes[0];

// Cycles through the sizes by index, so each allocator gets the same sequence: record 7 is 40
// bytes.
std::uint32_t recordSize(int i) { return kRecordSizes[i % kSizeCount]; }

// Slots must already hold kRecords entries. Records are released in the order they were allocated,
// not in reverse, and none is written to, so only the allocator's own work is timed.
template <typename Alloc, typename Free>
void batch(benchmark::State& state, std::vector<void*>& slots, Alloc alloc, Free release) {
    for (int i = 0; i < kRecords; ++i) slots[i] = alloc(recordSize(i));
    // Lets the pointers escape, so the compiler cannot remove the allocations together with their
    // frees.
    benchmark::DoNotOptimize(slots.data());
    for (int i = 0; i < kRecords; ++i) release(slots[i]);
    benchmark::ClobberMemory();
    // SetItemsProcessed replaces the total, so the running count is added back in: three
    // iterations give 3,000,000.
    state.SetItemsProcessed(state.items_processed() + kRecords);
}

// The pool is reset once, ahead of the loop, so only the first iteration starts from a fresh pool;
// later ones reuse it after a full round of frees.
void BM_PoolBatchWarm(benchmark::State& state) {
    dvx::poolReset(dvx::PoolMode::pooled);
    std::vector<void*> slots(kRecords);
    for (auto _ : state) batch(state, slots, GALLOC, GFREE);
    // The pool mode is global, so the default is put back for whatever runs next.
    dvx::poolReset(dvx::poolDefaultMode());
}

void BM_PoolBatchFresh(benchmark::State& state) {
    std::vector<void*> slots(kRecords);
    for (auto _ : state) {
        // The reset is kept out of the measured time. It comes when no record is live, as the
        // previous batch freed all of its own.
        state.PauseTiming();
        dvx::poolReset(dvx::PoolMode::pooled);
        state.ResumeTiming();
        batch(state, slots, GALLOC, GFREE);
    }
    dvx::poolReset(dvx::poolDefaultMode());
}

void BM_MallocBatch(benchmark::State& state) {
    std::vector<void*> slots(kRecords);
    for (auto _ : state)
        batch(state, slots, [](std::uint32_t n) { return std::malloc(n); }, std::free);
}

// calloc also has to hand out zeroed memory, so its gap to the malloc batch shows what that costs.
void BM_CallocBatch(benchmark::State& state) {
    std::vector<void*> slots(kRecords);
    for (auto _ : state)
        batch(state, slots, [](std::uint32_t n) { return std::calloc(1, n); }, std::free);
}

// One record is live at a time, so this times quick reuse, where the batches time a million live
// records.
void BM_PoolPairs(benchmark::State& state) {
    dvx::poolReset(dvx::PoolMode::pooled);
    for (auto _ : state) {
        for (int i = 0; i < kRecords; ++i) {
            void* p = GALLOC(recordSize(i));
            benchmark::DoNotOptimize(p);
            GFREE(p);
        }
        state.SetItemsProcessed(state.items_processed() + kRecords);
    }
    dvx::poolReset(dvx::poolDefaultMode());
}

void BM_MallocPairs(benchmark::State& state) {
    for (auto _ : state) {
        for (int i = 0; i < kRecords; ++i) {
            void* p = std::malloc(recordSize(i));
            benchmark::DoNotOptimize(p);
            std::free(p);
        }
        state.SetItemsProcessed(state.items_processed() + kRecords);
    }
}

void BM_DListAppend(benchmark::State& state) {
    dvx::poolReset(dvx::PoolMode::pooled);
    for (auto _ : state) {
        // Starts empty in each iteration, so the cost of growing the array is part of the figure.
        DList values{};
        for (int i = 0; i < kRecords; ++i) dvx::appendDList(&values, i * 0.5);
        benchmark::DoNotOptimize(values.items);
        dvx::freeDListItems(&values);
        state.SetItemsProcessed(state.items_processed() + kRecords);
    }
    dvx::poolReset(dvx::poolDefaultMode());
}

void BM_ListAppendToCapacity(benchmark::State& state) {
    dvx::poolReset(dvx::PoolMode::pooled);
    // Every member is the address of this one static, so no member needs allocating and the timing
    // covers the list alone.
    static int target;
    for (auto _ : state) {
        List list{};
        for (int i = 0; i < dvx::kListMaxMembers; ++i) _ADDLISTMEMBER(&list, &target);
        benchmark::DoNotOptimize(list.items);
        dvx::freeListItems(&list);
        state.SetItemsProcessed(state.items_processed() + dvx::kListMaxMembers);
    }
    dvx::poolReset(dvx::poolDefaultMode());
}

}  // namespace

BENCHMARK(BM_PoolBatchWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PoolBatchFresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MallocBatch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CallocBatch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PoolPairs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MallocPairs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DListAppend)->Unit(benchmark::kMillisecond);
// Reported in microseconds because it appends about a thirtieth as many entries as the others.
BENCHMARK(BM_ListAppendToCapacity)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
