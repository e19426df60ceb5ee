// The pill overlay's model against a fake dictation on a manual clock.
#include "overlay/PillTranscriptionModel.h"

#include "OverlayFixture.h"

using namespace std::chrono_literals;
using namespace ondral;
using test::FakeTranscriptionService;
using Content = PillTranscriptionModel::Content;
using Motion = PillTranscriptionModel::Motion;

namespace {

// moves records every expandedChanged in order, together with its motion, so tests can check both
// the direction and the kind of each move.
class PillModelTest : public test::OverlayFixture {
protected:
    PillModelTest()
    {
        // The model is the connection's context, so the lambda is no longer called once the model
        // is destroyed.
        QObject::connect(&model, &PillTranscriptionModel::expandedChanged, &model,
                         [this](bool expanded, Motion motion) { moves.push_back({expanded, motion}); });
    }

    PillTranscriptionModel model{environment()};
    std::vector<std::pair<bool, Motion>> moves;
};

TEST_F(PillModelTest, HoverExpandsAndLeavingCollapsesAfterAMoment)
{
    EXPECT_EQ(model.content(), Content::Collapsed);
    model.setHovered(true);
    EXPECT_EQ(model.content(), Content::Expanded);

    // Leaving starts a 150 ms collapse: at 149 ms the pill is still expanded, and at 150 ms it
    // collapses with a Hover move.
    model.setHovered(false);
    advance(149ms);
    EXPECT_TRUE(model.isExpanded());
    advance(1ms);
    EXPECT_EQ(model.content(), Content::Collapsed);
    EXPECT_EQ(moves, (std::vector<std::pair<bool, Motion>>{{true, Motion::Hover}, {false, Motion::Hover}}));

    // Out and back in within the delay: it stays expanded, without a new move.
    model.setHovered(true);
    model.setHovered(false);
    advance(100ms);
    model.setHovered(true);
    advance(1s);
    EXPECT_TRUE(model.isExpanded());
    EXPECT_EQ(moves.size(), 3u);
}

TEST_F(PillModelTest, TheCompactViewShowsTheDictationUntilItEndsOrAfterItFailed)
{
    const TranscriptionState failed =
        FakeTranscriptionService::failedWith(TranscriptionError(TranscriptionError::Kind::RequestTimeout));
    // While a dictation is processing, transcribing or failed, hovering shows the compact content
    // instead of expanding.
    for (const TranscriptionState& shown : {TranscriptionState::processing(), TranscriptionState::transcribing(), failed}) {
        SCOPED_TRACE(shown.caseName().toStdString());
        transcription.setState(shown);
        model.setHovered(true);
        EXPECT_EQ(model.content(), Content::Compact);
        EXPECT_FALSE(model.isExpanded());
        model.setHovered(false);
    }
    // Completed: the overlay goes as it looked, or rests when it stays.
    settings.setInterfaceStyle(QStringLiteral("compact"));
    settings.setAlwaysVisibleInCompact(false);
    // In the compact style without always-visible, a completed dictation stays compact until
    // kHideAfterCompleted has passed.
    transcription.setState(FakeTranscriptionService::completedWith(QStringLiteral("Hi")));
    EXPECT_EQ(model.content(), Content::Compact);
    QSignalSpy changes(&model, &PillTranscriptionModel::changed);
    advance(PillTranscriptionModel::kHideAfterCompleted);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(changes.count(), 1) << "still there after its close had its turn, it rests";
    EXPECT_EQ(model.content(), Content::Collapsed);
    // When the overlay stays visible, completion collapses the content at once.
    settings.setAlwaysVisibleInCompact(true);
    transcription.setState(TranscriptionState::transcribing());
    transcription.setState(FakeTranscriptionService::completedWith(QStringLiteral("Hi")));
    EXPECT_EQ(model.content(), Content::Collapsed);
}

TEST_F(PillModelTest, AClickCollapsesAtOnceAndStartsARecording)
{
    model.setHovered(true);
    // Starting collapses immediately, calls start once on the service and clears the hover, so the
    // pointer must enter again before the pill expands.
    model.startRecording();
    EXPECT_EQ(moves.back(), std::make_pair(false, Motion::Immediate));
    EXPECT_EQ(transcription.calls, QStringList{"start"});
    EXPECT_EQ(model.content(), Content::Compact);
    EXPECT_FALSE(model.isHovered()) << "a recording clears the hover";

    // After the recording the pointer must leave and come back to expand it.
    transcription.setState(TranscriptionState::idle());
    // Idle after a recording collapses the pill, and because the hover was cleared, setting it
    // again counts as a change and expands.
    EXPECT_EQ(model.content(), Content::Collapsed);
    model.setHovered(true);
    EXPECT_EQ(model.content(), Content::Expanded);
}

TEST_F(PillModelTest, AFailedStartShowsTheFailureInTheCompactView)
{
    // The fake start fails with a permission error, and the failed state is seen only after posted
    // events are sent; the compact view then shows it and no hide is requested.
    transcription.startFailure = std::make_exception_ptr(TranscriptionError(TranscriptionError::Kind::MicrophonePermissionDenied));
    model.setHovered(true);
    model.startRecording();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(transcription.state().kind(), TranscriptionState::Kind::Failed);
    EXPECT_EQ(model.content(), Content::Compact) << "the compact view shows the failure";
    EXPECT_FALSE(model.isExpanded());
    EXPECT_EQ(hideRequests, 0) << "a failure asks for nothing";
}

TEST_F(PillModelTest, AChangeOfTheDictationCollapsesWithItsOwnSpring)
{
    // The overlay stays: a completed dictation leaves the pill at rest.
    settings.setInterfaceStyle(QStringLiteral("compact"));
    settings.setAlwaysVisibleInCompact(true);
    model.setHovered(true);
    transcription.setState(FakeTranscriptionService::completedWith(QStringLiteral("Hi")));
    // A dictation change collapses with the StateChange motion and clears the hover.
    EXPECT_EQ(moves.back(), std::make_pair(false, Motion::StateChange));
    EXPECT_FALSE(model.isHovered());

    model.setHovered(false);
    model.setHovered(true);
    // Hover off, on and off leaves a collapse pending, and the next state change cancels it.
    model.setHovered(false);  // a collapse pending
    ASSERT_TRUE(model.isCollapsePending());
    transcription.setState(TranscriptionState::idle());
    EXPECT_FALSE(model.isCollapsePending());
}

TEST_F(PillModelTest, TheRecordingFlagFollowsTheDictation)
{
    // The recording shortcut counts as active only while the state is recording.
    transcription.setState(TranscriptionState::recording());
    EXPECT_TRUE(shortcuts.isRecordingShortcutActive());
    transcription.setState(TranscriptionState::processing());
    EXPECT_FALSE(shortcuts.isRecordingShortcutActive());
}

TEST_F(PillModelTest, CompletionClosesTheOverlayUnlessItShouldStayVisible)
{
    struct Case {
        const char* style;
        bool alwaysVisible;
        int requests;
    };
    // Only the exact style string compact with always-visible set avoids the hide; every other
    // combination requests one.
    const Case cases[] = {
        {"compact", true, 0},
        {"compact", false, 1},
        {"hud", true, 1},
        {"full", true, 1},
        {"Compact", true, 1},  // only exactly "compact" is the compact style
    };
    for (const Case& c : cases) {
        hideRequests = 0;
        settings.setInterfaceStyle(QString::fromLatin1(c.style));
        settings.setAlwaysVisibleInCompact(c.alwaysVisible);
        transcription.setState(TranscriptionState::recording());
        transcription.setState(FakeTranscriptionService::completedWith(QStringLiteral("Hi")));
        // The hide is not requested by 499 ms after completion, but it is by 1499 ms.
        advance(499ms);
        EXPECT_EQ(hideRequests, 0) << c.style << c.alwaysVisible;
        advance(1s);
        EXPECT_EQ(hideRequests, c.requests) << c.style << c.alwaysVisible;
    }

    // A new dictation within the half second keeps its overlay.
    settings.setAlwaysVisibleInCompact(false);
    transcription.setState(TranscriptionState::recording());
    transcription.setState(FakeTranscriptionService::completedWith(QStringLiteral("Once")));
    // A new recording before the hide is due cancels it, so nothing is requested even 2 s later.
    transcription.setState(TranscriptionState::recording());
    hideRequests = 0;
    advance(2s);
    EXPECT_EQ(hideRequests, 0);
}

// The tray's Cancel Transcription, or the compact view's cancel, leaves
// nothing under way: the overlay goes at once unless it stays visible. The
// compact view's retry resets, then records: its overlay stays.
TEST_F(PillModelTest, NothingUnderWayAnyMoreClosesTheOverlayAtOnceUnlessItStays)
{
    settings.setInterfaceStyle(QStringLiteral("compact"));
    for (const bool staysVisible : {false, true}) {
        settings.setAlwaysVisibleInCompact(staysVisible);
        hideRequests = 0;
        transcription.setState(TranscriptionState::transcribing());
        transcription.setState(TranscriptionState::idle());
        // Returning to idle schedules the hide with no delay, so it runs on the next advance, even
        // one of 0 ms; with always-visible set nothing is requested, and both cases end collapsed.
        advance(0ms);
        EXPECT_EQ(hideRequests, staysVisible ? 0 : 1) << staysVisible;
        EXPECT_EQ(model.content(), Content::Collapsed) << staysVisible;
    }

    settings.setAlwaysVisibleInCompact(false);
    transcription.setState(FakeTranscriptionService::failedWith(TranscriptionError(TranscriptionError::Kind::RequestTimeout)));
    hideRequests = 0;
    // Retry resets and records again, so the overlay stays and the content is still compact 10 s
    // later.
    static_cast<void>(transcription.retry());
    advance(10s);
    EXPECT_EQ(hideRequests, 0);
    EXPECT_EQ(model.content(), Content::Compact);
}

}  // namespace
