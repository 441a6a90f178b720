// The block kinds whose dialogs need their module's record: the linear
// system blocks, add-on (user function) blocks, the real-time blocks and,
// when the displays are part of the build, plots, strip charts and meters.
// installBlockKindDialogs() fills their entries of the block dialog hooks;
// installDialogs() calls it, and tests that reset the hooks call it again.
#pragma once

namespace dvx::ui {

void installBlockKindDialogs();

}  // namespace dvx::ui
