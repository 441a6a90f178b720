// Renaming a block: which kinds may be renamed, with which prompt and
// which form of dialog, and what a confirmed name does to the block.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace dvx {

struct Node;

enum class RenameStyle {
    singleLine,            // the prompt as group title over one edit field
    setupText,             // "Setup Text": multi-line, Ctrl+Enter for a new line
    setupTextWithPicture,  // the same with the compound's picture choice
    variableName,          // "Set Variable Name" with the names in use
};

struct RenameForm {
    RenameStyle style;
    const char* prompt;
};

constexpr int kRenameTextMaxChars = 255;
constexpr int kVariableNameMaxChars = 64;

constexpr const char* kCannotRenameMessage = "Cannot rename that block.";
constexpr const char* kNoNameMessage = "No name specified!";

// The form for `block`, or nothing when the kind cannot be renamed.
std::optional<RenameForm> renameFormFor(const Node* block);

// The text the dialog starts with: the block's text; a block without one
// first gets its catalogue name.
std::string initialRenameText(Node* block);

// The distinct names of the variable blocks in the diagram, sorted.
std::vector<std::string> variableNamesInUse();

// Applies a confirmed name: the text becomes the block's label; a compound
// drops its old picture and, with `usePicture`, loads the picture named by
// the text; a variable is tied to its group under the new name and gets
// vector connectors when the name ends in "[]" (scalar ones otherwise);
// the block is re-sized and repainted and the diagram marked modified.
// False (nothing changed) for an empty text.
bool applyRename(Node* block, const std::string& text, bool usePicture);

// The vector rule of variables alone.
void applyVariableVectorRule(Node* variable);

// The folder of the current diagram: that of its file when the name is a
// full path, else the folder the shell keeps.
std::string diagramFolder();
// A file name as the diagram keeps it: relative names are taken from the
// diagram's folder.
std::string resolveInDiagramFolder(const std::string& name);

// The picture file name written into the text when one is chosen: the bare
// file name when it lies in the diagram's folder, else its full path.
std::string pictureNameForText(const std::string& chosenPath, const std::string& diagramDir);

// "DLL Setup": the user function block's text split at its first "." into
// library and function; and joined again with one "." (added unless the
// library name already ends with one).
struct DllName {
    std::string library;
    std::string function;
};
DllName splitDllName(const std::string& text);
std::string joinDllName(const std::string& library, const std::string& function);

}  // namespace dvx
