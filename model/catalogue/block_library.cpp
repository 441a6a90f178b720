#include "model/catalogue/block_library.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "model/catalogue/addon_area.h"
#include "model/catalogue/blocks_menu.h"
#include "model/catalogue/catalogue.h"

namespace dvx {
namespace {

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::vector<std::string> words(std::string_view query) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < query.size()) {
        while (i < query.size() && std::isspace(static_cast<unsigned char>(query[i]))) ++i;
        std::size_t end = i;
        while (end < query.size() && !std::isspace(static_cast<unsigned char>(query[end]))) ++end;
        if (end > i) out.push_back(lowered(query.substr(i, end - i)));
        i = end;
    }
    return out;
}

BlockLibraryEntry entryFor(const MenuItem& item) {
    BlockLibraryEntry e;
    e.command = item.command;
    e.caption = item.text;
    if (const BlockType* type = typeForCommand(item.command)) {
        if (type->name) e.typeName = type->name;
        if (type->description) e.description = type->description;
        // An add-on block says which library function it calls.
        if (isAddonEntry(type)) e.description = addonBlockText(*type);
    }
    if (e.typeName.empty()) e.typeName = item.text;
    return e;
}

// 0 equal, 1 prefix, 2 contained in the name or caption, 3 elsewhere.
int rank(const BlockLibraryEntry& e, const std::string& query) {
    int best = 3;
    for (const std::string& field : {lowered(e.typeName), lowered(e.caption)}) {
        if (field == query) best = std::min(best, 0);
        else if (field.rfind(query, 0) == 0) best = std::min(best, 1);
        else if (field.find(query) != std::string::npos) best = std::min(best, 2);
    }
    return best;
}

}  // namespace

std::vector<BlockLibraryGroup> blockLibrary() {
    if (!blocksMenuBuilt()) buildBlocksMenu();
    std::vector<BlockLibraryGroup> groups;
    for (const MenuItem& item : blocksMenu().items) {
        if (item.subMenu >= 0) {
            const MenuModel& sub = blocksSubMenu(item.subMenu);
            BlockLibraryGroup g{sub.title, {}};
            for (const MenuItem& member : sub.items)
                if (member.subMenu < 0) g.entries.push_back(entryFor(member));
            groups.push_back(std::move(g));
            continue;
        }
        if (groups.empty() || !groups.back().title.empty()) groups.push_back(BlockLibraryGroup{});
        groups.back().entries.push_back(entryFor(item));
    }
    return groups;
}

bool libraryEntryMatches(const BlockLibraryEntry& entry, std::string_view query) {
    const std::string haystack =
        lowered(entry.typeName) + '\n' + lowered(entry.caption) + '\n' + lowered(entry.description);
    for (const std::string& w : words(query))
        if (haystack.find(w) == std::string::npos) return false;
    return true;
}

std::vector<BlockLibraryGroup> filterBlockLibrary(const std::vector<BlockLibraryGroup>& groups,
                                                  std::string_view query) {
    std::vector<BlockLibraryGroup> out;
    for (const BlockLibraryGroup& g : groups) {
        BlockLibraryGroup kept{g.title, {}};
        for (const BlockLibraryEntry& e : g.entries)
            if (libraryEntryMatches(e, query)) kept.entries.push_back(e);
        if (!kept.entries.empty()) out.push_back(std::move(kept));
    }
    return out;
}

std::vector<BlockLibraryEntry> rankedLibraryMatches(const std::vector<BlockLibraryGroup>& groups,
                                                    std::string_view query) {
    std::string whole;
    for (const std::string& w : words(query)) whole += (whole.empty() ? "" : " ") + w;
    std::vector<std::pair<int, BlockLibraryEntry>> found;
    for (const BlockLibraryGroup& g : filterBlockLibrary(groups, query))
        for (const BlockLibraryEntry& e : g.entries) found.emplace_back(rank(e, whole), e);
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<BlockLibraryEntry> out;
    out.reserve(found.size());
    for (auto& [r, e] : found) out.push_back(std::move(e));
    return out;
}

int blockCommandFromText(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    int command = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), command);
    if (error != std::errc() || end != text.data() + text.size()) return 0;
    if (command < kCmdFirstBlockType || command > kCmdLastBlockType) return 0;
    return isCreatableType(typeForCommand(command)) ? command : 0;
}

}  // namespace dvx
