// Variables by name, local names, system variables, conflicts.
#include "model/extensions.h"
#include "model/signal_record.h"
#include "model/variables.h"
#include "model/vectors.h"
#include "model_fixture.h"

namespace dvx::test {
namespace {

// Checks how variable blocks of one name share a signal record, and how a reader's input resolves
// through that record to whatever is wired to the writer. A block joins a group in two steps,
// setBlockName and then linkVariableByName, and a rename needs the link call again. The wire to a
// writer may come before or after the link; the record's source must come out the same. Conflicts
// and unassigned names show up in the host log and in the kNodeHighlighted flag.
class Variables : public ModelTest {
protected:
    // The name must be set before the link, which goes by it. The block comes back unwired; tests
    // that need the wire in place before the link do these steps themselves.
    static Node* variable(const char* name) {
        Node* v = make("variable");
        setBlockName(v, name);
        linkVariableByName(v);
        return v;
    }
};

TEST_F(Variables, SameNameSharesOneRecord) {
    Node* a = variable("a");
    Node* b = variable("a");
    Node* c = variable("b");
    EXPECT_EQ(signalRecord(a), signalRecord(b));
    EXPECT_EQ(signalRecord(a)->refCount, 2);
    EXPECT_NE(signalRecord(a), signalRecord(c));
}

TEST_F(Variables, LocalNamesShareOnlyWithinTheirCompound) {
    Node* top = variable("a");
    Node* c1 = makeCompound(0, 0);
    Node* c2 = makeCompound(0, 0);
    // The level that is current when a variable is made and linked decides which compound its
    // local name belongs to.
    setCurrentLevel(c1);
    Node* local1 = variable(":a");
    Node* local1b = variable(":a");
    setCurrentLevel(c2);
    Node* local2 = variable(":a");
    setCurrentLevel(nullptr);
    EXPECT_NE(signalRecord(top), signalRecord(local1));
    EXPECT_EQ(signalRecord(local1), signalRecord(local1b));
    EXPECT_NE(signalRecord(local1), signalRecord(local2));
}

TEST_F(Variables, ReaderResolvesToTheWriterSource) {
    Node* source = make("const");
    Node* writer = variable("x");
    Node* reader = variable("x");
    Node* gain = make("gain");
    ASSERT_EQ(connectWarts(out(source, 1), in(writer, 1)), 1);
    ASSERT_EQ(connectWarts(out(reader, 1), in(gain, 1)), 1);
    // The path runs from the gain to the reader's output, on to the record of x, and from its
    // source to the const.
    EXPECT_EQ(getIndirectInputWart(gain, 1), out(source, 1));
    EXPECT_EQ(getOutSigAddress(gain, 1), &source->out);
    // With following off, the lookup stops at the reader's output, and the address is the first
    // element of the shared record instead of the const's own output.
    setFollowVariables(false);
    EXPECT_EQ(getIndirectInputWart(gain, 1), out(reader, 1));
    EXPECT_EQ(getOutSigAddress(gain, 1), &signalRecord(reader)->elems[0]);
    setFollowVariables(true);
}

TEST_F(Variables, WriterLinkedLaterFeedsTheGroup) {
    Node* reader = variable("x");
    Node* source = make("const");
    Node* writer = make("variable");
    setBlockName(writer, "x");
    ASSERT_EQ(connectWarts(out(source, 1), in(writer, 1)), 1);
    // The wire was made while the writer had no group, so the link has to carry its source into
    // the record the reader already uses.
    linkVariableByName(writer);
    EXPECT_EQ(signalRecord(writer), signalRecord(reader));
    EXPECT_EQ(signalRecord(reader)->source, out(source, 1));
}

TEST_F(Variables, SecondWriterLosesItsWire) {
    Node* s1 = make("const");
    Node* s2 = make("const");
    Node* first = make("variable");
    Node* second = make("variable");
    setBlockName(first, "x");
    setBlockName(second, "y");
    ASSERT_EQ(connectWarts(out(s1, 1), in(first, 1)), 1);
    ASSERT_EQ(connectWarts(out(s2, 1), in(second, 1)), 1);
    linkVariableByName(first);
    linkVariableByName(second);
    // Renaming the second writer to x makes two writers of x.
    setBlockName(second, "x");
    // x is already fed by s1, so the newcomer's wire is cut at both ends. The block still joins
    // the group and reads s1 like any other x.
    linkVariableByName(second);
    EXPECT_TRUE(hostLog().sawMessage("Variable x already has input connection"));
    EXPECT_EQ(in(second, 1)->source, nullptr);
    EXPECT_EQ(out(s2, 1)->targets.curSize, 0);
    EXPECT_TRUE(second->flags & kNodeHighlighted);
    EXPECT_EQ(signalRecord(first), signalRecord(second));
    EXPECT_EQ(signalRecord(first)->source, out(s1, 1));
}

TEST_F(Variables, SecondWriterIsSetAsideWhileCollecting) {
    Node* s1 = make("const");
    Node* s2 = make("const");
    Node* first = make("variable");
    Node* second = make("variable");
    setBlockName(first, "x");
    setBlockName(second, "y");
    ASSERT_EQ(connectWarts(out(s1, 1), in(first, 1)), 1);
    ASSERT_EQ(connectWarts(out(s2, 1), in(second, 1)), 1);
    linkVariableByName(first);
    setBlockName(second, "x");
    // While collecting, a conflict is neither reported nor resolved: the second writer goes on the
    // list and keeps its wire.
    beginCollectingVariableConflicts();
    linkVariableByName(second);
    ASSERT_EQ(modelState().setAsideVariables.curSize, 1);
    EXPECT_EQ(modelState().setAsideVariables.items[0], second);
    EXPECT_EQ(in(second, 1)->source, out(s2, 1));
    EXPECT_TRUE(hostLog().messages.empty());
    endCollectingVariableConflicts();
}

TEST_F(Variables, SystemVariableFeedsWithoutAWire) {
    Node* v = variable("$timeStep");
    Node* gain = make("gain");
    ASSERT_EQ(connectWarts(out(v, 1), in(gain, 1)), 1);
    Node* system = systemVariableNamed("$timeStep");
    ASSERT_NE(system, nullptr);
    // The system variable feeds v without a source on v's input. That input still counts as taken,
    // so the connect below is refused.
    EXPECT_EQ(in(v, 1)->source, nullptr);
    EXPECT_EQ(getIndirectInputWart(gain, 1), out(system, 1));
    EXPECT_EQ(getOutSigAddress(gain, 1), &system->out);
    EXPECT_EQ(connectWarts(out(make("const"), 1), in(v, 1)), 0);
    EXPECT_EQ(hostLog().lastMessage(), "Sorry, this variable already has an input");
    // Deleting the variable takes it off the system variable's targets.
    ASSERT_TRUE(deleteBlock(v, true));
    EXPECT_EQ(out(system, 1)->targets.curSize, 0);
}

TEST_F(Variables, RenamedWriterLeavesItsOldGroup) {
    Node* source = make("const");
    Node* writer = make("variable");
    setBlockName(writer, "x");
    ASSERT_EQ(connectWarts(out(source, 1), in(writer, 1)), 1);
    linkVariableByName(writer);
    // The reader keeps the record of x in use after the writer has left, so its source can still
    // be checked.
    Node* reader = variable("x");
    setBlockName(writer, "y");
    // Linking again moves the writer and its source to y. The record of x must lose that source,
    // or the reader would go on reading a wire that no longer belongs to its group.
    linkVariableByName(writer);
    EXPECT_NE(signalRecord(writer), signalRecord(reader));
    EXPECT_EQ(signalRecord(reader)->source, nullptr);
    EXPECT_EQ(signalRecord(writer)->source, out(source, 1));
}

TEST_F(Variables, UnassignedVariableIsReportedOnce) {
    Node* reader = variable("nobody");
    Node* gain = make("gain");
    ASSERT_EQ(connectWarts(out(reader, 1), in(gain, 1)), 1);
    EXPECT_EQ(getIndirectInputWart(gain, 1), nullptr);
    EXPECT_TRUE(hostLog().sawMessage("nobody"));
    EXPECT_TRUE(hostLog().sawMessage("top level"));
    EXPECT_TRUE(reader->flags & kNodeHighlighted);
    const std::size_t count = hostLog().messages.size();
    // The second lookup fails in the same way but must add no message, so repeated reads of an
    // unassigned variable do not fill the log.
    EXPECT_EQ(getIndirectInputWart(gain, 1), nullptr);
    EXPECT_EQ(hostLog().messages.size(), count);
}

}  // namespace
}  // namespace dvx::test
