// Where a top-level window opens and how large: inside the free area of its
// screen, the window manager's frame included.
#include "platform/WindowPlacement.h"

#include "platform/fake/FakeScreenProvider.h"

#include <gtest/gtest.h>

using namespace ondral::platform;

namespace {

QRect frameOf(const WindowPlacement& placement, const QMargins& frame)
{
    return QRect(placement.position, placement.size.grownBy(frame));
}

TEST(WindowPlacementTest, EveryWindowLiesInsideTheFreeAreaOfItsScreen)
{
    const struct {
        const char* what;
        QRect area;
    } screens[] = {
        {"1280x1024", QRect(0, 0, 1280, 1024)},
        {"1280x1024 at scale 2", QRect(0, 0, 640, 512)},
        {"800x600", QRect(0, 0, 800, 600)},
        {"a second screen at an offset, under a panel", QRect(1280, 32, 1920, 1048)},
        {"a screen left of and below the primary", QRect(-1024, 200, 1024, 768)},
    };
    const struct {
        const char* what;
        QMargins margins;
    } frames[] = {
        {"assumed frame", kAssumedWindowFrame},
        {"thin frame", QMargins(1, 22, 1, 1)},
        {"frameless", QMargins()},
    };
    // Positions relative to the area's top-left corner.
    const struct {
        const char* what;
        QSize size;
        std::optional<QPoint> kept;
        std::optional<QPoint> centre;
    } windows[] = {
        {"onboarding, centred", QSize(700, 600), std::nullopt, std::nullopt},
        {"settings, centred", QSize(800, 650), std::nullopt, std::nullopt},
        {"small, centred", QSize(300, 200), std::nullopt, std::nullopt},
        {"kept inside", QSize(300, 200), QPoint(20, 60), std::nullopt},
        {"kept above and left of the screen", QSize(800, 650), QPoint(-300, -200), std::nullopt},
        {"kept hanging off the bottom right", QSize(800, 650), QPoint(1100, 900), std::nullopt},
        {"kept larger than any screen", QSize(2400, 1600), QPoint(0, 0), std::nullopt},
        {"over a parent in the corner", QSize(600, 700), std::nullopt, QPoint(5, 5)},
    };
    for (const auto& screen : screens) {
        for (const auto& frame : frames) {
            for (const auto& window : windows) {
                SCOPED_TRACE(std::string(screen.what) + ", " + frame.what + ", " + window.what);
                const QPoint origin = screen.area.topLeft();
                WindowRequest request{window.size, std::nullopt, std::nullopt};
                if (window.kept)
                    request.position = origin + *window.kept;
                if (window.centre)
                    request.centre = origin + *window.centre;
                const WindowPlacement placed = placeWindow(request, screen.area, frame.margins);
                const QRect outer = frameOf(placed, frame.margins);

                EXPECT_TRUE(screen.area.contains(outer)) << "frame, title bar included, inside the area";
                EXPECT_LE(placed.size.width(), window.size.width());
                EXPECT_LE(placed.size.height(), window.size.height());
                const bool fits = screen.area.size().expandedTo(window.size.grownBy(frame.margins)) == screen.area.size();
                if (fits) {
                    EXPECT_EQ(placed.size, window.size) << "as designed where the screen holds it";
                }
                if (request.position && screen.area.contains(QRect(*request.position, window.size.grownBy(frame.margins)))) {
                    EXPECT_EQ(placed.position, *request.position) << "a kept place inside the area stays";
                }
                if (!request.position && !request.centre && fits) {
                    EXPECT_LE((outer.center() - screen.area.center()).manhattanLength(), 2) << "centred";
                }
            }
        }
    }
}

TEST(WindowPlacementTest, TheTitleBarWinsWhereTheFrameAloneIsTooLarge)
{
    // The onboarding window on a 1280x1024 screen at scale 2, no compositor.
    EXPECT_EQ(placeWindow({QSize(700, 600), std::nullopt, std::nullopt}, QRect(0, 0, 640, 512), kAssumedWindowFrame),
              (WindowPlacement{QSize(620, 462), QPoint(0, 0)}));
    // A kept frame on a screen below the primary, moved up and in.
    EXPECT_EQ(placeWindow({QSize(800, 650), QPoint(900, 1500), std::nullopt}, QRect(0, 1024, 1280, 800), QMargins(1, 22, 1, 1)),
              (WindowPlacement{QSize(800, 650), QPoint(478, 1024 + 800 - 673)}));
    // An area smaller than the frame itself: the window keeps a pixel, its frame's corner at the area's.
    EXPECT_EQ(placeWindow({QSize(300, 200), QPoint(50, 50), std::nullopt}, QRect(10, 10, 15, 30), kAssumedWindowFrame),
              (WindowPlacement{QSize(1, 1), QPoint(10, 10)}));
}

TEST(WindowPlacementTest, AWindowOpensOnTheScreenOfWhatItBelongsToElseUnderThePointer)
{
    fake::FakeScreenProvider screens;
    const QRect primary(0, 0, 1280, 1024), second(1280, 0, 1920, 1080);
    const QRect primaryFree(0, 0, 1280, 990), secondFree(1280, 32, 1920, 1048);
    screens.screens = {primary, second};
    screens.available = {primaryFree, secondFree};
    const struct {
        const char* what;
        std::optional<QRect> near;
        std::optional<QPoint> pointer;
        QRect area;
    } cases[] = {
        {"pointer on the second screen", std::nullopt, QPoint(2000, 500), secondFree},
        {"pointer on the primary", std::nullopt, QPoint(10, 10), primaryFree},
        {"pointer in no screen", std::nullopt, QPoint(1300, 1100), primaryFree},
        {"pointer unknown", std::nullopt, std::nullopt, primaryFree},
        {"kept on the second screen, pointer on the primary", QRect(1500, 100, 800, 650), QPoint(10, 10), secondFree},
        {"straddling, mostly on the primary", QRect(600, 100, 800, 650), QPoint(2000, 10), primaryFree},
        {"off every screen", QRect(-3000, 0, 800, 650), QPoint(2000, 10), secondFree},
    };
    for (const auto& c : cases) {
        screens.pointer = c.pointer;
        EXPECT_EQ(openingArea(screens, c.near), c.area) << c.what;
    }

    // Without a list of free areas, a screen is free up to its edges; without screens there is no area.
    screens.available.clear();
    screens.pointer = QPoint(2000, 500);
    EXPECT_EQ(openingArea(screens), second);
    screens.screens.clear();
    EXPECT_TRUE(openingArea(screens).isNull());
}

}  // namespace
