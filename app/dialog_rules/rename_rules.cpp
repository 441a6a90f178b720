/*
 * Carries a rename from the choice of the form to its effects on the block. renameFormFor picks
 * style and label, initialRenameText supplies the starting text, and applyRename stores the
 * result, then updates the picture or variable links that depend on the name. For a compound
 * showing a picture the text is also the picture's file name; it can be kept relative to the
 * diagram's folder and is resolved against that folder on loading.
 */
#include "app/dialog_rules/rename_rules.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "model/shell_state.h"
#include "model/catalogue/block_type.h"
#include "files/dib_file.h"
#include "files/unknown_records.h"
#include "model/blocks.h"
#include "model/extensions.h"
#include "model/model_state.h"
#include "model/util/host.h"
#include "model/variables.h"

namespace dvx {

namespace fs = std::filesystem;

std::optional<RenameForm> renameFormFor(const Node* block) {
    // The flag is enough by itself, so a block flagged as compound gets this form whatever its
    // kind.
    if (block->flags & kNodeCompound || block->kind == kKindCompound)
        return RenameForm{RenameStyle::setupTextWithPicture, "Compound &Name"};
    switch (block->kind) {
    case kKindWireLabel: return RenameForm{RenameStyle::setupText, "&Wire Label"};
    case kKindButton: return RenameForm{RenameStyle::singleLine, "Button &Label"};
    case kKindVariable: return RenameForm{RenameStyle::variableName, "Variable &Name"};
    case kKindMeter: return RenameForm{RenameStyle::singleLine, "Meter &Name"};
    case kKindUserFunction: return RenameForm{RenameStyle::singleLine, "DLL lib.Function"};
    case kKindDde:
    case kKindDdeReceive:
    case kKindDdeSend: return RenameForm{RenameStyle::singleLine, "DDE Server|Topic"};
    default: return std::nullopt;
    }
}

std::string initialRenameText(Node* block) {
    // This changes the block and not just the shown text: an unnamed block takes its type's name
    // even if the dialog is then cancelled.
    if ((!block->name || !block->name[0]) && block->blockType && block->blockType->name)
        setBlockName(block, block->blockType->name);
    return block->name ? block->name : "";
}

std::vector<std::string> variableNamesInUse() {
    std::vector<std::string> names;
    const List& all = modelState().globalNodes;
    for (int i = 0; i < all.curSize; ++i) {
        const auto* b = static_cast<const Node*>(all.items[i]);
        if (b && b->kind == kKindVariable && b->name && b->name[0]) names.emplace_back(b->name);
    }
    // unique removes only neighbouring duplicates, so the sort must come first.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

void applyVariableVectorRule(Node* variable) {
    if (!variable || variable->kind != kKindVariable) return;
    const std::size_t n = variable->name ? std::strlen(variable->name) : 0;
    // "x[]" marks a vector and "x" a scalar; a variable without a name counts as scalar.
    const bool vector = n >= 2 && std::strcmp(variable->name + n - 2, "[]") == 0;
    for (List* side : {&variable->inputs, &variable->outputs}) {
        for (int i = 0; i < side->curSize; ++i) {
            auto* w = static_cast<Wart*>(side->items[i]);
            // Both bits are cleared before one is set, so a connector never keeps the mark of the
            // earlier name.
            w->flags &= static_cast<std::uint8_t>(~(kWartVector | kWartScalar));
            w->flags |= vector ? kWartVector : kWartScalar;
        }
    }
}

std::string diagramFolder() {
    const fs::path diagram(currentFileName());
    // A diagram without an absolute path gives no folder of its own, so the shell's current
    // directory stands in.
    if (diagram.is_absolute() && diagram.has_parent_path()) return diagram.parent_path().string();
    return shellState().currentDirectory;
}

std::string resolveInDiagramFolder(const std::string& name) {
    if (name.empty() || fs::path(name).is_absolute()) return name;
    const std::string folder = diagramFolder();
    return folder.empty() ? name : (fs::path(folder) / name).string();
}

std::string pictureNameForText(const std::string& chosenPath, const std::string& diagramDir) {
    const fs::path chosen(chosenPath);
    std::error_code ec;
    // Compares the folders on disk and not their spelling. With the error code a missing folder
    // does not throw but counts as different, and the full path is kept.
    if (!diagramDir.empty() && fs::equivalent(chosen.parent_path(), fs::path(diagramDir), ec))
        return chosen.filename().string();
    return chosenPath;
}

bool applyRename(Node* block, const std::string& text, bool usePicture) {
    // Empty text is refused before anything is touched, so the block keeps its name and the
    // diagram is not marked as modified.
    if (text.empty()) return false;
    // The detaching is done while the block still has its old name; the linking further down needs
    // the new one.
    if (block->kind == kKindVariable) detachSystemVariableFeed(block);
    setBlockName(block, text.c_str());
    if (block->flags & kNodeCompound || block->kind == kKindCompound) {
        BlockFileExtras& extras = blockFileExtras(block);
        if (extras.picture) GFREE(extras.picture);
        // Cleared at once, so that without a new picture the extras do not keep a pointer to freed
        // memory.
        extras.picture = nullptr;
        extras.showsPicture = usePicture;
        if (usePicture) extras.picture = loadDib(resolveInDiagramFolder(text).c_str());
    }
    if (block->kind == kKindVariable) {
        linkVariableByName(block);
        applyVariableVectorRule(block);
    }
    // Sizing follows the name and picture changes and precedes the redraw request, so the block is
    // redrawn with its new size.
    sizeBlock(block);
    host().invalidateBlock(block);
    setDiagramModified(true);
    return true;
}

DllName splitDllName(const std::string& text) {
    // The first dot divides, so "a.b.c" gives library "a" and function "b.c".
    const std::size_t dot = text.find('.');
    if (dot == std::string::npos) return {text, ""};
    return {text.substr(0, dot), text.substr(dot + 1)};
}

std::string joinDllName(const std::string& library, const std::string& function) {
    // A library already ending in a dot gets no second one. Text without a dot does not survive a
    // round trip: "lib" splits into "lib" and "", and joins as "lib.".
    if (!library.empty() && library.back() == '.') return library + function;
    return library + "." + function;
}

}  // namespace dvx
