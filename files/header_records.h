// Header records of the diagram file: writing them in order, and the
// shared resets of a load in open mode.
#pragma once

namespace dvx {

class FileSink;

constexpr const char* kFileVersionText = "1.500";

// Writes PV ... PM (every header record, in order, with its condition).
void writeHeaderRecords(FileSink& out);

// Open mode: the settings a file may omit go back to their defaults.
void resetSettingsForOpen();

}  // namespace dvx
