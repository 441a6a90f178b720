// A toolkit-free menu: what the user interface mirrors into its menu bar.
#pragma once

#include <string>
#include <vector>

namespace dvx {

struct MenuItem {
    std::string text;
    int command = 0;     // command number; for a sub-menu, its title's number
    int subMenu = -1;    // when the item opens a sub-menu: its index, else -1
};

struct MenuModel {
    std::string title;
    std::vector<MenuItem> items;
};

}  // namespace dvx
