// The key reader and writer on texts: lookup rules and the promise that a
// write changes exactly one line and keeps every other byte.
#include <gtest/gtest.h>

#include <string>

#include "files/ini_file.h"

namespace dvx {
namespace {

const char* const kMixedFile =
    "; user settings\r\n"
    "[Other]\r\n"
    "font=Courier\r\n"
    "\r\n"
    "[Dravex]\r\n"
    "  Font  =  Arial Narrow  \r\n"
    "; a comment=not a key\r\n"
    "fontSize=-12\r\n"
    "\r\n"
    "[Last]\r\n"
    "x=1";

struct LookupCase {
    const char* section;
    const char* key;
    const char* expected;  // nullptr: missing
};

class IniLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(IniLookup, FindsValueOfKeyInItsSection) {
    const LookupCase& c = GetParam();
    std::optional<std::string> value = findIniValue(kMixedFile, c.section, c.key);
    if (c.expected == nullptr) {
        EXPECT_FALSE(value.has_value());
    } else {
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(*value, c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniLookup,
    ::testing::Values(LookupCase{"Dravex", "font", "Arial Narrow"},       // blanks trimmed
                      LookupCase{"DRAVEX", "FONT", "Arial Narrow"},       // names ignore case
                      LookupCase{"Other", "font", "Courier"},             // other section
                      LookupCase{"Dravex", "fontSize", "-12"},            // CR not part of value
                      LookupCase{"Dravex", "; a comment", nullptr},       // comments are no keys
                      LookupCase{"Dravex", "x", nullptr},                 // key of a later section
                      LookupCase{"Last", "x", "1"},                       // last line, no ending
                      LookupCase{"Missing", "font", nullptr}));

TEST(IniLookupRules, FirstOfDuplicateSectionsAndKeysCounts) {
    const char* text = "[Dravex]\nview=1\nview=0\n[dravex]\nstatus=1\n";
    EXPECT_EQ(findIniValue(text, "Dravex", "view"), "1");
    EXPECT_FALSE(findIniValue(text, "Dravex", "status").has_value());
}

TEST(IniLookupRules, EmptyValueIsPresentButEmpty) {
    EXPECT_EQ(findIniValue("[Dravex]\nFile1=\n", "Dravex", "File1"), "");
    EXPECT_EQ(findIniValue("[ Dravex ]\nFile1 =   \n", "Dravex", "File1"), "");
}

TEST(IniWrite, ReplacesKeyLineInPlaceKeepingEveryOtherByte) {
    std::string out = withIniValue(kMixedFile, "dravex", "FONT", "System");
    std::string expected = kMixedFile;
    expected.replace(expected.find("  Font  =  Arial Narrow  "), 25, "Font=System");
    EXPECT_EQ(out, expected);
}

TEST(IniWrite, AppendsMissingKeyAfterLastKeyOfSection) {
    std::string out = withIniValue(kMixedFile, "Dravex", "view", "1");
    std::string expected = kMixedFile;
    std::string after = "fontSize=-12\r\n";
    expected.insert(expected.find(after) + after.size(), "view=1\r\n");
    EXPECT_EQ(out, expected);
}

TEST(IniWrite, AppendsKeyRightAfterHeaderOfEmptySection) {
    EXPECT_EQ(withIniValue("[Dravex]\n\n[Next]\na=1\n", "Dravex", "view", "0"),
              "[Dravex]\nview=0\n\n[Next]\na=1\n");
}

TEST(IniWrite, CreatesMissingSectionAtTheEnd) {
    struct Case {
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {"", "[Dravex]\nview=1\n"},
        {"[Other]\na=1\n", "[Other]\na=1\n\n[Dravex]\nview=1\n"},
        {"[Other]\na=1", "[Other]\na=1\n\n[Dravex]\nview=1\n"},
        {"[Other]\na=1\n\n", "[Other]\na=1\n\n[Dravex]\nview=1\n"},
        {"[Other]\r\na=1\r\n", "[Other]\r\na=1\r\n\r\n[Dravex]\r\nview=1\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(withIniValue(c.before, "Dravex", "view", "1"), c.after) << c.before;
}

TEST(IniWrite, KeyOnLastLineWithoutEndingIsReplacedOrFollowed) {
    EXPECT_EQ(withIniValue("[Dravex]\nview=0", "Dravex", "view", "1"), "[Dravex]\nview=1");
    EXPECT_EQ(withIniValue("[Dravex]\nview=0", "Dravex", "status", "1"),
              "[Dravex]\nview=0\nstatus=1\n");
}

// A last line ending in a lone "\r" (a file cut inside its "\r\n") reads
// without the "\r", but the "\r" ends no line: what is written after it
// starts a line of its own and reads back. Found by fuzz_ini_file.
TEST(IniWrite, LoneCarriageReturnOnTheLastLineEndsNoLine) {
    struct Case {
        const char* before;
        const char* key;
        const char* after;
    };
    const Case cases[] = {
        {"[Other]\na=1\r", "view", "[Other]\na=1\r\n\n[Dravex]\nview=1\n"},
        {"[Dravex]\na=1\r", "view", "[Dravex]\na=1\r\nview=1\n"},
        {"[Dravex]\r", "view", "[Dravex]\r\nview=1\n"},
        {"[Dravex]\nview=0\r", "view", "[Dravex]\nview=1\r"},
        {"x\r", "view", "x\r\n\n[Dravex]\nview=1\n"},
    };
    for (const Case& c : cases) {
        const std::string after = withIniValue(c.before, "Dravex", c.key, "1");
        EXPECT_EQ(after, c.after) << c.before;
        EXPECT_EQ(findIniValue(after, "Dravex", c.key), "1") << c.before;
    }
    EXPECT_EQ(findIniValue("[Dravex]\nview=0\r", "Dravex", "view"), "0");
}

TEST(IniWrite, WritesIntoFirstOfDuplicateSections) {
    EXPECT_EQ(withIniValue("[Dravex]\na=1\n[Dravex]\nb=2\n", "Dravex", "b", "3"),
              "[Dravex]\na=1\nb=3\n[Dravex]\nb=2\n");
}

TEST(IniWrite, RoundTripsEveryKeyWrittenIntoTheSameText) {
    std::string text;
    text = withIniValue(text, "Dravex", "window background", "0xffffff");
    text = withIniValue(text, "Dravex", "File1", "/home/u/a=b.dvx");
    text = withIniValue(text, "Dravex", "window background", "0x0");
    EXPECT_EQ(findIniValue(text, "Dravex", "window background"), "0x0");
    EXPECT_EQ(findIniValue(text, "Dravex", "File1"), "/home/u/a=b.dvx");  // "=" in a value
    EXPECT_EQ(text, "[Dravex]\nwindow background=0x0\nFile1=/home/u/a=b.dvx\n");
}

TEST(IniWrite, RefusesAssignmentsThatDoNotFitOneLine) {
    EXPECT_TRUE(isStorableIniAssignment("window background", "0x0"));
    EXPECT_TRUE(isStorableIniAssignment("File1", ""));
    const char* keys[] = {"", "a=b", "[x", ";x", " x", "x ", "a\nb"};
    for (const char* key : keys) EXPECT_FALSE(isStorableIniAssignment(key, "v")) << key;
    EXPECT_FALSE(isStorableIniAssignment("File1", "a\nb"));
    EXPECT_FALSE(isStorableIniAssignment("File1", "a\rb"));
}

// A header's name is read without the blanks around it, so a section
// named with them could be written but never found again (each write
// appended another copy). Found by fuzz_ini_file.
TEST(IniWrite, RefusesSectionNamesAHeaderCannotHold) {
    EXPECT_TRUE(isStorableIniSection("Dravex"));
    EXPECT_TRUE(isStorableIniSection("Recent Files"));
    const char* sections[] = {"", " Dravex", "Dravex\t", "a]b", "[a", "a\nb", "a\rb"};
    for (const char* section : sections) EXPECT_FALSE(isStorableIniSection(section)) << section;
}

}  // namespace
}  // namespace dvx
