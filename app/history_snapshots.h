// The edit history's texts are diagram files: the writer makes them and
// the reader turns one back into the diagram.
#pragma once

namespace dvx {

// Installs the history's hooks (model/history.h).
void installHistorySnapshots();

}  // namespace dvx
