// The recovery point runs its hooks in order and reports the unwind code.
#include <gtest/gtest.h>

#include <string>

#include "model/util/recovery.h"

namespace dvx {
namespace {

TEST(RecoveryPoint, UnwindRunsHooksInOrderAndReturnsCode) {
    std::string order;
    // Each hook adds its name to one string, so the final text shows both that all three ran and
    // in which order.
    recoveryHooks().abortActiveRun = [&] { order += "run,"; };
    recoveryHooks().closeOpenFiles = [&] { order += "files,"; };
    recoveryHooks().restoreCursor = [&] { order += "cursor"; };
    bool after = false;
    int code = runAtRecoveryPoint([&] {
        EXPECT_TRUE(recoveryPointActive());
        // Control leaves the lambda here with 3 as the code, so the assignment below is skipped.
        unwindToRecoveryPoint(3);
        after = true;
    });
    EXPECT_EQ(code, 3);
    EXPECT_FALSE(after);
    EXPECT_EQ(order, "run,files,cursor");
    EXPECT_FALSE(recoveryPointActive());
    // The hooks hold references to locals of this test and must be gone before it returns.
    recoveryHooks() = RecoveryHooks{};
}

TEST(RecoveryPoint, NormalCompletionReturnsZeroWithoutHooks) {
    int calls = 0;
    recoveryHooks().abortActiveRun = [&] { ++calls; };
    EXPECT_EQ(runAtRecoveryPoint([] {}), 0);
    EXPECT_EQ(calls, 0);
    recoveryHooks() = RecoveryHooks{};
}

}  // namespace
}  // namespace dvx
