/*
 * Converts plot and meter settings between their in-memory records and lines of the diagram file.
 * On reading, the first key letter picks the plot or the meter and the second picks the field;
 * each line changes only what it names, so settings without a line keep the value they had. On
 * writing, settings at zero or empty are mostly left out, which relies on that same behaviour.
 * Both directions are reached through the family registered at the end, and a line that was
 * accepted is finished here, so the next read starts on a fresh line.
 */
#include "files/display_records.h"
#include "files/load_state.h"
#include "files/block_record_families.h"

#include <cstring>
#include <string>

#include "blocks/meter_record.h"
#include "blocks/plot_record.h"
#include "files/file_lexer.h"
#include "files/file_sink.h"
#include "model/node.h"

namespace dvx {

namespace {

// One less than the field size, because readInto adds a NUL behind the text.
constexpr std::size_t kTextRecordCapacity = kPlotTextCapacity - 1;
constexpr std::size_t kLabelRecordCapacity = kPlotLabelCapacity - 1;

bool lastReadWasLineEnd(const FileLexer& lex) {
    const std::size_t pos = lex.position();
    return pos > 0 && pos <= lex.size() && lex.slice(pos - 1, pos) == "\n";
}

// Reading a value may already have taken the line feed that ended it. Skipping a line then would
// swallow the whole next record, so the character just before the read position is checked first.
void finishLine(FileLexer& lex) {
    if (!lastReadWasLineEnd(lex)) lex.skipLine();
}

// Takes the character only when it matches. After a mismatch the position is unchanged, which lets
// the b records try one alternative after another.
bool expect(FileLexer& lex, int c) {
    if (lex.peek() != c) return false;
    lex.get();
    return true;
}

// If no text can be read, the field keeps its old content. The target must have room for capacity
// characters plus the NUL.
void readInto(FileLexer& lex, char* to, std::size_t capacity) {
    std::string text;
    if (!lex.readText(text, capacity)) return;
    std::memcpy(to, text.data(), text.size());
    to[text.size()] = 0;
}

// "upper,lower" into b (the scale follows when the plot is drawn or run).
void readPair(FileLexer& lex, Bounds& b) {
    // Upper comes first: pb=10,-5 sets upper to 10 and lower to -5. Meter entries use the opposite
    // order.
    b.upper = lex.readReal();
    b.lower = lex.readReal();
}

void setFlag(std::uint8_t& flags, std::uint8_t bit, bool on) {
    flags = static_cast<std::uint8_t>(on ? (flags | bit) : (flags & ~bit));
}

// False means the second letter is unknown, and nothing has been read by then. A known key with a
// malformed rest still returns true and leaves the field alone; the caller skips what remains of
// the line.
bool readPlotRecord(FileLexer& lex, PlotRecord& r, int second) {
    switch (second) {
    case 't': if (expect(lex, '=')) readInto(lex, r.title, kTextRecordCapacity); break;
    case 's': if (expect(lex, '=')) readInto(lex, r.subtitle, kTextRecordCapacity); break;
    case 'x': if (expect(lex, '=')) readInto(lex, r.xLabel, kTextRecordCapacity); break;
    case 'y': if (expect(lex, '=')) readInto(lex, r.yLabel, kTextRecordCapacity); break;
    case 'a':
        // Masking keeps the trace number in 0 to 3, so a 6 in the file becomes 2.
        if (expect(lex, 'x') && expect(lex, '=')) r.xTrace = static_cast<std::uint8_t>(lex.readInt16() & 3);
        break;
    case 'l': if (expect(lex, '=')) setPlotLineStyle(r, lex.readInt16() & 3); break;
    case 'f':
        if (expect(lex, '=')) {
            // Each pf line carries one letter, and several lines add up. Only the tick mark flag
            // can be switched off by a line; the other letters just switch something on.
            switch (lex.get()) {
            case 'H': setFlag(r.displayFlags, kPlotTickMarks, true); break;
            case 'S': setFlag(r.displayFlags, kPlotTickMarks, false); break;
            case 'x': r.options |= kPlotXY; break;
            case 'F': r.options |= kPlotFixedBounds; break;
            case 'X': r.displayFlags |= kPlotLogX; break;
            case 'Y': r.displayFlags |= kPlotLogY; break;
            default: break;
            }
        }
        break;
    case 'W': if (expect(lex, '=')) r.stripFields.totalWidth = lex.readReal(); break;
    case 'w': if (expect(lex, '=')) r.stripFields.displayedWidth = lex.readReal(); break;
    case 'b':
        if (expect(lex, '=')) {
            readPair(lex, r.y);
        } else if (expect(lex, 'x')) {
            if (expect(lex, '=')) readPair(lex, r.x);
        } else if (expect(lex, 'Y')) {
            if (expect(lex, '=')) readPair(lex, r.otherY);
        } else if (expect(lex, 'X')) {
            if (expect(lex, '=')) readPair(lex, r.otherX);
        } else if (expect(lex, '.')) {
            const int i = lex.readInt16();
            // The number must be followed directly by an equals sign and name an existing trace;
            // otherwise the bounds are ignored, which keeps the index inside the array.
            if (lex.ended() == '=' && i >= 0 && i < kPlotTraces) readPair(lex, r.traces[i].dataBounds);
        }
        break;
    case 'c':
        if (expect(lex, '=')) {
            const std::int32_t n = lex.readInt32();
            // Held between 0 and kPlotMaxPoints: -5 becomes 0, and a count of 0 is left out on the
            // next save.
            r.maxPoints = n < 0 ? 0 : n > kPlotMaxPoints ? kPlotMaxPoints : n;
        }
        break;
    case 'm': if (expect(lex, '=')) r.markerCount = lex.readInt16(); break;
    case 'o':
        if (expect(lex, '=')) {
            const int n = lex.readInt16();
            // The line itself turns over plotting on, whatever its number. The count is held
            // between 1 and 127, so 0 gives 1 and 200 gives 127.
            r.options |= kPlotOverPlot;
            r.plotCount = static_cast<std::int16_t>(n < 1 ? 1 : n > 127 ? 127 : n);
        }
        break;
    case 'L':
        if (expect(lex, '.')) {
            const int i = lex.readInt16();
            if (lex.ended() == '=' && i >= 0 && i < kPlotTraces)
                readInto(lex, r.traces[i].label, kLabelRecordCapacity);
        }
        break;
    default: return false;
    }
    return true;
}

void readMeterRecord(FileLexer& lex, MeterRecord& r, int second) {
    if (!expect(lex, '=')) return;
    if (second == 't') {
        // Any number other than the bar style selects the gauge, so an unknown style cannot reach
        // the record.
        r.style = lex.readInt16() == kMeterBar ? kMeterBar : kMeterGauge;
    } else if (second == 'w') {
        int i = lex.readInt16();
        if (i < 0 || i >= kMeterEntries) i = 0;
        MeterEntry& m = r.meters[i];
        m.lower = lex.readReal();
        m.upper = lex.readReal();
        lex.get();   // the separator before the label
        if (lex.peek() == '"') readInto(lex, m.label, kMeterFileLabelCapacity);
    }
}

// Must keep the order that readPair expects.
void writePair(FileSink& out, const char* key, const Bounds& b) {
    out.text(key).real6(b.upper).ch(',').real6(b.lower).newline();
}

void writePlotRecords(FileSink& out, const PlotRecord& r) {
    auto text = [&](const char* key, const char* value) {
        if (value[0]) out.text(key).quoted(value, kTextRecordCapacity).newline();
    };
    text("pt=", r.title);
    text("ps=", r.subtitle);
    text("px=", r.xLabel);
    text("py=", r.yLabel);
    out.text("pax=").integer(r.xTrace).newline();
    if (plotLineStyle(r) != 0) out.text("pl=").integer(plotLineStyle(r)).newline();
    out.text((r.displayFlags & kPlotTickMarks) ? "pf=H" : "pf=S").newline();
    if (r.strip) {
        out.text("pW=").real6(r.stripFields.totalWidth).newline();
        out.text("pw=").real6(r.stripFields.displayedWidth).newline();
    }
    if (r.options & kPlotXY) out.text("pf=x").newline();
    // Decides two groups of lines: the four axis pairs here and the bounds of each trace in the
    // loop below.
    const bool fixed = (r.options & kPlotFixedBounds) != 0;
    if (fixed) {
        out.text("pf=F").newline();
        writePair(out, "pb=", r.y);
        writePair(out, "pbx=", r.x);
        writePair(out, "pbY=", r.otherY);
        writePair(out, "pbX=", r.otherX);
    }
    if (r.maxPoints != 0) out.text("pc=").integer(r.maxPoints).newline();
    if (r.markerCount != 0) out.text("pm=").integer(r.markerCount).newline();
    if (r.displayFlags & kPlotLogX) out.text("pf=X").newline();
    if (r.displayFlags & kPlotLogY) out.text("pf=Y").newline();
    if (r.options & kPlotOverPlot) out.text("po=").integer(r.plotCount).newline();
    // Covers every trace slot of the record without asking how many are in use, so a label on an
    // idle trace is saved too.
    for (int i = 0; i < kPlotTraces; ++i) {
        if (fixed) {
            out.text("pb.").integer(i).ch('=').real6(r.traces[i].dataBounds.upper).ch(',')
                .real6(r.traces[i].dataBounds.lower).newline();
        }
        if (r.traces[i].label[0])
            out.text("pL.").integer(i).ch('=').quoted(r.traces[i].label, kLabelRecordCapacity).newline();
    }
}

void writeMeterRecords(FileSink& out, const Node* block, const MeterRecord& r) {
    out.text("Tt=").integer(r.style).newline();
    // Only as many entries as the block has meters are written. Lower precedes upper here: a range
    // of 0 to 100 on the first meter starts Tw=0,0,100.
    for (int i = 0; i < meterCount(block); ++i) {
        const MeterEntry& m = r.meters[i];
        out.text("Tw=").integer(i).ch(',').real6(m.lower).ch(',').real6(m.upper).ch(',')
            .quoted(m.label, kMeterFileLabelCapacity).newline();
    }
}

}  // namespace

// In every case that returns false no character has been taken, so the caller still has the record
// from this point on.
bool readDisplayRecord(FileLexer& lex, Node* block, int first, int second) {
    if (first == 'p') {
        PlotRecord* r = plotRecord(block);
        if (!r || !readPlotRecord(lex, *r, second)) return false;
    } else if (first == 'T') {
        MeterRecord* r = meterRecord(block);
        if (!r) return false;
        readMeterRecord(lex, *r, second);
    } else {
        return false;
    }
    // Drops whatever a malformed or longer line still holds, so that it is not taken for a new
    // record.
    finishLine(lex);
    return true;
}

void writeDisplayRecords(FileSink& out, const Node* block) {
    if (const PlotRecord* r = plotRecord(block))
        writePlotRecords(out, *r);
    else if (const MeterRecord* m = meterRecord(block))
        writeMeterRecords(out, block, *m);
}

void registerDisplayRecordFamily() {
    registerBlockRecordFamily("display", {
        .read = [](LoadState& s, Node* block, int first, int second) {
            return (first == 'p' || first == 'T') && readDisplayRecord(s.lex, block, first, second);
        },
        .write = [](FileSink& out, const Node* block) {
            writeDisplayRecords(out, block);
            // False even after writing: this family names no kept records that its output would
            // replace.
            return false;
        },
    });
}

}  // namespace dvx
