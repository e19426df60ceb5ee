// The heads-up overlay's model against a fake dictation on a manual clock.
#include "overlay/HUDTranscriptionModel.h"

#include "OverlayFixture.h"
#include "audio/AudioRecorderError.h"

#include <cmath>
#include <limits>

using namespace std::chrono_literals;
using namespace ondral;
using test::FakeTranscriptionService;

namespace {

// The fixture's services are base classes and so exist before this member, which builds the model
// from their environment.
class HUDModelTest : public test::OverlayFixture {
protected:
    HUDTranscriptionModel model{environment()};
};

TEST_F(HUDModelTest, TheLevelLineAndTheClockFollowTheState)
{
    struct Case {
        const char* name;
        TranscriptionState state;
        HUDTranscriptionModel::LevelLine line;
        bool recording, processing;
        std::optional<QString> clockLabel;  // in place of the time, which has stopped
    };
    // Both the processing and the transcribing rows expect this label.
    const std::optional<QString> transcribing = QStringLiteral("Transcribing…");
    const Case cases[] = {
        {"idle", TranscriptionState::idle(), HUDTranscriptionModel::LevelLine::Waveform, false, false, std::nullopt},
        {"recording", TranscriptionState::recording(), HUDTranscriptionModel::LevelLine::Waveform, true, false,
         std::nullopt},
        {"processing", TranscriptionState::processing(), HUDTranscriptionModel::LevelLine::Waveform, false, true,
         transcribing},
        {"transcribing", TranscriptionState::transcribing(), HUDTranscriptionModel::LevelLine::Waveform, false, true,
         transcribing},
        {"failed", FakeTranscriptionService::failedWith(TranscriptionError(TranscriptionError::Kind::NetworkUnavailable)),
         HUDTranscriptionModel::LevelLine::Error, false, false, std::nullopt},
    };
    // The rows run in order on one model, so the states go idle, recording, processing,
    // transcribing, failed, and the last row leaves the failure in place for the error text below.
    for (const Case& c : cases) {
        transcription.setState(c.state);
        EXPECT_EQ(model.levelLine(), c.line) << c.name;
        EXPECT_EQ(model.isRecording(), c.recording) << c.name;
        EXPECT_EQ(model.isProcessing(), c.processing) << c.name;
        EXPECT_EQ(model.clockLabel(), c.clockLabel) << c.name;
    }
    // The description of the NetworkUnavailable failure of the last row.
    EXPECT_EQ(model.errorText(), "No internet connection available");
}

TEST_F(HUDModelTest, TheClockSaysWhenTheMicrophoneIsNotYetHeardAndWhenTheLimitStoppedTheRecording)
{
    transcription.setState(TranscriptionState::recording());
    // Keeps the state at recording but clears its start time.
    transcription.awaitFirstAudio();
    EXPECT_EQ(model.clockLabel(), "Starting…");
    // Setting recording again while recording would only emit the start-time change, because the
    // fake skips stateChanged for an equal state; passing through idle makes both signals fire.
    transcription.setState(TranscriptionState::idle());
    transcription.setState(TranscriptionState::recording());  // the first audio came
    EXPECT_EQ(model.clockLabel(), std::nullopt) << "the time runs";

    // Read by the model through reachedLengthLimit; processing and transcribing both put the limit
    // before the transcribing label.
    transcription.lengthLimitReached = true;
    for (const TranscriptionState& state : {TranscriptionState::processing(), TranscriptionState::transcribing()}) {
        transcription.setState(state);
        EXPECT_EQ(model.clockLabel(), "5:00 limit · Transcribing…") << state.caseName().toStdString();
    }
}

// After a completed dictation the overlay goes as it looked until then: its
// last frames do not read 0:00 with idle bars, as a new dictation would.
TEST_F(HUDModelTest, TheLastFramesKeepTheLookOfTheTranscription)
{
    // Two rounds on the same fixture; the hide counter is not reset between them.
    for (const bool limit : {false, true}) {
        SCOPED_TRACE(limit ? "stopped by the length limit" : "stopped");
        transcription.setState(TranscriptionState::recording());
        transcription.lengthLimitReached = limit;
        transcription.setState(TranscriptionState::transcribing());
        // The label shown while transcribing, which the completed state must keep.
        const std::optional<QString> label = model.clockLabel();
        transcription.setState(FakeTranscriptionService::completedWith(QStringLiteral("Hi")));
        // The completion schedules a close instead of closing at once; until that runs, the model
        // still reports processing and the old label.
        ASSERT_TRUE(model.isHidePending());
        EXPECT_FALSE(model.isRecording());
        EXPECT_TRUE(model.isProcessing());
        EXPECT_EQ(model.clockLabel(), label);
        EXPECT_EQ(model.levelLine(), HUDTranscriptionModel::LevelLine::Waveform);
        // Still there after its close had its turn, it shows the dictation as it is.
        QSignalSpy changes(&model, &HUDTranscriptionModel::changed);
        // Runs the scheduled close; the posted events are then delivered so the request reaches
        // the counter.
        advance(HUDTranscriptionModel::kHideAfterCompleted);
        QCoreApplication::sendPostedEvents();
        // The count adds up over the rounds: one request after the first round, two after the
        // second.
        EXPECT_EQ(hideRequests, limit ? 2 : 1);
        // Exactly one change announces the return to the plain look.
        EXPECT_EQ(changes.count(), 1);
        EXPECT_FALSE(model.isProcessing());
        EXPECT_EQ(model.clockLabel(), std::nullopt);
    }
    // A new dictation looks like one.
    transcription.setState(TranscriptionState::recording());
    EXPECT_TRUE(model.isRecording());
    EXPECT_FALSE(model.isProcessing());
    EXPECT_EQ(model.clockLabel(), std::nullopt);
}

TEST_F(HUDModelTest, LevelsAreTakenOnlyWhileRecordingAndKeptAfterwards)
{
    // Once the model is on screen, the levels start as 45 zeros.
    model.appear();
    ASSERT_EQ(model.audioLevels(), std::vector<float>(45, 0.0f));
    transcription.level = 0.5f;
    // 200 ms at a level of 0.5 outside a recording leave the levels untouched.
    advance(200ms);  // idle: nothing taken
    EXPECT_EQ(model.audioLevels(), std::vector<float>(45, 0.0f));

    // From here the level is sampled: 100 ms at 0.5 add two entries, 50 ms at NaN one, 50 ms at
    // 7.0 one, so four new entries push four zeros out of the 45.
    transcription.setState(TranscriptionState::recording());
    advance(100ms);
    transcription.level = std::numeric_limits<float>::quiet_NaN();
    advance(50ms);
    transcription.level = 7.0f;
    advance(50ms);
    std::vector<float> expected(41, 0.0f);
    // NaN becomes 0.0 and 7.0 is held at 1.0.
    expected.insert(expected.end(), {0.5f, 0.5f, 0.0f, 1.0f});  // unusable levels made safe
    EXPECT_EQ(model.audioLevels(), expected);

    transcription.setState(TranscriptionState::processing());
    advance(500ms);
    EXPECT_EQ(model.audioLevels(), expected) << "the last levels stay after the recording";

    // disappear stops the sampling even though the state becomes recording again.
    model.disappear();
    transcription.setState(TranscriptionState::recording());
    advance(500ms);
    EXPECT_EQ(model.audioLevels(), expected) << "off screen nothing is sampled";
}

TEST_F(HUDModelTest, TheOverlayIsAskedToCloseAfterEachEnd)
{
    struct Case {
        const char* name;
        TranscriptionState end;
        std::chrono::milliseconds delay;
    };
    // The close comes 800 ms after a completion and 3000 ms after a failure.
    const Case cases[] = {
        {"completed", FakeTranscriptionService::completedWith(QStringLiteral("Hi")), 800ms},
        {"failed", FakeTranscriptionService::failedWith(TranscriptionError(TranscriptionError::Kind::RequestTimeout)), 3000ms},
    };
    for (const Case& c : cases) {
        // Reset in each case, so every case counts from zero.
        hideRequests = 0;
        transcription.setState(TranscriptionState::recording());
        transcription.setState(c.end);
        // One millisecond short of the delay nothing has been asked; the last millisecond brings
        // exactly one request, and ten more seconds bring no repeat.
        advance(c.delay - 1ms);
        EXPECT_EQ(hideRequests, 0) << c.name;
        advance(1ms);
        EXPECT_EQ(hideRequests, 1) << c.name;
        advance(10s);
        EXPECT_EQ(hideRequests, 1) << c.name;
    }
    // The state is still the failure, whose close already came; going idle asks again at once, the
    // second request since the reset.
    transcription.setState(TranscriptionState::idle());
    advance(10s);
    EXPECT_EQ(hideRequests, 2) << "nothing under way any more: at once";
}

// The tray's Cancel Transcription leaves nothing to paste: the overlay goes
// at once, as after a paste, instead of showing a recorder at 0:00.
TEST_F(HUDModelTest, TheOverlayClosesAtOnceWhenNothingIsRecordedOrTranscribedAnyMore)
{
    transcription.setState(TranscriptionState::recording());
    transcription.setState(TranscriptionState::transcribing());
    transcription.setState(TranscriptionState::idle());
    // A zero advance runs only what is due now, so the close is immediate, not delayed.
    advance(0ms);
    EXPECT_EQ(hideRequests, 1);
    advance(10s);
    // Still one: idle did not also schedule a later close.
    EXPECT_EQ(hideRequests, 1);
}

TEST_F(HUDModelTest, ANewDictationOrTheViewsEndWithdrawsAPendingClose)
{
    transcription.setState(FakeTranscriptionService::failedWith(TranscriptionError(TranscriptionError::Kind::InvalidResponse)));
    // One second into the failure's 3000 ms delay.
    advance(1s);
    transcription.setState(TranscriptionState::recording());  // the user starts again
    advance(10s);
    EXPECT_EQ(hideRequests, 0);

    transcription.setState(FakeTranscriptionService::completedWith(QStringLiteral("Hi")));
    ASSERT_TRUE(model.isHidePending());
    // disappear withdraws the close the completion scheduled.
    model.disappear();
    advance(10s);
    EXPECT_EQ(hideRequests, 0);

    {
        // A second model sees a dictation complete and is destroyed while its close is still
        // pending; the main model schedules one too, which the disappear below withdraws.
        HUDTranscriptionModel discarded(environment());
        transcription.setState(TranscriptionState::recording());
        transcription.setState(FakeTranscriptionService::completedWith(QStringLiteral("Ho")));
    }
    model.disappear();
    advance(10s);
    // Neither the destroyed model's close nor the main model's runs.
    EXPECT_EQ(hideRequests, 0);
}

TEST_F(HUDModelTest, CancelEndsTheDictationAndClosesAtOnceStopDropsARefusal)
{
    transcription.setState(TranscriptionState::recording());
    // The model's cancel reaches the service, whose fake returns to idle, and the overlay is asked
    // to close without a delay.
    model.cancel();
    // Delivers posted events, so a request sent through the event loop is counted.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(transcription.calls, QStringList{"cancel"});
    EXPECT_EQ(hideRequests, 1);

    model.cancel();  // in any state
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(hideRequests, 2);

    // The fake refuses a stop outside a recording with NotRecording; the state must stay idle,
    // with no failure shown.
    model.stop();  // nothing records: refused, nothing to see
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(transcription.state().kind(), TranscriptionState::Kind::Idle);
    transcription.setState(TranscriptionState::recording());
    // A stop during a recording moves the fake to processing.
    model.stop();
    EXPECT_EQ(transcription.state().kind(), TranscriptionState::Kind::Processing);
    EXPECT_EQ(hideRequests, 2) << "a stop asks for nothing; the end of the dictation does";
}

// The cancelled recording followed one still being transcribed: the overlay
// shows that one until its text is there.
TEST_F(HUDModelTest, ACancelWithAnEarlierDictationStillTranscribedKeepsTheOverlayUntilItsText)
{
    transcription.setState(TranscriptionState::recording());
    // The fake's cancel now goes to transcribing instead of idle.
    transcription.transcribingBehind = true;
    model.cancel();
    QCoreApplication::sendPostedEvents();
    advance(10s);
    EXPECT_EQ(hideRequests, 0);
    EXPECT_EQ(model.clockLabel(), "Transcribing…");

    transcription.setState(FakeTranscriptionService::completedWith(QStringLiteral("Hi")));
    // The completed text then closes the overlay after the usual delay.
    advance(HUDTranscriptionModel::kHideAfterCompleted);
    EXPECT_EQ(hideRequests, 1);
}

// The card has room for a few short lines: the disk-space refusal shows its
// figures without the folder (the notice tells the whole); other failures
// show their descriptions as they are.
TEST_F(HUDModelTest, TheErrorTextIsTheShortFormWhereAFailureHasOne)
{
    const QString folder = QStringLiteral("/home/ada/.local/share/Ondral/Recordings");
    struct Case {
        std::exception_ptr error;
        QString text;
    };
    // The storage refusal takes the folder and two byte counts; its short form leaves the folder
    // out and joins each figure to its unit with a no-break space.
    const Case cases[] = {
        {std::make_exception_ptr(AudioRecorderError::insufficientStorage(folder, 3'645'440, 3'656'728)),
         QStringLiteral("Not enough disk space: 3.4\u00a0MB free, 3.5\u00a0MB needed")},
        {std::make_exception_ptr(AudioRecorderError::diskFull(folder)),
         QStringLiteral("The disk is full: the recording could not be saved in ") + folder},
        {std::make_exception_ptr(AudioRecorderError(AudioRecorderError::Code::SoundServerUnavailable)),
         QStringLiteral("No sound server answers. Start the sound server, PipeWire or PulseAudio")},
        {std::make_exception_ptr(TranscriptionError(TranscriptionError::Kind::RequestTimeout)),
         QStringLiteral("Request timed out. Please try again")},
    };
    for (const Case& c : cases) {
        // Each error is wrapped as a failed state, and the model takes its text from the exception
        // inside it.
        transcription.setState(TranscriptionState::failed(c.error));
        EXPECT_EQ(model.errorText(), c.text);
    }
}

TEST_F(HUDModelTest, TheFrontApplicationNamesTheCard)
{
    // A solid red 32×32 image, so equality checks that this very icon is handed through.
    const QImage icon = [] {
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(Qt::red);
        return image;
    }();
    model.appear();
    EXPECT_EQ(model.appName(), "Active App") << "nothing known yet";
    EXPECT_TRUE(model.appIcon().isNull());

    QSignalSpy changes(&model, &HUDTranscriptionModel::changed);
    // A known application replaces both name and icon and emits one change.
    frontApplication.activate(platform::FrontApplication{QStringLiteral("Editor"), icon});
    EXPECT_EQ(model.appName(), "Editor");
    EXPECT_EQ(model.appIcon(), icon);
    EXPECT_EQ(changes.count(), 1);

    frontApplication.activate(std::nullopt);  // unknown: the last one stays
    EXPECT_EQ(model.appName(), "Editor");

    // A default-constructed application has no name; the model then falls back to the default name
    // and a null icon.
    frontApplication.activate(platform::FrontApplication{});  // one without a name
    EXPECT_EQ(model.appName(), "Active App");
    EXPECT_TRUE(model.appIcon().isNull());
}

}  // namespace
