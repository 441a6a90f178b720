// The files export blocks write their rows into: a replacement that takes
// the old file's place only when the run has written it completely, or,
// with periodic flush, the file itself under an advisory lock.
#pragma once

namespace dvx {

// Installs the export's file opener (DataFileHooks::openExportSink).
void installExportFileSinks();

}  // namespace dvx
