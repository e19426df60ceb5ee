// The transcription views as widgets over their models, and the window that
// hosts them, offscreen with a fake dictation.
#include "overlay/CompactTranscriptionView.h"
#include "overlay/HUDTranscriptionView.h"
#include "overlay/InvisibleWindow.h"
#include "overlay/LiveRecordingWaveform.h"
#include "overlay/PillTranscriptionView.h"
#include "overlay/RecordingTimeView.h"
#include "overlay/SymbolButton.h"
#include "overlay/TranscriptionOverlay.h"
#include "platform/fake/FakeFloatingPanels.h"
#include "platform/fake/FakeScreenProvider.h"
#include "platform/fake/RecordingSystemSettings.h"

#include "OverlayFixture.h"

#include <QEnterEvent>
#include <QTest>

using namespace std::chrono_literals;
using namespace ondral;
using test::FakeTranscriptionService;

namespace {

// Sends a synthetic enter or leave event straight to the widget, so hover handling runs without a
// real pointer; the enter event puts every position at (1, 1), which lies inside any widget at
// least 2 by 2.
void hover(QWidget* widget, bool inside)
{
    if (inside) {
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &leave);
    }
}

// Names used unqualified in the tests, such as transcription, hideRequests, presentedAlerts,
// microphone and advance, come from test::OverlayFixture, and every view below is built over its
// environment().
class TranscriptionViewsTest : public test::OverlayFixture {};

TEST_F(TranscriptionViewsTest, TheHeadsUpCardShowsTheStateAndOffersItsButtonsUnderThePointer)
{
    // The view listens to the fixture's transcription service, so each setState call below changes
    // what it shows without any further call to the view.
    HUDTranscriptionView view(environment());
    view.show();
    EXPECT_EQ(view.cardRect().size(), HUDTranscriptionView::kCardSize);
    transcription.setState(TranscriptionState::recording());
    EXPECT_TRUE(view.waveform()->isVisible());
    EXPECT_TRUE(view.waveform()->isRecording());
    EXPECT_EQ(view.waveform()->style().alignment, Qt::AlignBottom);
    // A failure replaces the waveform with an error line, so the waveform's visibility is what
    // tells the two states apart.
    transcription.setState(FakeTranscriptionService::failedWith(TranscriptionError(TranscriptionError::Kind::NetworkUnavailable)));
    EXPECT_FALSE(view.waveform()->isVisible()) << "the error line takes its place";

    // The buttons stay hidden until the pointer is over the card. Hover opacity is animated, so
    // qWaitFor polls for up to 1000 ms until it reaches 1.0 instead of checking at once.
    EXPECT_FALSE(view.cancelButton()->isVisible());
    // The enter event goes to the child named "hudCard", not to the view, and that is enough to
    // mark the model as hovered.
    hover(view.findChild<QWidget*>(QStringLiteral("hudCard")), true);
    EXPECT_TRUE(view.model().isHovered());
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.hoverOpacity() == 1.0; }, 1000));
    EXPECT_TRUE(view.cancelButton()->isVisible());
    EXPECT_EQ(view.cancelButton()->toolTip(), "Cancel");
    EXPECT_EQ(view.stopButton()->toolTip(), "Stop (Shift+Super+R)");

    QTest::mouseClick(view.cancelButton(), Qt::LeftButton);
    // Events posted by the click are delivered before the calls and the hide count are read.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(transcription.calls, QStringList{"cancel"});
    EXPECT_EQ(hideRequests, 1);
}

TEST_F(TranscriptionViewsTest, TheCompactCapsuleShowsTheStateAndStopsOnlyWhileRecording)
{
    CompactTranscriptionView view(environment());
    view.show();
    // The widget is 24 larger than its capsule on each axis: 324 - 300 = 24 and 68 - 44 = 24.
    EXPECT_EQ(view.size(), QSize(324, 68));
    EXPECT_EQ(view.capsuleRect().size(), QSize(300, 44));
    // Before any recording the clock is hidden and stop cannot be pressed.
    EXPECT_FALSE(view.timeView()->isVisible());
    EXPECT_FALSE(view.stopButton()->isEnabled());

    transcription.setState(TranscriptionState::recording());
    EXPECT_TRUE(view.timeView()->isVisible());
    EXPECT_TRUE(view.stopButton()->isEnabled());
    EXPECT_EQ(view.waveform()->style().alignment, Qt::AlignVCenter);
    EXPECT_FALSE(view.cancelButton()->isVisible());
    // The fake service answers stop by moving to Processing, and the stop button is then drawn
    // dimmed at 0.4 opacity.
    QTest::mouseClick(view.stopButton(), Qt::LeftButton);
    EXPECT_EQ(transcription.state().kind(), TranscriptionState::Kind::Processing);
    EXPECT_EQ(view.stopButton()->drawnOpacity(), 0.4);

    // Once the recording has ended, the transcription can be cancelled.
    transcription.setState(TranscriptionState::transcribing());
    // While transcribing, cancel takes the stop button's place and the clock stays, showing the
    // word instead of a stopped 0:00.
    EXPECT_FALSE(view.stopButton()->isVisible());
    EXPECT_TRUE(view.cancelButton()->isVisible());
    EXPECT_TRUE(view.cancelButton()->isEnabled());
    EXPECT_TRUE(view.timeView()->isVisible());
    EXPECT_EQ(view.timeView()->accessibleDescription(), "Transcribing…") << "not the stopped clock's 0:00";

    transcription.setState(FakeTranscriptionService::failedWith(TranscriptionError(TranscriptionError::Kind::InvalidResponse)));
    EXPECT_TRUE(view.errorView()->isVisible());
    EXPECT_FALSE(view.waveform()->isVisible());
    EXPECT_FALSE(view.timeView()->isVisible());
    // mid(1) skips the call recorded by the earlier stop click, so only the retry's reset and
    // start are compared.
    QTest::mouseClick(view.errorView()->retryButton(), Qt::LeftButton);
    EXPECT_EQ(transcription.calls.mid(1), (QStringList{"reset", "start"}));

    // From the failed state, cancel brings the fake service back to Idle.
    transcription.setState(FakeTranscriptionService::failedWith(TranscriptionError(TranscriptionError::Kind::InvalidResponse)));
    QTest::mouseClick(view.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(transcription.calls.last(), "cancel");
    EXPECT_EQ(transcription.state().kind(), TranscriptionState::Kind::Idle);
}

TEST_F(TranscriptionViewsTest, ThePillHostsANewCompactViewWhileRecording)
{
    PillTranscriptionView view(environment());
    view.show();
    EXPECT_EQ(view.size(), QSize(340, 84));
    EXPECT_EQ(view.pillRect().size(), QSizeF(80, 24));

    // Hovering expands the pill; the expansion is animated, so the test waits up to 2000 ms for it
    // to finish before clicking.
    hover(&view, true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.expansion() == 1.0; }, 2000));
    const QPoint onPill = view.pillRect().center().toPoint();
    QTest::mouseClick(&view, Qt::LeftButton, {}, onPill);
    EXPECT_EQ(transcription.calls, QStringList{"start"});
    // A QPointer becomes null when its object is destroyed, which lets the test prove later that
    // this compact view was deleted.
    QPointer<CompactTranscriptionView> compact = view.compactView();
    ASSERT_TRUE(compact);
    EXPECT_TRUE(compact->isVisible());

    // The recorder cannot open the microphone: the compact view shows the
    // failure (and asks for the alert); dismissing it brings the pill back.
    microphone.status = platform::MicrophoneAuthorization::NotDetermined;
    // With microphone access not yet decided, this failure asks for exactly one microphone alert,
    // and the same compact view stays to show the error.
    transcription.setState(FakeTranscriptionService::failedWith(TranscriptionError(TranscriptionError::Kind::AudioDeviceUnavailable)));
    EXPECT_EQ(presentedAlerts, std::vector<PermissionType>{PermissionType::Microphone});
    EXPECT_EQ(view.compactView(), compact);
    EXPECT_TRUE(compact->errorView()->isVisible());
    QTest::mouseClick(compact->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(view.compactView(), nullptr);
    // Cancelling removes the compact view with a deferred delete; flushing DeferredDelete events
    // destroys it here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(compact);

    // A new recording builds another compact view whose 50 levels all start at zero, not the old
    // view's history.
    transcription.setState(TranscriptionState::recording());
    ASSERT_NE(view.compactView(), nullptr);
    EXPECT_EQ(view.compactView()->model().audioLevels(), std::vector<float>(50, 0.0f)) << "a new view each time";
}

class TranscriptionOverlayTest : public test::OverlayFixture {
protected:
    platform::fake::RecordingSystemSettings systemSettings;
    platform::fake::FakeScreenProvider screens;
    platform::fake::FakeFloatingPanels desktop;
    // Members are initialised in declaration order, and the fixture base before them, so every
    // service and the three fakes exist before the overlay is built over them.
    TranscriptionOverlay overlay{{transcription, shortcuts, settings, notifications, clock, scheduler, microphone,
                                  accessibility, systemSettings, frontApplication, {screens, desktop, scheduler}}};
};

TEST_F(TranscriptionOverlayTest, EachStyleOpensInANewPanelThatNeverTakesTheFocus)
{
    overlay.open(InterfaceStyle::Hud);
    QPointer<InvisibleWindow> first = overlay.panel();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_NE(qobject_cast<HUDTranscriptionView*>(first->contentView()), nullptr);
    EXPECT_TRUE(first->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    // Both the window flag and the show-without-activating attribute keep the panel from taking
    // focus.
    EXPECT_TRUE(first->testAttribute(Qt::WA_ShowWithoutActivating));

    overlay.open(InterfaceStyle::Compact);
    // Opening another style replaces the panel; the earlier one goes by deferred delete, so posted
    // deletes are flushed before the QPointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first) << "the window shown before is closed";
    ASSERT_TRUE(overlay.isOpen());
    EXPECT_NE(qobject_cast<PillTranscriptionView*>(overlay.panel()->contentView()), nullptr);

    overlay.close();
    EXPECT_FALSE(overlay.isOpen());
}

TEST_F(TranscriptionOverlayTest, AClosedViewsPendingCloseNeverReachesTheNextWindow)
{
    overlay.open(InterfaceStyle::Hud);
    transcription.setState(TranscriptionState::recording());
    // A completed dictation leaves a close pending on the first window.
    transcription.setState(FakeTranscriptionService::completedWith(QStringLiteral("Hi")));
    // The next dictation opens a new window before the first one's close is due.
    overlay.open(InterfaceStyle::Hud);
    transcription.setState(TranscriptionState::recording());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Five seconds pass after the first view is gone; if its pending close still reached the new
    // window, hideRequests would no longer be 0.
    advance(5s);
    EXPECT_EQ(hideRequests, 0);
    EXPECT_TRUE(overlay.isOpen());
}

TEST_F(TranscriptionOverlayTest, ThePermissionAlertOutlivesTheViewThatAskedForIt)
{
    overlay.open(InterfaceStyle::Compact);
    microphone.status = platform::MicrophoneAuthorization::NotDetermined;
    transcription.setState(TranscriptionState::recording());
    transcription.setState(FakeTranscriptionService::failedWith(TranscriptionError(TranscriptionError::Kind::MicrophonePermissionDenied)));
    // The alert is asked for while the compact view is open; closing the overlay and deleting the
    // view must leave the alert window shown.
    overlay.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NE(overlay.permissionAlerts().window(), nullptr);
    EXPECT_TRUE(overlay.permissionAlerts().window()->isVisible());
    EXPECT_EQ(overlay.permissionAlerts().window()->view()->model().type(), PermissionType::Microphone);
}

}  // namespace
