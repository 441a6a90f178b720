// The data file record shared by the import, export and map blocks (kinds
// 3, 4 and 47), the file reader that fills it, and the export's writer.
//
// Every block of the three kinds owns one DataFileRecord as its extension
// record (made by the hooks of the behaviour records registered in
// registerDataFileBlocks). The file name is the block's text; a relative
// name is taken relative to the diagram's folder (dataFilePath).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "dravex.h"

namespace dvx {

struct Node;

// DataFileRecord::flags
enum DataFileFlag : std::uint8_t {
    kDataHeaderSuppressed = 0x01,  // export: no "#T=" / "#I=" line
    kDataTimeColumn = 0x04,        // import, export: one column holds the time
    kDataTwoDimensional = 0x08,    // map: the file is a table over two inputs
    kDataPeriodicFlush = 0x10,     // export: write every flush interval seconds
    kDataAppend = 0x20,            // export: append to the file
};

constexpr int kDataColumns = 16;
constexpr int kDataRowLimit = 128000;        // rows read; 2-D table elements
constexpr int kDataColumnGrowth = 128;
constexpr int kDataNumberMaxChars = 64;
constexpr int kDefaultPrecision = 15;
constexpr int kMinPrecision = 2;
constexpr int kMaxPrecision = 32;
constexpr std::int32_t kDefaultMaxDataPoints = 512;
constexpr std::int32_t kNegativeMaxDataPointsReadAs = 1024;

// Rows, rows written and the lookup hints are 32 bits wide: files hold up to
// 128000 rows, which a 16-bit count or index cannot address.
struct DataFileRecord {
    std::uint8_t flags;
    std::uint8_t precision;          // export: significant digits, 2..32
    std::int32_t flushInterval;      // export: seconds between periodic writes
    std::uint32_t nextFlushTime;     // export: calendar seconds of the next write
    std::int32_t rowsWritten;        // export: rows of this run in the file
    std::uint8_t timeColumn;         // 1-based column holding time
    std::uint8_t columnCount;        // numbers in the longest row (2-D: up to 255)
    std::uint32_t fileStamp;         // modification time (seconds) when last read
    std::int32_t rowsCollected;      // export: samples recorded in this run
    std::int32_t lookupHint;         // import, 1-D map, x of a 2-D map
    std::int32_t secondHint;         // y of a 2-D map
    double startTime;
    double endTime;
    double interval;                 // fixed-interval rows (import, export)
    std::uint16_t decimation;        // export: output intervals skipped per sample
    std::uint16_t decimationCounter;
    std::int32_t maxDataPoints;      // export: rows it may record (0: no limit)
    Matrix* table;                   // 2-D map: row 0 x breakpoints, rows 1.. y and values
    DList columns[kDataColumns];

    // Beyond the classic record.
    std::int32_t rowCount;           // data rows held (import, map)
    std::uint32_t stampNanos;        // the rest of the file stamp: sub-second
    std::uint32_t stampSize;         // time, size, and which file in which mode
    std::uint32_t stampName;         // was read, so that a changed file or a
    std::uint8_t stampMode;          // changed setting is read again
    bool stampValid;
    // import, map: the first fault the last read found in the file, shown
    // as a block error at every run start until the file changes.
    std::uint8_t readProblem;        // DataReadProblem
    std::int32_t problemLine;        // 1-based line of an unexpected text
    // export: the file being written during a run (owned; null between runs).
    struct ExportStream* stream;
};

// DataFileRecord::readProblem
enum DataReadProblem : std::uint8_t {
    kReadProblemNone = 0,
    kReadProblemUnexpectedData = 1,   // text that is not a number ends a data row
    kReadProblemNoRows = 2,           // the file holds no data row
};

// The record of an import, export or map block, or null for other blocks.
DataFileRecord* dataFileRecord(const Node* block);

// True for kinds 3, 4 and 47.
bool isDataFileKind(int kind);

// Attaches the kinds' extension hooks, evaluation routines and run steps.
// installCore() calls it at start-up; calling it again is harmless.
void registerDataFileBlocks();

// Columns ------------------------------------------------------------------

// Appends a value, growing the capacity by 128 values when full.
void appendColumnValue(DList* column, double value);
// Empties the column and makes room for at least `capacity` values.
void presizeColumn(DList* column, std::int32_t capacity);
// Value `i` of a column; 0 beyond its count (a short row left it out).
inline double columnValue(const DList& column, std::int32_t i) {
    return i >= 0 && i < column.curSize ? column.items[i] : 0.0;
}

// Files ---------------------------------------------------------------------

// The file the block names: its text, relative to the diagram's folder when
// it is not an absolute path.
std::string dataFilePath(const Node* block);

// Asks "Cannot <verb> <path>. Try again?" (verb "open" or "write"). Yes
// opens the block's dialog first (the view's; headless: cancelled) and
// returns true; No returns false.
bool askDataFileTryAgain(Node* block, const char* verb, const std::string& path);

// Forgets the file stamp, so that the next read takes the file again
// (dialogs call it after changing the name or the mode).
void invalidateDataFileStamp(Node* block);

// Result of readDataFile.
enum class DataReadResult {
    read,          // the file was read into the record
    unchanged,     // the stamp matched: the data in memory are current
    notOpened,     // the file could not be opened (row count set to 0 when prompted)
    badHeader,     // "Unknown data header in file %Fs"; the old data stay
    tooLarge,      // 2-D: "Exceeded %d data point limit in %Fs"; the old table stays
};

// Reads the block's file into its record. With `prompt`, a file that cannot
// be opened asks "Cannot %s %Fs. Try again?"; Yes opens the block's dialog
// and tries again.
DataReadResult readDataFile(Node* block, bool prompt);

// At run start, after readDataFile gave `result`: the fault the last read of
// the block's file found (text that is not a number in a data row, a file
// without data rows) as the block's error, naming the block, the file and
// the line; a file the user gave up opening marks the block and fails the
// run without a further message.
void reportDataReadProblem(Node* block, DataReadResult result);

// Parses file text (already in memory) into the record; `fileName` is for
// the messages. The building block of readDataFile, also used by tests.
DataReadResult parseDataFileText(Node* block, const std::string& text, const char* fileName);

// Export --------------------------------------------------------------------

// The interval setup of run start (also used when the export dialog opens):
// start and end time from the simulation settings, the interval at least
// one output interval, widened to fit the maximum data points (with the
// warning), and the decimation.
void setupExportInterval(Node* block);

// Writes the rows collected since the last write. False when the file could
// not be opened or written and the user gave up; the rows of this run are
// then dropped (the file keeps what the failure left, see ExportSink).
bool writeExportFile(Node* block);

// Where an export's rows go while a run writes them. The rows are written
// out as they come, so a run keeps only the rows of one buffer in memory.
class ExportSink {
public:
    virtual ~ExportSink() = default;   // unfinished: a replacement is dropped
    // Appends whole rows. On failure the file ends where the earlier writes
    // left it, so the same bytes may be written again.
    virtual bool write(const std::string& bytes) = 0;
    // Ends the file: a replacement becomes the file, a file written in
    // place is closed (and its lock released).
    virtual bool finish() = 0;
    // errno of the last failure.
    virtual int error() const = 0;
    // A finish that could not take the file's place may leave the rows in
    // a file of their own: its path, else empty.
    virtual std::string keptCopy() const { return {}; }
};

enum class ExportOpenResult { opened, cannotOpen, inUse };

// Opens the sink for `path`. Without `inPlace` the rows go to a replacement
// that takes the file's place at finish (`append`: the replacement starts
// with the file's old content); in place, the file itself is written (and
// emptied first unless `append`), under an exclusive lock that a second
// writer of the same file is refused by (inUse).
using ExportSinkOpener = std::function<std::unique_ptr<ExportSink>(
    const std::string& path, bool append, bool inPlace, ExportOpenResult& result, int& error)>;

// Drops an export's open file without finishing it (block deletion, a run
// that starts while the last one never ended).
void discardExportStream(DataFileRecord* r);

// The engine's entry points for the three kinds (also registered in their
// behaviour records): run start (import and map read their files and report
// what is wrong with them, the export resets and opens its file), one output
// pass of an export (its evaluation), and the end of run (the export
// finishes its file).
void dataFileRunStart(Node* block);
void dataFileOutputPass(Node* block);
void dataFileEndOfRun(Node* block);

// The block dialogs ("Data File Import", "Data File Export", "Map Block
// Setup") are the view's (View::openBlockDialog; headless: cancelled).
struct DataFileHooks {
    // The calendar clock in seconds (tests replace it).
    std::function<std::uint32_t()> now;
    // The program's command line as the export header names it, its words
    // joined by blanks (tests replace it; /proc/self/cmdline without one).
    std::function<std::string()> commandLine;
    // The export's files (files/export_file_sink.h installs them).
    ExportSinkOpener openExportSink;
};

DataFileHooks& dataFileHooks();
void resetDataFileHooksForTests();

// Calendar seconds through the hook (time() without one).
std::uint32_t dataFileNow();

// One number of `text` at `pos` as the data files read it (leading blanks
// and tabs skipped, sign, digits, point, exponent "E" or "D", at most 64
// characters, a printed not-a-number reading as 1.0). True with `pos` past
// the number; false, `pos` unchanged, when no number starts there.
bool readDataNumber(const std::string& text, std::size_t& pos, double& value);

}  // namespace dvx
