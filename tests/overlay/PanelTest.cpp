/*
 * Checks the floating panels against fakes: where a panel lands on the pointer's screen, the
 * window flags of the overlay and the toast, how a hosted view and its shape fill or cut the
 * panel, how the toast presenter replaces and hides toasts, and how a warning wraps. Fake screens
 * and a fake desktop stand in for the display. A manual clock drives the scheduler, so a scheduled
 * hide runs only when a test advances it, while fades still run on Qt's event loop.
 */
#include "overlay/InvisibleWindow.h"
#include "overlay/Painting.h"
#include "overlay/PresetChangeToast.h"
#include "overlay/PresetToastPresenter.h"
#include "overlay/ToastWindow.h"
#include "platform/fake/FakeFloatingPanels.h"
#include "platform/fake/FakeScreenProvider.h"
#include "platform/fake/ManualClock.h"
#include "platform/fake/ManualScheduler.h"
#include "support/QtPrinters.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace ondral;
using platform::fake::FakeFloatingPanels;
using platform::fake::FakeScreenProvider;
using platform::fake::ManualClock;
using platform::fake::ManualScheduler;

namespace {

// Each expected origin centres the 340-wide panel on its screen with the panel's bottom 64 above
// that screen's bottom: on the primary screen x = (1440 - 340) / 2 = 550 and y = 900 - 64 - 85 =
// 751.
TEST(PanelPlacementTest, CentredAboveTheBottomOfThePointersScreen)
{
    // The primary screen, a second one to its left and a third one below it.
    const QList<QRect> screens{QRect(0, 0, 1440, 900), QRect(-1920, -180, 1920, 1080), QRect(0, 900, 1280, 1024)};
    const QSize panel(340, 85);
    // A pointer of nullopt means its position is unknown; an origin of nullopt means no screen
    // holds the pointer, so nothing is placed.
    struct Case {
        const char* what;
        std::optional<QPoint> pointer;
        std::optional<QPoint> origin;
    };
    // QRect excludes x = left + width and y = top + height, so (1440, 10) and (10, 1924) lie just
    // outside every screen, while (1279, 1923) is the last pixel of the bottom screen.
    const Case cases[] = {
        {"primary", QPoint(10, 10), QPoint(550, 900 - 64 - 85)},
        {"left screen: negative x", QPoint(-5, 0), QPoint(-1920 + 790, -180 + 1080 - 64 - 85)},
        {"below", QPoint(1279, 1923), QPoint(470, 900 + 1024 - 64 - 85)},
        {"on the right edge of the right-most screen", QPoint(1440, 10), std::nullopt},
        {"on the bottom edge of the bottom screen", QPoint(10, 1924), std::nullopt},
        {"in the gap beside the bottom screen", QPoint(1300, 1000), std::nullopt},
        {"unknown pointer", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(panelOriginOnPointerScreen(screens, c.pointer, panel, 64), c.origin) << c.what;
    EXPECT_EQ(panelOriginOnPointerScreen({}, QPoint(0, 0), panel, 64), std::nullopt);
}

// Members are built in declaration order: the scheduler needs the clock, and the services bundle
// needs the screens, the desktop and the scheduler, so this order must be kept.
class PanelFixture : public ::testing::Test {
protected:
    FakeScreenProvider screens;
    FakeFloatingPanels desktop;
    ManualClock clock;
    ManualScheduler scheduler{clock};
    PanelServices services{screens, desktop, scheduler};
};

TEST_F(PanelFixture, OverlayPanelTakesNoFocusAndSitsSixtyFourAboveTheBottom)
{
    // Screens and pointer are set before the panel exists because its constructor places it: on
    // the left screen x = -1920 + (1920 - 340) / 2 = -1130.
    screens.screens = {QRect(0, 0, 1440, 900), QRect(-1920, 0, 1920, 1080)};
    screens.pointer = QPoint(-100, 500);
    InvisibleWindow panel(services);
    EXPECT_EQ(panel.size(), QSize(340, 85));
    EXPECT_EQ(panel.pos(), QPoint(-1130, 1080 - 64 - 85));
    const Qt::WindowFlags flags = panel.windowFlags();
    for (const Qt::WindowType flag : {Qt::Tool, Qt::FramelessWindowHint, Qt::WindowDoesNotAcceptFocus,
                                      Qt::WindowStaysOnTopHint, Qt::NoDropShadowWindowHint})
        EXPECT_TRUE(flags.testFlag(flag)) << flag;
    EXPECT_FALSE(flags.testFlag(Qt::WindowTransparentForInput));
    EXPECT_FALSE(flags.testFlag(Qt::BypassWindowManagerHint));
    EXPECT_TRUE(panel.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(panel.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(panel.testAttribute(Qt::WA_DeleteOnClose));

    // Showing hands the native window to the fake desktop exactly once, which records it in
    // prepared.
    panel.show();
    ASSERT_EQ(desktop.prepared.size(), 1);
    EXPECT_EQ(desktop.prepared.front(), panel.windowHandle());
    // The panel lives on the stack, so closing it must not delete it as well.
    panel.setAttribute(Qt::WA_DeleteOnClose, false);
}

TEST_F(PanelFixture, APointerOnNoScreenLeavesTheNewPanelAtTheOrigin)
{
    screens.pointer = QPoint(1440, 900);  // the excluded corner of the only screen
    InvisibleWindow panel(services);
    EXPECT_EQ(panel.pos(), QPoint(0, 0));
    // With no screen holding the pointer the constructor leaves the panel at (0, 0);
    // positionOnActiveScreen reads the pointer again and places it at (550, 900 - 64 - 85 = 751).
    screens.pointer = QPoint(100, 100);
    panel.positionOnActiveScreen();
    EXPECT_EQ(panel.pos(), QPoint(550, 751));
}

TEST_F(PanelFixture, HostedViewFillsThePanelAndIsReplaced)
{
    InvisibleWindow panel(services);
    QPointer<QWidget> first = new QWidget;
    panel.setContentView(first);
    EXPECT_EQ(first->parentWidget(), &panel);
    EXPECT_EQ(first->geometry(), panel.rect());
    // The previous view is deleted at once, not through a deferred delete, since no events are
    // processed before its QPointer is checked.
    panel.setContentView(new QWidget);
    EXPECT_TRUE(first.isNull());
}

TEST_F(PanelFixture, WithoutACompositorThePanelIsOpaqueAndCutToItsContentsShape)
{
    desktop.compositor = false;
    InvisibleWindow panel(services);
    EXPECT_FALSE(panel.isTranslucent());
    EXPECT_FALSE(panel.testAttribute(Qt::WA_TranslucentBackground));
    // Without a compositor the window mask comes from the declared shape: (170, 40) is inside the
    // card, (31, 8) falls in the 22-radius corner, and (5, 40) lies left of the card's x = 30.
    QPainterPath card;
    card.addRoundedRect(QRectF(30, 7, 280, 70), 22, 22);
    panel.setContentShape(card);
    EXPECT_TRUE(panel.mask().contains(QPoint(170, 40)));
    EXPECT_FALSE(panel.mask().contains(QPoint(31, 8)));  // the rounded corner is cut away
    EXPECT_FALSE(panel.mask().contains(QPoint(5, 40)));
}

TEST_F(PanelFixture, AViewDeclaresItsShapeInItsOwnCoordinates)
{
    desktop.compositor = false;
    InvisibleWindow panel(services);
    auto* host = new QWidget;
    panel.setContentView(host);
    auto* view = new QWidget(host);
    // The host fills the panel from (0, 0), so the view's shape (0, 0, 100, 40) lands at (40, 20)
    // to (140, 60) in panel coordinates.
    view->setGeometry(40, 20, 100, 40);
    FloatingPanel::declareContentShape(*view, overlay::roundedRect(QRectF(0, 0, 100, 40), 8));
    EXPECT_TRUE(panel.mask().contains(QPoint(90, 40)));   // the view's centre, in the panel
    EXPECT_FALSE(panel.mask().contains(QPoint(20, 10)));  // where the shape would lie untranslated
    EXPECT_FALSE(panel.mask().contains(QPoint(41, 21)));  // the rounded corner is cut away

    QWidget loose;  // outside a panel there is nothing to cut
    FloatingPanel::declareContentShape(loose, overlay::roundedRect(QRectF(0, 0, 10, 10), 2));
    EXPECT_TRUE(loose.mask().isEmpty());
}

TEST_F(PanelFixture, ToastPanelLetsClicksThroughAndSitsAboveTheOverlay)
{
    InvisibleWindow overlay(services);
    // Both panels are placed on the same pointer screen, so their horizontal centres match and
    // only the height above the bottom differs.
    ToastWindow toast(services);
    EXPECT_EQ(toast.size(), QSize(200, 60));
    EXPECT_TRUE(toast.windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(toast.windowFlags().testFlag(Qt::BypassWindowManagerHint));  // no frame to catch the clicks
    EXPECT_TRUE(toast.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_FALSE(toast.windowFlags().testFlag(Qt::NoDropShadowWindowHint));
    // 36 higher: bottom edges at 64 and 100 above the screen's bottom.
    EXPECT_EQ(overlay.geometry().bottom() - toast.geometry().bottom(), 36);
    EXPECT_EQ(toast.geometry().center().x(), overlay.geometry().center().x());
}

TEST_F(PanelFixture, ToastPanelWidensForALongName)
{
    ToastWindow panel(services);
    CustomPreset preset;
    preset.name = QStringLiteral("A rather long name for a custom preset");
    panel.setContentView(new PresetChangeToast(std::nullopt, preset, true));
    EXPECT_GT(panel.width(), 200);
    EXPECT_GE(panel.width(), panel.contentView()->sizeHint().width());
    EXPECT_EQ(panel.height(), 60);
}

TEST_F(PanelFixture, TwoPresetChangesHalfASecondApart)
{
    desktop.compositor = false;  // shows and hides at once, no fade
    PresetToastPresenter presenter(services);
    presenter.present(TranscriptionPreset::Grammar, std::nullopt, false);
    QPointer<ToastWindow> first = presenter.currentPanel();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());

    scheduler.advance(500ms);
    presenter.present(TranscriptionPreset::Email, std::nullopt, true);
    QPointer<ToastWindow> second = presenter.currentPanel();
    EXPECT_NE(first, second);
    // The old panel is closed at once but deleted through a deferred delete, so it disappears only
    // once DeferredDelete events are sent.
    EXPECT_TRUE(first.isNull() || !first->isVisible());  // closed at once
    EXPECT_TRUE(second->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());  // and released

    // Each hide counts from its own panel's presentation: the second was shown at 500 ms and hides
    // 1500 ms later, so it is still visible at 1999 ms in total and hidden at 2000 ms.
    scheduler.advance(1000ms);  // the first one's hide would be due now
    EXPECT_TRUE(second->isVisible());
    scheduler.advance(499ms);
    EXPECT_TRUE(second->isVisible());
    scheduler.advance(1ms);
    EXPECT_FALSE(second->isVisible());
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(PanelFixture, APendingHideOfAReleasedPanelDoesNothing)
{
    auto* panel = new ToastWindow(services);
    panel->showAnimated();
    panel->hideAfter(1500ms);
    delete panel;
    // Deleting the panel withdraws its pending hide from the scheduler, so advancing past 1500 ms
    // runs nothing.
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    scheduler.advance(2s);  // would crash on a dangling panel
}

TEST_F(PanelFixture, WithACompositorTheToastFadesInAndOut)
{
    ToastWindow panel(services);
    panel.setAttribute(Qt::WA_DeleteOnClose, false);
    panel.showAnimated();
    EXPECT_TRUE(panel.isVisible());
    EXPECT_LT(panel.windowOpacity(), 0.5);
    // The fade runs on Qt's event loop, not on the manual scheduler, so the test waits in real
    // time, for at most 2000 ms.
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel.windowOpacity() == 1.0; }, 2000));

    panel.hideAfter(100ms);
    // Advancing the manual scheduler only starts the fade-out; the panel stays visible until its
    // opacity reaches 0.
    scheduler.advance(100ms);
    EXPECT_TRUE(panel.isVisible());  // fading
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel.isVisible(); }, 2000));
    EXPECT_EQ(panel.windowOpacity(), 0.0);
}

TEST(WarningText, AFailureIsWrappedWholeAndElidedOnlyBeyondTheLinesThatFit)
{
    const QFont font = DesignSystem::Fonts::systemFont(11, QFont::Medium);
    const QString error = QStringLiteral("Network error: Could not connect to the server. The transcription service at "
                                         "http://127.0.0.1:8080/functions/v1/transcribe did not answer");
    const qreal width = 236;
    // With room for up to 4 lines the whole message wraps without loss. The lines are compared
    // without spaces because spaces at the breaks may be dropped, and each line must be at most
    // 236 wide in this font.
    const QStringList lines = overlay::wrappedLines(error, font, width, 4);
    ASSERT_GT(lines.size(), 1);
    EXPECT_EQ(lines.join(QString()).remove(QLatin1Char(' ')), QString(error).remove(QLatin1Char(' ')))
        << "nothing cut off";
    for (const QString& line : lines)
        EXPECT_LE(QFontMetricsF(font).horizontalAdvance(line), width) << line.toStdString();

    // With one line allowed the text no longer fits, so that line ends in an ellipsis; a text that
    // fits comes back as one unchanged line.
    const QStringList cut = overlay::wrappedLines(error, font, width, 1);
    ASSERT_EQ(cut.size(), 1);
    EXPECT_TRUE(cut[0].endsWith(QChar(0x2026))) << "elided only where no line is left";
    EXPECT_EQ(overlay::wrappedLines(QStringLiteral("short"), font, width, 3), QStringList{"short"});
}

}  // namespace
