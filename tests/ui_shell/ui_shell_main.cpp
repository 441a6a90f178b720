// Test main: a QApplication on the offscreen platform.
#include <QApplication>
#include <gtest/gtest.h>

#include "app/core_startup.h"

int main(int argc, char** argv) {
    // Offscreen unless a platform is named (the X server run names xcb).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    dvx::installCore();
    return RUN_ALL_TESTS();
}
