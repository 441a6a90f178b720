// gtest main for every test program: installs the scripted host and clears
// it before each test.
#include <gtest/gtest.h>

#include "support/scripted_host.h"

namespace {
class HostReset : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        dvx::test::testHost().clear();
        dvx::setHost(&dvx::test::testHost());
    }
};
}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new HostReset);
    return RUN_ALL_TESTS();
}
