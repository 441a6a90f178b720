/*
 * Keeps one shared set of margins, reset by assigning fresh defaults.
 */
#include "files/page_settings.h"

namespace dvx {

PageSettings& pageSettings() {
    static PageSettings settings;
    return settings;
}

void resetPageSettings() { pageSettings() = PageSettings{}; }

}  // namespace dvx
