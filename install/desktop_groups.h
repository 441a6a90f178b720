// Program groups and items as freedesktop menu entries.
//
// The old installer drove Program Manager with four commands; here each
// writes files in the user's XDG folders:
//   [creategroup(G)]  a menu folder: desktop-directories/dravex-<g>.directory
//                     (its name) and menus/applications-merged/dravex-<g>.menu
//                     (a submenu of the applications menu holding the items
//                     of category X-Dravex-<g>)
//   [additem(cmd,title,icon,index)]
//                     applications/dravex-<g>-<title>.desktop with Name=title
//                     and Exec=cmd, in the last group created
//   [showgroup(G,n)]  nothing: menus have no window state
//   [exitprogman(1)]  refreshes the desktop database when
//                     update-desktop-database is installed
// <g> and <title> are the names reduced to lower-case letters, digits and "-".
#pragma once

#include <string>

namespace dvx::install {

struct DesktopFolders {
    std::string dataHome;    // $XDG_DATA_HOME (applications/, desktop-directories/)
    std::string configHome;  // $XDG_CONFIG_HOME (menus/applications-merged/)
};

DesktopFolders defaultDesktopFolders();

class DesktopGroups {
public:
    explicit DesktopGroups(DesktopFolders folders) : folders_(std::move(folders)) {}

    // Each returns false when a file could not be written (or, for an item,
    // no group was created first); the installation goes on regardless.
    bool createGroup(const std::string& name);
    bool addItem(const std::string& program, const std::string& argument, const std::string& title);
    void showGroup(const std::string& name) { (void)name; }
    void exitProgramManager();

    const DesktopFolders& folders() const { return folders_; }

private:

    DesktopFolders folders_;
    std::string group_;
};

// "program args" as a desktop entry's Exec value: each word quoted when it
// needs it, "%" doubled, and the string escapes of the entry format applied.
std::string desktopExec(const std::string& program, const std::string& argument);

std::string menuSlug(const std::string& name);

}  // namespace dvx::install
