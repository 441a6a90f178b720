/*
 * Moves the raw parameter bytes of a library block to text and back, guided by the library's
 * layout string. Writing walks the string and the bytes side by side, turning each element into
 * one record. Reading takes one record per call and carries its place between calls in the load
 * state's parameter cursor, so records must arrive in layout order. The load state's cursor,
 * bounds, layout and snapshot have to be set before the first record is read. Each record is
 * compared with the library's own layout before any byte is stored.
 */
#include "files/dll_block_records.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>

#include "files/block_record_families.h"
#include "files/block_type_records.h"
#include "files/diagram_file_hooks.h"
#include "files/file_sink.h"
#include "files/load_state.h"

namespace dvx {
namespace {

constexpr std::size_t kPointerTextCapacity = 64;
constexpr std::size_t kTextValueCapacity = 8;
constexpr int kMaxValues = 12;
// Large enough for any element count accepted here, yet small enough that index arithmetic such as
// 8 * i stays within an int.
constexpr int kMaxCount = 1 << 20;

// Every letter accepted here needs a size in dllElementBytes and a case in both the writer and the
// reader.
bool isLayoutLetter(int c) { return c == 'F' || c == 'f' || c == 'I' || c == 'i' || c == 'c' || c == 's'; }

// Copies the bytes instead of casting the pointer, because elements are packed without padding: in
// the layout i,F the double starts at offset 2, where a direct read could be misaligned.
template <typename T>
T loadAt(const unsigned char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename T>
void storeAt(unsigned char* p, T v) {
    std::memcpy(p, &v, sizeof v);
}

// A character array that is completely filled has no NUL, so the capacity has to end the scan.
std::string boundedText(const char* p, std::size_t capacity) {
    std::size_t n = 0;
    while (n < capacity && p[n]) ++n;
    return std::string(p, n);
}

void writeElement(FileSink& out, const DllLayoutElement& e, const unsigned char* p) {
    out.text("DL").ch(e.letter).ch('[').integer(e.count).text("]=");
    switch (e.letter) {
    case 'F':
        for (int i = 0; i < e.count; ++i) out.text(formatReal(loadAt<double>(p + 8 * i), 17)).newline();
        break;
    case 'f':
        for (int i = 0; i < e.count; ++i) out.text(formatReal(loadAt<float>(p + 4 * i), 9)).newline();
        break;
    case 'I':
        for (int i = 0; i < e.count; ++i) out.integer(loadAt<std::int32_t>(p + 4 * i)).newline();
        break;
    case 'i':
        for (int i = 0; i < e.count; ++i) out.integer(loadAt<std::int16_t>(p + 2 * i)).newline();
        break;
    case 'c':
        out.quoted(boundedText(reinterpret_cast<const char*>(p), static_cast<std::size_t>(e.count)),
                   static_cast<std::size_t>(e.count))
            .newline();
        break;
    case 's': {
        // The parameter block holds an address here, not the text. A null address still yields an
        // empty quoted text, which keeps the record in its place in the sequence.
        const char* buffer = loadAt<const char*>(p);
        out.quoted(buffer ? boundedText(buffer, kPointerTextCapacity) : std::string(), kPointerTextCapacity)
            .newline();
        break;
    }
    default:
        break;
    }
}

// The element of the library's layout that starts at `at`, if one does.
bool layoutElementAt(const LoadState& s, const unsigned char* at, DllLayoutElement& found) {
    const std::size_t offset = static_cast<std::size_t>(at - s.paramStart);
    std::size_t pos = 0;
    std::size_t elementOffset = 0;
    // Adds up element sizes until the wanted offset is met or passed. For i,F,c[4] the elements
    // start at 0, 2 and 10, so offset 10 finds the c element, while offset 5 falls inside the F
    // and gives false.
    while (nextDllLayoutElement(s.paramLayout.c_str(), pos, found)) {
        if (elementOffset == offset) return true;
        elementOffset += dllElementBytes(found);
        if (elementOffset > offset) return false;
    }
    return false;
}

// A record is stored only where the library's own layout has the same
// element: a record of another shape (another version of the library, a
// damaged file) would put numbers where the library keeps something else.
bool matchesLibraryLayout(const LoadState& s, const unsigned char* at, const DllLayoutElement& e) {
    DllLayoutElement expected;
    // Equal size would not be enough: F[1] and I[2] both take eight bytes but mean different
    // things.
    return layoutElementAt(s, at, expected) && expected.letter == e.letter && expected.count == e.count;
}

// The text buffer of an "s" element at `at`: the address the library put
// there when the block was bound, and only where its layout places an "s"
// element. Null otherwise (the text is then not stored).
char* libraryTextBuffer(const LoadState& s, const unsigned char* at) {
    const std::size_t offset = static_cast<std::size_t>(at - s.paramStart);
    DllLayoutElement e;
    // The snapshot must hold the whole pointer at this offset before it is loaded.
    if (!layoutElementAt(s, at, e) || e.letter != 's' || offset + sizeof(char*) > s.paramSnapshot.size())
        return nullptr;
    return loadAt<char*>(s.paramSnapshot.data() + offset);
}

}  // namespace

std::size_t dllElementBytes(const DllLayoutElement& e) {
    // A negative count is taken as zero; converted directly to an unsigned size it would become
    // enormous.
    const std::size_t n = static_cast<std::size_t>(e.count < 0 ? 0 : e.count);
    switch (e.letter) {
    case 'F': return 8 * n;
    case 'f': return 4 * n;
    case 'I': return 4 * n;
    case 'i': return 2 * n;
    case 'c': return n;
    case 's': return sizeof(char*);
    default: return 0;
    }
}

// Moves pos past the element it returns, so the caller repeats the call with the same pos. For
// F,i[3] it gives F with count 1, then i with count 3, then false at the end of the text.
bool nextDllLayoutElement(const char* layout, std::size_t& pos, DllLayoutElement& out) {
    if (!layout) return false;
    while (layout[pos] == ' ' || layout[pos] == ',') ++pos;
    if (!isLayoutLetter(static_cast<unsigned char>(layout[pos]))) return false;
    out.letter = layout[pos++];
    out.count = 1;
    if (layout[pos] == '[') {
        ++pos;
        long count = 0;
        while (std::isdigit(static_cast<unsigned char>(layout[pos]))) {
            // Digits are still consumed once the limit is reached but no longer added, so a very
            // long number cannot overflow before it is clamped below.
            if (count < kMaxCount) count = count * 10 + (layout[pos] - '0');
            ++pos;
        }
        if (layout[pos] == ']') ++pos;
        out.count = static_cast<int>(count > kMaxCount ? kMaxCount : count);
    }
    return true;
}

void writeDllValues(FileSink& out, const DllParamArea& area) {
    // The smallest of three limits wins: the block's own value count, twelve, and the whole
    // doubles its area holds. An area of 20 bytes has room for two, so five values are cut to two.
    int count = area.valueCount < kMaxValues ? area.valueCount : kMaxValues;
    const int fit = static_cast<int>(area.size / sizeof(double));
    if (count > fit) count = fit;
    if (count <= 0 || !area.area) return;
    out.ch('(');
    for (int i = 0; i < count; ++i) {
        if (i) out.ch(',');
        const unsigned char* slot = area.area + sizeof(double) * static_cast<std::size_t>(i);
        // Bit i marks value i as text: a mask of 4 makes the third value a quoted text and leaves
        // the others numbers.
        if (area.textValues & (std::uint64_t{1} << i)) {
            char text[kTextValueCapacity + 1] = {};
            std::memcpy(text, slot, kTextValueCapacity);
            out.quoted(text, kTextValueCapacity);
        } else {
            out.real14(loadAt<double>(slot));
        }
    }
    out.ch(')');
}

void writeDllLayoutRecords(FileSink& out, const DllParamArea& area) {
    if (!area.bound || !area.layout) return;
    if (area.size != 0) out.text("DP=").integer(static_cast<long>(area.size)).newline();
    std::size_t pos = 0;
    std::size_t offset = 0;
    DllLayoutElement e;
    // The text position and the byte offset advance together. Writing ends at the first element
    // that does not fit, because the offsets of later ones build on it.
    while (nextDllLayoutElement(area.layout, pos, e)) {
        const std::size_t bytes = dllElementBytes(e);
        // An element the parameter block does not hold is not written: its
        // values would come from memory the block does not own.
        if (!area.area || offset + bytes > area.size) break;
        writeElement(out, e, area.area + offset);
        offset += bytes;
    }
}

void readDllLayoutRecord(LoadState& s) {
    FileLexer& lex = s.lex;
    DllLayoutElement e;
    e.letter = static_cast<char>(lex.get());
    if (lex.peek() == '[') {
        lex.get();
        const std::int32_t count = lex.readInt32();
        // Clamped to the same limit as in the layout parser, so that both counts compare equal for
        // the same oversized number.
        e.count = count < 0 ? 0 : count > kMaxCount ? kMaxCount : count;
        // A malformed head returns without moving the cursor, so the next record is tried at the
        // same place.
        if (lex.ended() != ']') return;
    }
    if (lex.get() != '=') return;
    const std::size_t bytes = dllElementBytes(e);
    unsigned char* at = s.paramCursor;
    // The null and size tests come first, since the layout comparison computes an offset from this
    // pointer.
    const bool fits = at && bytes > 0 && static_cast<std::size_t>(s.paramEnd - at) >= bytes &&
                      matchesLibraryLayout(s, at, e);
    switch (e.letter) {
    case 'F':
    case 'f':
        // The values are read even when they cannot be stored. They stand on lines of their own
        // and would otherwise be taken for new records. The end test stops a large count in a
        // short file.
        for (int i = 0; i < e.count && !lex.atEnd(); ++i) {
            const double v = lex.readReal();
            if (!fits) continue;
            if (e.letter == 'F') storeAt(at + 8 * i, v);
            else storeAt(at + 4 * i, static_cast<float>(v));
        }
        break;
    case 'I':
    case 'i':
        for (int i = 0; i < e.count && !lex.atEnd(); ++i) {
            const std::int32_t v = lex.readInt32();
            if (!fits) continue;
            if (e.letter == 'I') storeAt(at + 4 * i, v);
            else storeAt(at + 2 * i, static_cast<std::int16_t>(v));
        }
        break;
    case 'c':
    case 's': {
        lex.skipSeparators();
        std::string text;
        // A c element may fill all its bytes without a NUL, while an s element gives up one of its
        // 64 for it.
        const std::size_t capacity = e.letter == 'c' ? static_cast<std::size_t>(e.count) : kPointerTextCapacity - 1;
        // A text that cannot be read leaves the old one in place, but the cursor still moves on if
        // the element fits, so the following elements keep their positions.
        if (!lex.readText(text, capacity) || !fits) break;
        if (e.letter == 'c') {
            std::memcpy(at, text.data(), text.size());
            // With a full text there is no room for a NUL: the byte behind it belongs to the next
            // element.
            if (text.size() < static_cast<std::size_t>(e.count)) at[text.size()] = '\0';
        } else if (char* buffer = libraryTextBuffer(s, at)) {
            // Only the text behind the pointer changes; the pointer stored in the parameter block
            // is left as it is.
            std::memcpy(buffer, text.data(), text.size());
            buffer[text.size()] = '\0';
        }
        break;
    }
    default:
        return;
    }
    // Once an element did not fit, the ones after it cannot be placed.
    s.paramCursor = fits ? at + bytes : s.paramEnd;
}

// A bound DLL block reads its DP and DL records into its parameter block;
// the writer makes them afresh from it, and the ones kept from a file that
// could not bind it are then out of date.
void registerDllRecordFamily() {
    registerBlockRecordFamily("dll", {
        .read = [](LoadState& s, Node*, int first, int second) {
            // Without a cursor no parameter block is bound, so the record is declined instead of
            // being consumed.
            if (first != 'D' || !s.paramCursor || (second != 'L' && second != 'P')) return false;
            // A DP line is accepted, but its size is not used; the line is just skipped.
            if (second == 'L') readDllLayoutRecord(s);
            skipRestOfBlockTypeRecord(s.lex);
            return true;
        },
        .write = [](FileSink& out, const Node* block) {
            if (!diagramFileHooks().dllParamArea) return false;
            const DllParamArea area = diagramFileHooks().dllParamArea(block);
            // Without a bound area and a layout nothing fresh can be written, and false leaves the
            // kept DL and DP records valid.
            if (!area.bound || !area.layout) return false;
            writeDllLayoutRecords(out, area);
            return true;
        },
        .supersedes = "DLDP",
    });
}

}  // namespace dvx
