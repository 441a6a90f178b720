// The window tests run twice: on the offscreen platform and once more on a
// real X server. The second run used to be offscreen as well (the test
// program put its own platform over the one the run named), so nothing of
// it went through an X server.
#include <QGuiApplication>

#include "window_fixture.h"

namespace dvx::test {
namespace {

TEST_F(WindowTest, RunsOnThePlatformTheRunNames) {
    const QByteArray wanted = qgetenv("DRAVEX_WINDOW_TEST_PLATFORM");
    if (wanted.isEmpty()) GTEST_SKIP() << "this run names no platform";
    EXPECT_EQ(QGuiApplication::platformName().toStdString(), wanted.toStdString());
    EXPECT_TRUE(window->isVisible());
}

}  // namespace
}  // namespace dvx::test
