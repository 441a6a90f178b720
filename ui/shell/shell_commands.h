// The commands the window shell itself carries out, registered in the
// command table once the main window exists: the view switches (238, 248),
// the control panel (52), About (106), help (150-155), Fonts, Colours and
// Preferences (236, 237, 233), repaint (219), zoom (50, 51), straight wires
// (220), the Edit tools that wait for a click (208, 216, 218, 221-225, 230,
// 232, 234), Paste (203), the Blocks menu items (700-999), Alt+F11 and
// Alt+F12. It also fills the hooks through which the core reaches the
// window: title, recent-file menu, edit menu, run menus, control panel,
// file dialogs and the host's targets.
#pragma once

namespace dvx::ui {

class MainWindow;

void installWindowCommands(MainWindow& window);

// Undoes the hooks that point at `window` (it is being destroyed).
void uninstallWindowCommands();

// Start-up: "view" and "status" set in the settings issue 238 and 248.
void applyStoredViewSettings(MainWindow& window);

}  // namespace dvx::ui
