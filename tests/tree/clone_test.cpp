// Deep copies through Copy and Paste: inner wires travel, copied variable
// writers get their own names.
#include <cstring>
#include <string>

#include "model/clone.h"
#include "model/compound.h"
#include "tree/edit_fixture.h"

namespace dvx::test {
namespace {

class CloneTest : public EditTest {};

// Looks at direct members only and returns the first match. Blocks may have no name, and a node
// without a member list gives null.
Node* memberNamed(Node* compound, const char* name) {
    List* members = compoundMembers(compound);
    for (int i = 0; members && i < members->curSize; ++i) {
        Node* m = static_cast<Node*>(members->items[i]);
        if (m->name && std::strcmp(m->name, name) == 0) return m;
    }
    return nullptr;
}

// nth counts matches from 0. It is decremented only when the kind fits, because && stops before it
// otherwise: with nth = 1 the first match is passed over and the second returned.
Node* memberOfKind(Node* compound, int kind, int nth = 0) {
    List* members = compoundMembers(compound);
    for (int i = 0; members && i < members->curSize; ++i) {
        Node* m = static_cast<Node*>(members->items[i]);
        if (m->kind == kind && nth-- == 0) return m;
    }
    return nullptr;
}

TEST_F(CloneTest, CopiedCompoundVariablesAreRenamedWithTheParentId) {
    // Inside: gain -> x (writer) and a reader x -> display.
    Node* g = make("gain", 0, 0);
    Node* writer = makeVariable("x", 20);
    Node* reader = makeVariable("x", 40);
    Node* d = make("display", 60, 40);
    wire(g, 1, writer, 1);
    wire(reader, 1, d, 1);
    // Variables of the same name share one signal record, which is how the reader gets its value
    // without a wire to the writer.
    ASSERT_EQ(signalRecord(reader), signalRecord(writer));
    // The writer is listed before the reader, and the lookup by kind further down relies on that
    // order to find the copied reader as variable number 1.
    Node* compound = compoundOf({g, writer, reader, d}, "sub");
    ASSERT_NE(compound, nullptr);

    select({compound});
    copySelection();
    expectSound("after copy");
    ASSERT_EQ(editBuffers().clipboard.curSize, 1);
    Node* held = static_cast<Node*>(editBuffers().clipboard.items[0]);
    EXPECT_TRUE(held->flags2 & kNodeDetached);
    EXPECT_EQ(held->parent, nullptr);
    EXPECT_NE(memberNamed(held, "x@"), nullptr) << "an unregistered copy's parent has id 0";

    pasteAt(200, 200);
    expectSound("after paste");
    ASSERT_EQ(editBuffers().pasted.curSize, 1);
    Node* pasted = static_cast<Node*>(editBuffers().pasted.items[0]);
    // The suffix is the id the compound received on pasting: with id 57 the name would be "x@57".
    // It can only be built after the paste, as the copy on the clipboard has no such id.
    const std::string expected = "x@" + std::to_string(pasted->id);
    Node* copyWriter = memberNamed(pasted, expected.c_str());
    ASSERT_NE(copyWriter, nullptr) << expected;
    EXPECT_EQ(std::strcmp(writer->name, "x"), 0) << "the original keeps its name";
    EXPECT_NE(signalRecord(copyWriter), signalRecord(writer));

    // The copied reader follows the copied writer, the original the original.
    Node* copyReader = memberOfKind(pasted, kKindVariable, 1);
    ASSERT_NE(copyReader, nullptr);
    EXPECT_STREQ(copyReader->name, expected.c_str());
    EXPECT_EQ(signalRecord(copyReader), signalRecord(copyWriter));
    Node* copyGain = memberOfKind(pasted, kKindGain);
    // Comparing owners tells the two gains apart. A copied record still tied to the original wire
    // would lead to g here.
    EXPECT_EQ(wartConnect(signalRecord(copyReader)->source)->owner, copyGain);
    EXPECT_EQ(wartConnect(signalRecord(reader)->source)->owner, g);
}

TEST_F(CloneTest, PastedCompoundKeepsItsInnerWiringAndConnectors) {
    Node* src = make("const", 0, 0);
    Node* a = make("gain", 20, 0);
    Node* b = make("gain", 40, 0);
    wire(src, 1, a, 1);
    wire(a, 1, b, 1);
    Node* compound = compoundOf({a, b}, "pair");
    ASSERT_NE(compound, nullptr);
    // Set after the compound is made and before it is copied, so the values checked in the pasted
    // gain must have come through the copy.
    a->params[0] = 2.5;
    a->params[1] = 2.5;

    select({compound});
    copySelection();
    pasteAt(0, 300);
    expectSound("after paste");
    Node* copy = static_cast<Node*>(editBuffers().pasted.items[0]);
    ASSERT_EQ(compoundMembers(copy)->curSize, 2);
    EXPECT_EQ(copy->inputs.curSize, 1);
    EXPECT_EQ(copy->outputs.curSize, 1);
    EXPECT_EQ(inputWart(copy, 1)->source, nullptr) << "the outside wire is not copied";
    Node* a2 = static_cast<Node*>(compoundMembers(copy)->items[0]);
    Node* b2 = static_cast<Node*>(compoundMembers(copy)->items[1]);
    EXPECT_EQ(a2->parent, copy);
    // The wire from src crossed the boundary, so the copied gain hangs on the copy's own input
    // connector, which has no source itself.
    EXPECT_EQ(inputWart(a2, 1)->source, inputWart(copy, 1));
    EXPECT_EQ(inputWart(b2, 1)->source, outputWart(a2, 1));
    // The output connector takes its source from the copied gain; a link back to b would tie the
    // copy to the original compound.
    EXPECT_EQ(outputWart(copy, 1)->source, outputWart(b2, 1));
    EXPECT_DOUBLE_EQ(a2->params[0], 2.5);
    EXPECT_DOUBLE_EQ(a2->params[1], 2.5);
    // The second argument of pasteAt becomes the top edge of the pasted block.
    EXPECT_EQ(copy->rect.top, 300);
    EXPECT_STREQ(copy->name, "pair");
}

TEST_F(CloneTest, ACopiedTopLevelWriterDoesNotBecomeASecondWriter) {
    Node* g = make("gain", 0, 0);
    Node* writer = makeVariable("y", 20);
    wire(g, 1, writer, 1);
    select({g, writer});
    copySelection();
    pasteAt(0, 100);
    expectSound("after paste");
    // Two wired writers of one name would raise this message, so its absence shows that the copy
    // was renamed before its wire was connected.
    EXPECT_FALSE(testHost().sawMessage("already has input connection"));
    // The pasted list follows the order of the selection, g and then the writer.
    Node* copyWriter = static_cast<Node*>(editBuffers().pasted.items[1]);
    // A writer copied at top level gets the bare suffix, unlike one inside a compound, which
    // carries the compound's id.
    EXPECT_STREQ(copyWriter->name, "y@");
    EXPECT_NE(signalRecord(copyWriter), signalRecord(writer));
    EXPECT_EQ(signalRecord(writer)->source, outputWart(g, 1));
}

TEST_F(CloneTest, RotatedBlocksCopyRotated) {
    Node* g = make("gain");
    select({g});
    rotateSelection();
    copySelection();
    pasteAt(0, 0);
    Node* copy = static_cast<Node*>(editBuffers().pasted.items[0]);
    EXPECT_TRUE(copy->flags & kNodeRotated);
    // Compared with the original and not with a fixed value, so the check holds whichever way
    // rotation leaves the bit.
    EXPECT_EQ(inputWart(copy, 1)->flags & kWartFlipped, inputWart(g, 1)->flags & kWartFlipped);
}

}  // namespace
}  // namespace dvx::test
