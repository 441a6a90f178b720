// The block library as plain data: the Blocks menu's groups (the catalogue's
// groups and the add-on groups, in menu order) with the blocks each offers,
// and the search over them. The library window and the quick-insert popup
// show this list; choosing an entry sends its Blocks menu command, so a
// block is placed exactly as the menu places it.
//
// Search: the query is split at blanks into words; an entry matches when
// every word occurs, ignoring ASCII case, in its type name, its caption (the
// menu text) or its description (the status-line help text). An empty query
// matches every entry. A group without a matching entry is left out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dvx {

struct BlockLibraryEntry {
    int command = 0;            // the Blocks menu command that places it
    std::string typeName;       // "noise"
    std::string caption;        // the menu text: "uniform"
    std::string description;    // "" when the type has none; for an
                                // add-on block the library and function
                                // it calls ("minmaxlib.RANGE")
};

struct BlockLibraryGroup {
    std::string title;          // the sub-menu title; "" for the items on
                                // the Blocks menu itself
    std::vector<BlockLibraryEntry> entries;
};

// The groups of the Blocks menu in its order (built first when needed);
// consecutive items of the Blocks menu itself form one untitled group.
std::vector<BlockLibraryGroup> blockLibrary();

bool libraryEntryMatches(const BlockLibraryEntry& entry, std::string_view query);

// The groups with only their matching entries, empty groups dropped.
std::vector<BlockLibraryGroup> filterBlockLibrary(const std::vector<BlockLibraryGroup>& groups,
                                                  std::string_view query);

// The matching entries in one list, best first: the type name or caption
// equal to the query, then starting with it, then containing it, then a
// match in the description only; menu order within each rank. The quick
// insert places the first of them.
std::vector<BlockLibraryEntry> rankedLibraryMatches(const std::vector<BlockLibraryGroup>& groups,
                                                    std::string_view query);

// The Blocks menu command in a dragged block's data (a decimal number,
// blanks around it allowed), or 0 unless it is the command of a block the
// menu places: the data may come from another program.
int blockCommandFromText(std::string_view text);

}  // namespace dvx
