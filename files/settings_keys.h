// The keys of the section "Dravex" of the settings file, with their reader
// sizes and the values that stand when a key is missing.
//
//   key                  representation  default            read / written
//   -------------------  --------------  -----------------  -------------------------------
//   "font"               text, 31        "Times New Roman"  start-up / Fonts dialog OK
//   "fontSize"           integer         -10                start-up / Fonts dialog OK
//   "window background"  colour          system colour      start-up / Colours dialog OK
//   "plot background"    colour          system colour      start-up / Colours dialog OK
//   "wires"              colour          blue               start-up / Colours dialog OK
//   "text"               colour          red                start-up / Colours dialog OK
//   "stateFlags"         bit set         switch defaults    start-up / Preferences OK, and
//                                                           at start-up when missing
//   "cxRadius"           real            0.5                with "stateFlags"
//   "view"               integer 0/1     0                  start-up / presentation command
//   "status"             integer 0/1     0                  start-up / status bar command
//   "maximized"          integer 0/1     1                  start-up / frame sized
//   "winX", "winY"       integer         -32768             start-up / frame moved or restored
//   "winW", "winH"       integer         -32768             start-up / frame restored
//   "File1".."File4"     text, 4095      empty              start-up ("File4" first) /
//                                                           recent-file list changed
//   "addons"             text, 255       empty              start-up / never
//   "codeGenDir"         text, 4095      empty              Code Gen / after code generation
//
// Colours are in the window system's format: red in the low byte, then
// green, then blue.
#pragma once

#include <cstdint>

namespace dvx {

// Diagram font.
inline constexpr const char* kFontKey = "font";
inline constexpr int kFontMaxChars = 31;
inline constexpr const char* kDefaultFontFace = "Times New Roman";
inline constexpr const char* kFontSizeKey = "fontSize";
inline constexpr int kDefaultFontSize = -10;

// The four user colours. The two backgrounds default to system colours.
inline constexpr const char* kWindowBackgroundKey = "window background";
inline constexpr const char* kPlotBackgroundKey = "plot background";
inline constexpr const char* kWiresColourKey = "wires";
inline constexpr const char* kTextColourKey = "text";

constexpr std::uint32_t colourFromRgb(unsigned red, unsigned green, unsigned blue) {
    return (red & 0xffu) | ((green & 0xffu) << 8) | ((blue & 0xffu) << 16);
}
inline constexpr std::uint32_t kDefaultWiresColour = colourFromRgb(0, 0, 255);  // blue
inline constexpr std::uint32_t kDefaultTextColour = colourFromRgb(255, 0, 0);   // red

// Preference switches and the auto-connect radius in inches.
inline constexpr const char* kStateFlagsKey = "stateFlags";
inline constexpr const char* kCxRadiusKey = "cxRadius";
inline constexpr double kDefaultCxRadius = 0.5;

// View switches, 0 or 1.
inline constexpr const char* kViewKey = "view";
inline constexpr int kDefaultView = 0;
inline constexpr const char* kStatusKey = "status";
inline constexpr int kDefaultStatus = 0;
// Simulate > Compiled Run: 1 = runs are compiled to native code.
inline constexpr const char* kCompiledRunKey = "compiledRun";

// The block library window: shown (0 or 1) and the frame edge it docks at
// (1 left, 2 right, 4 top, 8 bottom).
inline constexpr const char* kLibraryKey = "library";
inline constexpr int kDefaultLibrary = 0;
inline constexpr const char* kLibraryAreaKey = "libraryArea";
inline constexpr int kDefaultLibraryArea = 1;

// Frame placement; -32768 lets the window system choose.
inline constexpr const char* kMaximizedKey = "maximized";
inline constexpr int kDefaultMaximized = 1;
inline constexpr const char* kWinXKey = "winX";
inline constexpr const char* kWinYKey = "winY";
inline constexpr const char* kWinWKey = "winW";
inline constexpr const char* kWinHKey = "winH";
inline constexpr int kDefaultWindowCoordinate = -32768;

// Recent diagram files, "File1" the newest.
inline constexpr int kRecentFileCount = 4;
inline constexpr const char* kRecentFileKeys[kRecentFileCount] = {"File1", "File2", "File3", "File4"};
// Paths are read whole up to the system's path limit: a recent entry cut
// at 127 characters would name another file (or none) on this platform.
inline constexpr int kRecentFileMaxChars = 4095;

// Add-on libraries, comma-separated.
inline constexpr const char* kAddonsKey = "addons";
inline constexpr int kAddonsMaxChars = 255;

// Directory of generated C files.
inline constexpr const char* kCodeGenDirKey = "codeGenDir";
inline constexpr int kCodeGenDirMaxChars = 4095;  // a path, read whole (see above)

}  // namespace dvx
