// The continuous delay line: ring buffer, re-laying for a new delay, run
// start and snapshots.
#include "blocks/time_delay.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/integrator_blocks.h"
#include "engine/read_input.h"
#include "engine/run_state.h"
#include "model/catalogue/block_behavior.h"
#include "model/catalogue/block_params.h"
#include "model/catalogue/block_type.h"
#include "model/catalogue/catalogue.h"

namespace dvx {

namespace {

constexpr double kShiftTolerance = 0.9999;   // of an interval between shifts
// So far in the past that the first evaluation of a run shifts at once, whatever the start time.
constexpr double kNeverShifted = -1e50;

void createRecord(Node* block) { block->ext = GALLOC(sizeof(TimeDelayRecord)); }

void releaseRecord(Node* block) {
    if (auto* rec = static_cast<TimeDelayRecord*>(block->ext)) {
        // Both buffers go before the record, which holds the only pointers to them.
        if (rec->samples) GFREE(rec->samples);
        if (rec->savedSamples) GFREE(rec->savedSamples);
        GFREE(rec);
    }
    block->ext = nullptr;
}

std::uint32_t bytesFor(int count) { return static_cast<std::uint32_t>(count) * sizeof(double); }

// Makes room for `count` doubles, keeping the stored ones.
void reserve(double*& buffer, std::uint16_t& capacity, int count) {
    // Capacity never falls, so a line that shrinks and grows again reuses its memory.
    if (capacity >= count) return;
    buffer = static_cast<double*>(buffer ? GREALLOC(buffer, bytesFor(count)) : GALLOC(bytesFor(count)));
    capacity = static_cast<std::uint16_t>(count);
}

// Drops the oldest samples so that the n newest stay in ring order; the caller sets the new length
// afterwards, since the old one is needed here. With head == n - 1 the newest n already lie in
// 0..head and nothing moves.
void shrink(TimeDelayRecord& rec, int n) {
    DelayLineState& line = rec.line;
    double* s = rec.samples;
    const int length = line.length;
    const int head = line.head;
    if (n == 0) {
        line.head = 0;
    } else if (head < n - 1) {
        // Keep 0..head and the newest samples after head.
        std::memmove(s + head + 1, s + head + 1 + (length - n), bytesFor(n - head - 1));
    } else if (head > n - 1) {
        // The newest n samples end at head: with length 6, head 4 and n 3, slots 2..4 move to 0..2
        // and head becomes 2.
        std::memmove(s, s + head - n + 1, bytesFor(n));
        line.head = static_cast<std::uint16_t>(n - 1);
    }
}

void grow(TimeDelayRecord& rec, int n, int nMax, double fill) {
    DelayLineState& line = rec.line;
    const int length = line.length;
    // Doubles the room to spare reallocations while a delay creeps up: length 100, n 120 and nMax
    // 1000 allocate 200. As n is at most nMax, the result always holds n.
    if (rec.capacity < n) reserve(rec.samples, rec.capacity, std::min(std::max(2 * length, n), nMax));
    double* s = rec.samples;
    const int added = n - length;
    // An empty line starts writing at 0: its head is the slot before it.
    const int head = length == 0 ? -1 : line.head;
    const int oldest = length - head - 1;   // samples after head
    // Opens a gap after head, before the fill overwrites those slots. Length 3, head 0, n 5: [a b
    // c] becomes [a f f b c] with head 2, so b, the oldest, is still read next and the fill values
    // count as newest.
    std::memmove(s + head + 1 + added, s + head + 1, bytesFor(oldest));
    std::fill(s + head + 1, s + head + 1 + added, fill);
    line.head = static_cast<std::uint16_t>(head + added);
}

}  // namespace

TimeDelayRecord* timeDelayRecord(Node* block) {
    if (!block || block->kind != kKindTimeDelay) return nullptr;
    if (!block->ext) createRecord(block);
    return static_cast<TimeDelayRecord*>(block->ext);
}

int delayBufferLimit(double setValue) {
    const double t = std::trunc(setValue);
    // Written negated so that a NaN also gives the maximum. The test follows the truncation, so
    // -0.5 counts as zero and gives 2, while -3 gives 8191.
    if (!(t >= 0.0) || t > kMaxDelayBuffer) return kMaxDelayBuffer;
    return std::max(static_cast<int>(t), kMinDelayBuffer);
}

void timeDelayRunStart(Node* block) {
    TimeDelayRecord* rec = timeDelayRecord(block);
    double* working = workingParams(block);
    const double* set = setParams(block);
    if (!rec || !working || !set) return;
    working[1] = delayBufferLimit(set[1]);
    rec->line.head = 0;
    // Only the layout is emptied; the sample buffer stays allocated, and the first evaluation with
    // a delay above 0 lays the line out anew.
    rec->line.length = 0;
    rec->line.currentDelay = 0.0;
    rec->line.lastShift = kNeverShifted;
    working[0] = set[0];
    block->out.type = kSigDouble;
    block->out.v.d = working[0];
}

void relayTimeDelay(Node* block, double delay, double h, double hOut, double fill) {
    TimeDelayRecord* rec = timeDelayRecord(block);
    const double* working = workingParams(block);
    if (!rec || !working || !(h > 0.0) || !(hOut > 0.0)) return;
    if (!(delay > 0.0)) delay = 0.0;
    const int nMax = delayBufferLimit(working[1]);
    const double stepsInDelay = std::floor(delay / hOut + 0.4999);
    // Capped because converting a double beyond the unsigned range is undefined.
    const auto whole = stepsInDelay < 4.0e9 ? static_cast<unsigned>(stepsInDelay) : 4000000000u;
    // Smallest whole number of steps per sample that keeps the line within nMax. Delay 1.0, step
    // 0.01, nMax 64: 100 steps give c = 100 / 64 + 1 = 2, then 50 samples 0.02 apart.
    const unsigned c = whole / static_cast<unsigned>(nMax) + 1u;
    // Adding 0.49 before truncation rounds to the nearest count, with an exact half going down:
    // half an interval gives 0.99, hence no samples.
    const double samples = delay / (c * h) + 0.49;
    const int n = samples >= nMax ? nMax : static_cast<int>(samples);
    DelayLineState& line = rec->line;
    if (n == line.length) return;
    if (n < line.length)
        shrink(*rec, n);
    else
        grow(*rec, n, nMax, fill);
    line.interval = c * h;
    // Set only now, because shrink and grow work from the old length.
    line.length = static_cast<std::uint16_t>(n);
    line.currentDelay = delay;
}

void evaluateTimeDelay(Node* block) {
    auto* rec = static_cast<TimeDelayRecord*>(block->ext);
    if (!rec) return;
    const RunState& run = runState();
    // A negative delay counts as 0, and so does a NaN: it would make the
    // sample count of the layout meaningless.
    const double requested = readInput(block, 1);
    const double delay = requested > 0.0 ? requested : 0.0;
    const double x = readInput(block, 2);
    // After a run start the laid-out delay is 0, so a requested delay of 0 keeps the empty line
    // and passes the signal through.
    if (delay != rec->line.currentDelay) {
        const double fill = run.firstPassPending ? block->params[0] : x;
        const double h = userTimeStep();
        relayTimeDelay(block, delay, h, h, fill);
    }
    DelayLineState& line = rec->line;
    if (line.length == 0) {
        setOutput(block, x);
        return;
    }
    const double t = run.simTime;
    // Repeated evaluations within one interval leave both line and output alone. The tolerance
    // keeps rounding in the simulation time from postponing a due shift by a whole step.
    if (t < line.lastShift + kShiftTolerance * line.interval) return;
    // The slot after head, wrapping at the end, holds the oldest sample. It must be read before x
    // replaces it; x then comes out length shifts later.
    int i = line.head + 1;
    if (i >= line.length) i = 0;
    setOutput(block, rec->samples[i]);
    rec->samples[i] = x;
    line.head = static_cast<std::uint16_t>(i);
    line.lastShift = t;
}

void saveTimeDelayMemory(Node* block) {
    auto* rec = static_cast<TimeDelayRecord*>(block->ext);
    if (!rec) return;
    // Copied before the empty-line exit, so that restoring can also bring back a line without
    // samples.
    rec->saved = rec->line;
    if (rec->line.length == 0) return;
    reserve(rec->savedSamples, rec->savedCapacity, rec->capacity);
    std::memcpy(rec->savedSamples, rec->samples, bytesFor(rec->line.length));
}

void restoreTimeDelayMemory(Node* block) {
    auto* rec = static_cast<TimeDelayRecord*>(block->ext);
    if (!rec) return;
    // The layout comes first: the length used below is then the saved one, matching what the save
    // copied.
    rec->line = rec->saved;
    if (rec->line.length == 0) return;
    // The line may have grown since the save; the saved samples fit in it.
    reserve(rec->samples, rec->capacity, rec->line.length);
    std::memcpy(rec->samples, rec->savedSamples, bytesFor(rec->line.length));
}

namespace {

bool delayCaption(const Node*, std::string& out) {
    out = "e-sTd";
    return true;
}

// Input 1 the delay time, input 2 the signal; the two are fixed.
std::uint8_t delayInputLabel(int port) { return port == 1 ? 't' : 'x'; }

// Needs its own release routine because the record owns two further buffers.
constexpr BlockBehavior kTimeDelay{
    .evaluate = evaluateTimeDelay,
    .run = {.runStart = timeDelayRunStart},
    .extension = {.create = createRecord, .release = releaseRecord, .caption = delayCaption},
    .connectors = {.ownConnectorRules = true, .inputLimit = 0, .inputMinimum = -1, .inputLabel = delayInputLabel},
    .face = {FaceSize::label, "timeDelay"}, .dialog = BlockDialog::changeParameters,
    .file = kCommonRecordOnly,
};

}  // namespace

void registerTimeDelayRoutines() { registerBlockBehavior("timeDelay", kTimeDelay); }

}  // namespace dvx
