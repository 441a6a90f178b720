// The public header seen from C: it compiles as strict C11 (the C
// translation unit of this folder), names every export of the table, lays
// out the shared records as the program does, and C calls reach the program.
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "dravex.h"
#include "exports_fixture.h"
#include "header_c_check.h"

namespace dvx::test {
namespace {

TEST_F(ExportsTest, CHeaderNamesEveryExportOfTheTable) {
    EXPECT_EQ(dvxCheckAllExportsDeclared(), 71);
}

TEST_F(ExportsTest, CLayoutOfSharedRecordsMatchesTheProgram) {
    const DvxCLayout c = dvxCLayout();
    EXPECT_EQ(c.descriptorSize, sizeof(AddonBlockDescriptor));
    EXPECT_EQ(c.descriptorMenuText, offsetof(AddonBlockDescriptor, menuText));
    EXPECT_EQ(c.descriptorFunctionName, offsetof(AddonBlockDescriptor, functionName));
    EXPECT_EQ(c.descriptorInputCount, offsetof(AddonBlockDescriptor, inputCount));
    EXPECT_EQ(c.descriptorOutputCount, offsetof(AddonBlockDescriptor, outputCount));
    // A 16-bit word, then the 16-bit input and output counts.
    EXPECT_EQ(c.paramInfoSize, 6u);
    EXPECT_EQ(c.paramInfoInputCount, 2u);
    EXPECT_EQ(c.paramInfoOutputCount, 4u);
    EXPECT_EQ(c.dlgFieldSize, 7u) << "field table entries are 7 bytes";
    EXPECT_EQ(c.boundsSize, 3 * sizeof(double));
    EXPECT_EQ(c.sigElemSize, sizeof(SigElem));
    EXPECT_EQ(c.sigElemValue, offsetof(SigElem, v));
    EXPECT_EQ(c.matrixElements, 5u);
    // 32-bit counts, then the members' array (interface version 2).
    EXPECT_EQ(c.listMaxSize, 0u);
    EXPECT_EQ(c.listCurSize, 4u);
    EXPECT_EQ(c.listCurSizeWidth, 4u);
    EXPECT_EQ(c.listItems, 8u);
    EXPECT_EQ(c.listSize, 8u + sizeof(void*));
    EXPECT_EQ(DVX_INTERFACE_VERSION, 2);
}

// The counts were 16 bits: an add-on's list stopped at 32,767 members.
TEST_F(ExportsTest, AnAddonsListHoldsMoreThan32767Members) {
    EXPECT_EQ(dvxCListCountAfter(40000), 40000);
    EXPECT_EQ(dvxCListCountAfter(3), 3);
}

TEST_F(ExportsTest, CCallsReachTheProgram) {
    ASSERT_EQ(setenv("DVX_EXPORTS_FROM_C", "seen", 1), 0);
    char out[DVX_TEXT_BUFFER];
    dvxCGetEnvEntry(out, "DVX_EXPORTS_FROM_C");
    EXPECT_STREQ(out, "seen");
    unsetenv("DVX_EXPORTS_FROM_C");

    EXPECT_EQ(dvxCRegister("filters", "Filters", "Notch", "NOTCH"), 0);
    ASSERT_EQ(addonEntryCount(), 2);
    const BlockType& block = addonArea()[1];
    EXPECT_EQ(block.inputCount, 3);
    EXPECT_EQ(block.outputCount, 2);
    EXPECT_EQ(addonBlockText(block), "filters.NOTCH");
}

}  // namespace
}  // namespace dvx::test
