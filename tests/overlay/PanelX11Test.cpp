// The real panels on an X server with a window manager: they appear and take
// clicks without taking the keyboard focus from the focused window, the
// toast lets clicks through, and both carry the states that keep them on
// every desktop and out of the taskbar.
//
// The window manager must not disturb the other tests on the shared test
// display, so the test starts a private X server with a window manager of its
// own and runs the checks (PanelProbe.cpp) in a child process there.
#include "support/WindowManagerDisplay.h"

#include <gtest/gtest.h>

namespace {

TEST(PanelsUnderWindowManager, PanelsNeverTakeTheFocus)
{
    if (const std::optional<QString> missing = ondral::test::WindowManagerDisplay::missing())
        GTEST_SKIP() << missing->toStdString();
    const ondral::test::WindowManagerDisplay display;
    ASSERT_FALSE(display.display().isEmpty()) << display.problem().toStdString();

    const auto probe = display.run(QStringLiteral(ONDRAL_PANEL_PROBE));
    EXPECT_EQ(probe.exitCode, 0) << probe.output.toStdString();
    EXPECT_TRUE(probe.output.contains("[  PASSED  ] 5 tests")) << probe.output.toStdString();
}

}  // namespace
