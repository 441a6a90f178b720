// Implicit method 3: the example user solver (examples/dsolver.c), found in
// the program's library folder and loaded at every run from the start,
// solves the example diagram x = cos x through the solver requests; a
// dsolver.so in the user's add-on folder comes first, and when it does not
// load the loader reports it and the steps evaluate nothing.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "model/shell_state.h"
#include "files/diagram_reader.h"
#include "solver_fixture.h"

namespace dvx::test {
namespace {

namespace fs = std::filesystem;

class UserSolverTest : public SolverTest {
protected:
    void SetUp() override {
        SolverTest::SetUp();
        root_ = fs::temp_directory_path() / ("dravex-dsolver-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "dravex" / "addons");
        ::setenv("XDG_DATA_HOME", root_.c_str(), 1);
    }
    void TearDown() override {
        SolverTest::TearDown();
        ::unsetenv("XDG_DATA_HOME");
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    static Node* loadExample() {
        int result = -1;
        runAtRecoveryPoint([&] { result = loadDiagram(DRAVEX_SOURCE_DIR "/examples/user_solver.dvx", false); });
        EXPECT_EQ(result, 1) << hostLog().lastMessage();
        for (int i = 0; i < globalNodes().curSize; ++i) {
            auto* b = static_cast<Node*>(globalNodes().items[i]);
            if (b->kind == kKindUnknown) return b;
        }
        return nullptr;
    }
    fs::path root_;
};

TEST_F(UserSolverTest, TheExampleSolverSolvesXEqualsCosXThroughTheRequests) {
    Node* x = loadExample();
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(simSettings().implicitMethod, kImplicitUser);
    ASSERT_EQ(go(), 0) << hostLog().lastMessage();
    EXPECT_NEAR(x->out.v.d, 0.7390851332151607, 1e-9);
    EXPECT_GT(solverIteration(), 0) << "each setting of the unknowns counts an iteration";
    EXPECT_FALSE(hostLog().sawMessage("Can't"));
}

TEST_F(UserSolverTest, ASolverThatDoesNotLoadLeavesTheStepsUnevaluated) {
    std::ofstream(root_ / "dravex" / "addons" / "dsolver.so") << "not a library";
    Node* x = loadExample();
    ASSERT_NE(x, nullptr);
    ASSERT_EQ(go(), 0);
    EXPECT_TRUE(hostLog().sawMessage("Can't load User DLL 'dsolver.so': Bad exe"));
    EXPECT_EQ(x->out.v.d, 1.0) << "the unknown's start value from its run start; no step evaluated";
    EXPECT_TRUE(hostLog().sawMessage("Simulation complete"));
}

}  // namespace
}  // namespace dvx::test
