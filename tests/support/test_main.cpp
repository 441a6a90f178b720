// gtest main for every test program: wires the core once, installs the
// scripted host and clears it before each test, and puts the headless view
// back after each test (a test's own view dies with it).
#include <gtest/gtest.h>

#include "app/core_startup.h"
#include "model/util/view.h"
#include "support/scripted_host.h"

namespace {
class HostReset : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        dvx::test::testHost().clear();
        dvx::setHost(&dvx::test::testHost());
        dvx::setView(nullptr);
    }
    void OnTestEnd(const ::testing::TestInfo&) override { dvx::setView(nullptr); }
};
}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    dvx::setHost(&dvx::test::testHost());
    dvx::installCore();
    ::testing::UnitTest::GetInstance()->listeners().Append(new HostReset);
    return RUN_ALL_TESTS();
}
