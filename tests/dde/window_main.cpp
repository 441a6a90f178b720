// Test main of the window's exchange tests: a QApplication on the
// offscreen platform.
#include <QApplication>
#include <gtest/gtest.h>

#include "app/core_startup.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    dvx::installCore();
    return RUN_ALL_TESTS();
}
