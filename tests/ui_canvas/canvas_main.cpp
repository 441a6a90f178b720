// Test main: a QApplication on the offscreen platform and the scripted host
// cleared before each test.
#include <QApplication>
#include <QTemporaryDir>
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
    // Offscreen unless a platform is named (the X server run names xcb).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings the canvas writes go to a folder of this run only.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    dvx::setHost(&dvx::test::testHost());
    dvx::installCore();
    ::testing::UnitTest::GetInstance()->listeners().Append(new HostReset);
    return RUN_ALL_TESTS();
}
