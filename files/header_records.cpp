// Header records ("P" + key + "="), read and written. See diagram_reader.h
// for the table of records.
#include "files/header_records.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "dravex.h"
#include "engine/optimization_settings.h"
#include "engine/sim_settings.h"
#include "files/diagram_file_hooks.h"
#include "files/diagram_font.h"
#include "files/file_sink.h"
#include "files/load_state.h"
#include "files/page_settings.h"
#include "files/view_scroll.h"
#include "model/model_state.h"
#include "model/node.h"
#include "model/util/host.h"

namespace dvx {

// The single instance lives inside the function, so it is built on the first call and every caller
// shares it. Hooks are installed by assigning through the returned reference.
DiagramFileHooks& diagramFileHooks() {
    static DiagramFileHooks hooks;
    return hooks;
}

// Assigns over the shared object instead of replacing it, so references already handed out stay
// valid and see the default hooks.
void resetDiagramFileHooks() { diagramFileHooks() = DiagramFileHooks{}; }

// Scales a pixel position from the screen width saved in the file to the present one: x = 100
// saved at width 1280 becomes 150 at width 1920. The product is formed in 64 bits before the
// division. A saved width of zero leaves x as it is, which also avoids dividing by zero.
int rescaleX(const LoadState& s, int x) {
    if (s.pdWidth == 0) return x;
    return static_cast<int>(static_cast<long long>(x) * host().screenSize().width / s.pdWidth);
}

int rescaleY(const LoadState& s, int y) {
    // A zero width switches off vertical scaling too, even when a height was given.
    if (s.pdWidth == 0 || s.pdHeight == 0) return y;
    return static_cast<int>(static_cast<long long>(y) * host().screenSize().height / s.pdHeight);
}

namespace {

// The first coordinate of a load held to the limit is said: `written` is
// the field as the file has it.
int heldToTheLimit(LoadState& s, bool negative, std::int64_t written, const char* what, long line) {
    // The flag lives in the load state, so a file with thousands of far coordinates gives one
    // message, while each value is still clamped.
    if (!s.coordinateReported) {
        s.coordinateReported = true;
        const std::string where = s.fileName.empty() ? std::string() : s.fileName + ", ";
        _WINMSG("%sline %ld: %s %lld lies beyond the diagram's reach of %d pixels; it is held there",
                where.c_str(), line, what, static_cast<long long>(written), kCoordinateLimit);
    }
    return negative ? -kCoordinateLimit : kCoordinateLimit;
}

}  // namespace

// For a value the caller has already read. It is tested without scaling, and both ends of the
// range pass: kCoordinateLimit itself is kept, one more is clamped to it.
int boundedCoordinate(LoadState& s, std::int64_t value, const char* what, long line) {
    if (value >= -kCoordinateLimit && value <= kCoordinateLimit) return static_cast<int>(value);
    return heldToTheLimit(s, value < 0, value, what, line);
}

// Reads one coordinate, turns it into pixels and clamps it. The 64-bit read matters: readInt32
// would wrap 4294967297 to 1, which would pass the range check unnoticed. The line number is taken
// first because readWide consumes the character after the digits, and a newline there advances the
// lexer's line.
int readCoordinate(LoadState& s, CoordinateUnit unit, const char* what) {
    // The line of the field itself, also when it ends the line.
    const long line = s.lex.line();
    const std::int64_t written = s.lex.readWide();   // at most 10^15: the products below fit
    std::int64_t v = written;
    switch (unit) {
    case CoordinateUnit::gridX: v *= gridCellWidth(); break;
    case CoordinateUnit::gridY: v *= gridCellHeight(); break;
    case CoordinateUnit::pixelX:
        // Multiplying first keeps the fraction: 100 * 1920 / 1280 is 150, while 1920 / 1280 in
        // integers is 1 and would leave 100.
        if (s.pdWidth != 0) v = v * host().screenSize().width / s.pdWidth;
        break;
    case CoordinateUnit::pixelY:
        if (s.pdWidth != 0 && s.pdHeight != 0) v = v * host().screenSize().height / s.pdHeight;
        break;
    }
    // The limit applies after the conversion, since a small count of grid cells can still be far
    // away in pixels. The message gets the number as written, so that it can be found in the file.
    if (v >= -kCoordinateLimit && v <= kCoordinateLimit) return static_cast<int>(v);
    return heldToTheLimit(s, v < 0, written, what, line);
}

namespace {

// About the shortest block record a file can hold ("N.1=\"x\"*0x0" and its
// line end): the preallocation a block count asks for is held to one block
// per this many bytes of the file.
constexpr std::size_t kShortestBlockRecord = 12;

// Pf: "0x" and hexadecimal digits, or a plain decimal number.
long readFlagWord(FileLexer& lex) {
    lex.skipSeparators();
    unsigned long value = 0;
    if (lex.peek() == '0') {
        lex.get();
        if (lex.peek() == 'x' || lex.peek() == 'X') {
            lex.get();
            for (;;) {
                int c = lex.peek();
                int digit = c >= '0' && c <= '9' ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
                if (digit < 0) break;
                lex.get();
                // Only the low 32 bits are kept, so 0x123456789 yields 0x23456789.
                value = (value * 16 + static_cast<unsigned>(digit)) & 0xFFFFFFFFul;
            }
            // Consumes the character after the digits and records it, as readInt32 does, so both
            // forms leave the lexer in the same state.
            lex.setEnded(lex.get());
            return static_cast<long>(value);
        }
        // The zero must go back: for a plain "0" at the end of a line, readInt32 would otherwise
        // skip the newline as a separator and swallow the first letter of the next record.
        lex.unget();
    }
    return lex.readInt32();
}

// The order of the reads is the order of the fields in the file, maximum before minimum, and must
// match the Ps line in writeHeaderRecords.
ScrollState readScrollFields(LoadState& s) {
    ScrollState st;
    st.hMax = readCoordinate(s, CoordinateUnit::pixelX, "scroll range");
    st.hMin = readCoordinate(s, CoordinateUnit::pixelX, "scroll range");
    st.hPos = readCoordinate(s, CoordinateUnit::pixelX, "scroll position");
    st.vMax = readCoordinate(s, CoordinateUnit::pixelY, "scroll range");
    st.vMin = readCoordinate(s, CoordinateUnit::pixelY, "scroll range");
    st.vPos = readCoordinate(s, CoordinateUnit::pixelY, "scroll position");
    return st;
}

// Returns true when loading may go on. A false result makes readHeaderRecord give up on the record
// and return false.
bool askAboutNewerVersion(double version) {
    if (host().isBatch()) {
        // Nobody is asked: say what the run is based on.
        char note[160];
        std::snprintf(note, sizeof note,
                      "Diagram file version %.2f is newer than this Dravex; it was read as version 1.5",
                      version);
        host().statusNote(note);
        return true;
    }
    int answer = _MBOX(DVX_MB_YESNO | DVX_MB_ICONEXCLAMATION,
                       "Diagram file version %.2f is newer than this Dravex.\nContinue?", version);
    return answer == DVX_IDYES;
}

}  // namespace

// The writer leaves out PR and PC when real time and the implicit solver are off, so a missing
// line has to mean off. Without this reset, a diagram opened after one that used them would
// inherit its settings.
void resetSettingsForOpen() {
    SimSettings& sim = simSettings();
    sim.runRealTime = false;
    sim.implicitMethod = kImplicitNone;
    sim.implicitMaxIterations = 10;
    sim.implicitTolerance = 1e-4;
}

// Expects the lexer just after the "P". Returns false when the "=" is missing or a newer version
// is declined, true otherwise, also for an unknown key. Order in the file matters: PV must precede
// Pr, which tests the version, and PD must precede Ps, whose fields are scaled by the saved screen
// size.
bool readHeaderRecord(LoadState& s) {
    FileLexer& lex = s.lex;
    int key = lex.get();
    int equals = lex.get();
    if (equals != '=') {
        lex.reportBadInput(equals);
        return false;
    }
    // Add mode keeps the current diagram's settings, font and scroll state.
    if (s.addMode && key != 'V' && key != 'D' && key != 'c') {
        lex.skipLine();
        return true;
    }
    SimSettings& sim = simSettings();
    switch (key) {
    case 'V':
        s.version = lex.readReal();
        s.onePass = s.version > kOnePassVersion;
        if (s.version > kNewestFileVersion && !askAboutNewerVersion(s.version)) return false;
        break;
    case 'S': sim.startTime = lex.readReal(); break;
    case 'E': sim.endTime = lex.readReal(); break;
    case 'P': sim.stepSize = lex.readReal(); break;
    case 'X': sim.maxStep = lex.readReal(); break;
    case 'N': sim.minStep = lex.readReal(); break;
    case 'T': sim.maxTruncationError = lex.readReal(); break;
    case 'd': sim.randomSeed = lex.readReal(); break;
    case 'I': sim.method = lex.readInt16(); break;
    case 'L': sim.maxIterations = lex.readInt16(); break;
    case 'A': sim.autoRestart = lex.readInt16() != 0; break;
    case 'R':
        // The presence of the record is the setting; the writer puts nothing after "PR=".
        sim.runRealTime = true;
        lex.skipLine();
        break;
    case 'f': sim.suppressConvergeWarnings = (readFlagWord(lex) & 1) != 0; break;
    case 'n': {
        int size = lex.readInt16();
        // A positive size is converted, so 12 becomes -10; zero and negative sizes are taken as
        // they stand.
        if (size > 0) size = 2 - size;
        lex.readInt16();   // charWidth and charHeight of the saving session
        lex.readInt16();
        // Starts from the current face, because readText leaves its argument unchanged when no
        // quoted name follows.
        std::string face = diagramFont().face;
        lex.readText(face, kFontFaceCapacity);
        setDiagramFont(size, face);
        break;
    }
    case 'F': {
        int size = lex.readInt16();
        setDiagramFont(2 - size, diagramFont().face);
        break;
    }
    case 'c': {
        // Only a hint, which a damaged file must not turn into gigabytes.
        const long n = std::min<long>(lex.readInt32(), static_cast<long>(lex.size() / kShortestBlockRecord));
        // A file of 1200 bytes claiming a million blocks is held to 100, so 101 slots are
        // reserved. Zero and negative counts must be kept out, since a negative one would turn
        // into a huge size_t.
        if (n > 0) s.blocksByDenseId.reserve(static_cast<std::size_t>(n) + 1);
        if (!s.addMode && n > 0)
            _PREALLOCLIST(&globalNodes(), static_cast<int>(sizeof(void*)), static_cast<int>(n));
        break;
    }
    case 'o': {
        OptimizationSettings& opt = optimizationSettings();
        opt.tolerance = lex.readReal();
        // readReal leaves the delimiter unread, so the comma is taken here; readInt16 consumes its
        // own.
        lex.get();
        opt.iterationLimit = lex.readInt16();
        opt.methodCode = lex.readInt16();
        break;
    }
    case 'C': {
        int c = lex.get();
        // The method is a single character, a letter or one digit, and anything else keeps the
        // current method. The writer emits the number, so method codes must stay within 0 to 9 to
        // read back.
        sim.implicitMethod = c == 'f' ? kImplicitFixedPoint
                           : c == 'n' ? kImplicitNewtonRaphson
                           : (c >= '0' && c <= '9') ? c - '0' : sim.implicitMethod;
        lex.get();
        sim.implicitMaxIterations = lex.readInt16();
        // The last three fields are optional, and each is read only if a comma ended the one
        // before. "PC=1,10,0.0001" sets the tolerance and leaves relaxation and perturbation
        // alone. Without the tests, readReal would skip the newline and read into the next record.
        if (lex.ended() == ',') sim.implicitTolerance = lex.readReal();
        if (lex.ended() == ',') sim.relaxation = lex.readReal();
        if (lex.ended() == ',') sim.perturbation = lex.readReal();
        break;
    }
    case 'D':
        // In "1280x1024" the first read stops at the "x" and consumes it, so the second starts at
        // the height.
        s.pdWidth = lex.readInt16();
        s.pdHeight = lex.readInt16();
        break;
    case 'r': {
        char* area = diagramFileHooks().realTimeInitText ? diagramFileHooks().realTimeInitText()
                                                         : nullptr;
        if (s.version >= 1.001 && area) {
            std::string text;
            if (lex.readText(text, 512)) {
                // The hook's buffer must have room for 513 characters: up to 512 of text and the
                // terminator.
                std::copy(text.begin(), text.end(), area);
                area[text.size()] = '\0';
            }
        } else {
            lex.skipLine();
        }
        break;
    }
    case 's': {
        // The fields are read before the exactPositions test so that they are consumed even when
        // the result is dropped.
        ScrollState st = readScrollFields(s);
        if (s.exactPositions) break;
        mainView().scroll = st;
        setStoredScroll(rootCompound(), st);
        break;
    }
    case 'M': {
        PageSettings& page = pageSettings();
        page.rightMargin = lex.readReal();
        page.leftMargin = lex.readReal();
        page.topMargin = lex.readReal();
        page.bottomMargin = lex.readReal();
        break;
    }
    default:
        // Unknown key: the rest of the line is read as new records.
        break;
    }
    return true;
}

// Field order and delimiters must match what readHeaderRecord expects. Reals written with real6
// keep six significant digits, so 0.1234567 is saved as 0.123457.
void writeHeaderRecords(FileSink& out) {
    const SimSettings& sim = simSettings();
    const DiagramFont& font = diagramFont();
    const OptimizationSettings& opt = optimizationSettings();
    out.text("PV=").text(kFileVersionText).newline();
    out.text("PS=").real14(sim.startTime).newline();
    out.text("PE=").real14(sim.endTime).newline();
    out.text("PP=").real14(sim.stepSize).newline();
    out.text("PI=").integer(sim.method).newline();
    out.text("PX=").real14(sim.maxStep).newline();
    out.text("PN=").real6(sim.minStep).newline();
    out.text("PL=").integer(sim.maxIterations).newline();
    out.text("PT=").real6(sim.maxTruncationError).newline();
    out.text("Pn=").integer(font.sizeValue).ch(',').integer(font.charWidth).ch(',')
        .integer(font.charHeight).ch(',').quoted(font.face, kFontFaceCapacity).newline();
    out.text("Pc=").integer(blockCount()).newline();
    out.text("Po=").real6(opt.tolerance).ch(',').integer(opt.iterationLimit).ch(',')
        .integer(opt.methodCode).newline();
    if (sim.implicitMethod != kImplicitNone) {
        out.text("PC=").integer(sim.implicitMethod).ch(',').integer(sim.implicitMaxIterations)
            .ch(',').real6(sim.implicitTolerance).ch(',').real6(sim.relaxation).ch(',')
            .real6(sim.perturbation).newline();
    }
    ScreenSize screen = host().screenSize();
    out.text("PD=").integer(screen.width).ch('x').integer(screen.height).newline();
    if (sim.runRealTime) out.text("PR=").newline();
    if (sim.autoRestart) out.text("PA=1").newline();
    out.text("Pf=0x").hex(sim.suppressConvergeWarnings ? 1u : 0u).newline();
    if (diagramFileHooks().realTimeInitText) {
        if (const char* text = diagramFileHooks().realTimeInitText())
            out.text("Pr=").quoted(text, 512).newline();
    }
    // The top level's scroll state: the main window's while the top level
    // is shown, else the state saved when a compound was opened.
    ScrollState st = currentCompound() == rootCompound() ? mainView().scroll
                                                         : storedScroll(rootCompound());
    out.text("Ps=").integer(st.hMax).ch(',').integer(st.hMin).ch(',').integer(st.hPos)
        .ch(',').integer(st.vMax).ch(',').integer(st.vMin).ch(',').integer(st.vPos).newline();
    if (sim.randomSeed != 0) out.text("Pd=").real6(sim.randomSeed).newline();
    const PageSettings& page = pageSettings();
    out.text("PM=").real6(page.rightMargin).ch(',').real6(page.leftMargin).ch(',')
        .real6(page.topMargin).ch(',').real6(page.bottomMargin).newline();
}

}  // namespace dvx
