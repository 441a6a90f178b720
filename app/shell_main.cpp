#include "app/shell_main.h"

namespace dvx {

// Placeholder until the shell is written.
int shellMain(int, char**) { return 0; }

}  // namespace dvx
