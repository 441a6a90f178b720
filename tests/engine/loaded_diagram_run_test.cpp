// Regression: a diagram file giving a gain two outputs ("#1,2") made the
// gain's routine write its inline output over its signal record pointer:
// the wired block read 0 and the program crashed at exit. Such counts are
// refused on reading, so the run computes what the diagram says.
#include <string>
#include <vector>

#include "engine/read_input.h"
#include "engine_fixture.h"
#include "files/diagram_reader.h"
#include "model/invariants.h"

namespace dvx::test {
namespace {

class LoadedDiagramRun : public EngineTest {};

TEST_F(LoadedDiagramRun, GainWithExtraOutputsInTheFileStillFeedsItsTarget) {
    std::vector<double> seen;
    probe("abs", [&seen](Node* b) { seen.push_back(readInput(b, 1)); });
    const std::string text =
        "; Dravex Block Diagram Format (DBDF)\r\n; test\r\nPV=1.500\r\nPS=0\r\nPE=0.3\r\nPP=0.1\r\nPI=170\r\n"
        "N.1=\"const\"(3)*1x1#0,2\r\nN.2=\"gain\"(-2)*9x1#1,2\r\nN.3=\"abs\"*18x1\r\n"
        "N.4=\"plot\"*27x1*10x10\r\nI.2.i1=1.o1\r\nI.3.i1=2.o1\r\nI.4.i1=3.o1\r\n";
    int loaded = 0;
    ASSERT_EQ(runAtRecoveryPoint([&] { loaded = loadDiagramFromText(text, false); }), 0);
    ASSERT_EQ(loaded, 1);
    ASSERT_EQ(checkModelInvariants(), "");
    goCommand();
    ASSERT_EQ(seen.size(), 4u);
    for (double v : seen) EXPECT_EQ(v, -6.0);
}

}  // namespace
}  // namespace dvx::test
