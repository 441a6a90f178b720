// The data file record's life (kind hooks), its column arrays, the file
// name rule and the registration of the three kinds.
#include <ctime>
#include <filesystem>

#include "blocks/data_file.h"
#include "engine/engine_hooks.h"
#include "model/catalogue/block_type.h"
#include "model/catalogue/catalogue.h"
#include "model/extensions.h"
#include "model/node.h"
#include "model/shell_state.h"
#include "model/util/list.h"
#include "model/util/pool.h"
#include "model/util/view.h"
#include "numerics/matrix.h"

namespace dvx {

// Manages the record that import, export and map blocks keep in their ext pointer, and ties those
// three kinds to their evaluate, run and dialog functions. The create, release and copy hooks
// govern the record's life, and dataFileRecord is the checked way to reach it. The reader empties
// and sizes the columns with presizeColumn, then fills them with appendColumnValue. Reader and
// writer both turn the block's name into a path with dataFilePath and ask the user about failures
// through askDataFileTryAgain.
void evaluateImport(Node* block);
void evaluateExport(Node* block);
void evaluateMap(Node* block);
void importRunStart(Node* block);
void mapRunStart(Node* block);
void exportRunStart(Node* block);
void exportEndOfRun(Node* block);

namespace {

void createRecord(Node* block) {
    auto* r = static_cast<DataFileRecord*>(GALLOC(sizeof(DataFileRecord)));
    r->precision = kDefaultPrecision;
    r->maxDataPoints = kDefaultMaxDataPoints;
    r->timeColumn = 1;
    block->ext = r;
}

// Frees what the record owns but not the record itself. The export stream is a C++ object created
// with new, so it has to go through discardExportStream: freeing the record's memory alone would
// not run its destructor.
void freeRecordStorage(DataFileRecord* r) {
    for (DList& c : r->columns) freeDListItems(&c);
    discardExportStream(r);
    matFree(r->table);
    r->table = nullptr;
}

// Takes ext directly, without the kind check of dataFileRecord, and clears it so that no later
// lookup finds the freed record.
void releaseRecord(Node* block) {
    if (auto* r = static_cast<DataFileRecord*>(block->ext)) {
        freeRecordStorage(r);
        GFREE(r);
    }
    block->ext = nullptr;
}

// A copy takes the settings; the file is read again by the copy's first run.
void copyRecord(Node* copy, const Node* original) {
    DataFileRecord* to = dataFileRecord(copy);
    const DataFileRecord* from = dataFileRecord(original);
    if (!to || !from) return;
    // Fields are copied one by one because the columns, the table and the export stream are owned
    // pointers: a whole-struct copy would have both records free the same memory.
    to->flags = from->flags;
    to->precision = from->precision;
    to->flushInterval = from->flushInterval;
    to->timeColumn = from->timeColumn;
    to->interval = from->interval;
    to->maxDataPoints = from->maxDataPoints;
    to->decimation = from->decimation;
}

}  // namespace

bool isDataFileKind(int kind) {
    return kind == kKindImport || kind == kKindExport || kind == kKindMap;
}

// Null for a missing block or another kind, whose ext must not be cast to this type. A const block
// still yields a writable record.
DataFileRecord* dataFileRecord(const Node* block) {
    if (!block || !isDataFileKind(block->kind)) return nullptr;
    return static_cast<DataFileRecord*>(block->ext);
}

void appendColumnValue(DList* column, double value) { appendDList(column, value); }

// Always empties the column but never shrinks it. With room for 100 values, a request for 40 keeps
// the array, while one for 250 reallocates it to 2000 bytes.
void presizeColumn(DList* column, std::int32_t capacity) {
    column->curSize = 0;
    if (capacity <= column->maxSize) return;
    // A block's size is 32 bits: a count whose bytes do not fit (from 2^29
    // values on) is out of memory, never a wrapped-around smaller block
    // that the column would then write past.
    const std::uint64_t bytes = static_cast<std::uint64_t>(capacity) * sizeof(double);
    if (bytes > UINT32_MAX - kPoolHeaderSize) poolOutOfMemory(bytes + kPoolHeaderSize);
    const auto size = static_cast<std::uint32_t>(bytes);
    column->items = static_cast<double*>(column->items ? GREALLOC(column->items, size)
                                                       : GALLOC(size));
    column->maxSize = capacity;
}

// An empty name stays empty, which readDataFile treats as not opened. With the diagram at
// /work/plant, "data/in.dat" becomes "/work/data/in.dat"; a diagram name without an absolute path
// falls back to the shell's current directory.
std::string dataFilePath(const Node* block) {
    namespace fs = std::filesystem;
    const std::string name = block && block->name ? block->name : "";
    if (name.empty()) return name;
    fs::path path(name);
    if (path.is_absolute()) return name;
    // The diagram's folder: that of its file when the name has one, else
    // the folder the shell keeps for the current diagram.
    fs::path diagram(currentFileName());
    fs::path folder = diagram.has_parent_path() && diagram.is_absolute()
                          ? diagram.parent_path()
                          : fs::path(shellState().currentDirectory);
    if (folder.empty()) return name;
    return (folder / path).string();
}

// On yes the block's dialog is opened before returning true, so callers that retry an open build
// the path again from the block's name.
bool askDataFileTryAgain(Node* block, const char* verb, const std::string& path) {
    const int answer =
        _MBOX(DVX_MB_YESNO | DVX_MB_ICONQUESTION, "Cannot %s %s. Try again?", verb, path.c_str());
    if (answer != DVX_IDYES) return false;
    view().openBlockDialog(block);
    return true;
}

// sameStamp fails without a valid stamp, so the next readDataFile parses the file even when it has
// not changed on disk.
void invalidateDataFileStamp(Node* block) {
    if (DataFileRecord* r = dataFileRecord(block)) r->stampValid = false;
}

DataFileHooks& dataFileHooks() {
    static DataFileHooks hooks;
    return hooks;
}

void resetDataFileHooksForTests() { dataFileHooks() = DataFileHooks{}; }

// The hook, when set, replaces the system clock; the export header takes its date from here.
std::uint32_t dataFileNow() {
    const DataFileHooks& hooks = dataFileHooks();
    if (hooks.now) return hooks.now();
    return static_cast<std::uint32_t>(std::time(nullptr));
}

// Leads to the same run start functions as the behavior tables below, chosen by kind; other blocks
// are ignored.
void dataFileRunStart(Node* block) {
    if (!block) return;
    switch (block->kind) {
    case kKindImport: importRunStart(block); break;
    case kKindMap: mapRunStart(block); break;
    case kKindExport: exportRunStart(block); break;
    default: break;
    }
}

void dataFileOutputPass(Node* block) {
    if (block && block->kind == kKindExport) evaluateExport(block);
}

void dataFileEndOfRun(Node* block) {
    if (block && block->kind == kKindExport) exportEndOfRun(block);
}

namespace {

constexpr ExtensionHooks kDataFileRecord{.create = createRecord, .release = releaseRecord, .copy = copyRecord};

constexpr BlockBehavior kImport{
    .evaluate = evaluateImport, .run = {.runStart = importRunStart}, .extension = kDataFileRecord, .face = kLabelFace, .dialog = BlockDialog::dataFileImport, .dialogTitle = "Data File Import", .file = {"dataFile"}};
// Of the three kinds only export has a runEnd.
constexpr BlockBehavior kExport{
    .evaluate = evaluateExport,
    .run = {.runStart = exportRunStart, .runEnd = exportEndOfRun},
    .extension = kDataFileRecord,
    .face = kLabelFace, .dialog = BlockDialog::dataFileExport, .dialogTitle = "Data File Export",
    .file = {"dataFile"},
};
constexpr BlockBehavior kMap{.evaluate = evaluateMap, .run = {.runStart = mapRunStart}, .extension = kDataFileRecord, .face = kLabelFace, .dialog = BlockDialog::mapSetup, .dialogTitle = "Map Block Setup", .file = {"dataFile"}};

}  // namespace

void registerDataFileBlocks() {
    registerBlockBehavior("import", kImport);
    registerBlockBehavior("export", kExport);
    registerBlockBehavior("map", kMap);
}

}  // namespace dvx
