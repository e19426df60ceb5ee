// The compact overlay's model against a fake dictation on a manual clock.
#include "overlay/CompactTranscriptionModel.h"

#include "OverlayFixture.h"
#include "audio/AudioRecorderError.h"
#include "support/LogCapture.h"

using namespace std::chrono_literals;
using namespace ondral;
using test::FakeTranscriptionService;

namespace {

// The model is a member of the derived class, so it is built after the fixture base, whose
// environment() it takes. Tests drive the fixture's fake transcription, settings, shortcuts,
// microphone and accessibility, and read its hideRequests and presentedAlerts counters.
class CompactModelTest : public test::OverlayFixture {
protected:
    CompactTranscriptionModel model{environment()};
};

TEST_F(CompactModelTest, VisibleContentFollowsTheState)
{
    using Slot = CompactTranscriptionModel::MiddleSlot;
    // Each row gives the state to set and what the model should show in that state.
    struct Case {
        const char* name;
        TranscriptionState state;
        bool time;
        Slot slot;
        bool stopEnabled;
        bool cancel;  // in the stop button's place
        std::optional<QString> stage;
    };
    const Case cases[] = {
        {"idle", TranscriptionState::idle(), false, Slot::Waveform, false, false, std::nullopt},
        {"recording", TranscriptionState::recording(), true, Slot::Waveform, true, false, std::nullopt},
        {"processing", TranscriptionState::processing(), true, Slot::Waveform, false, true,
         QStringLiteral("Processing audio...")},
        {"transcribing", TranscriptionState::transcribing(), true, Slot::Waveform, false, true,
         QStringLiteral("Transcribing...")},
        // While the overlay goes, as it looked until then.
        {"completed", FakeTranscriptionService::completedWith(QStringLiteral("Hi")), true, Slot::Waveform, false, true,
         QStringLiteral("Transcribing...")},
        {"failed", FakeTranscriptionService::failedWith(TranscriptionError(TranscriptionError::Kind::InvalidResponse)),
         false, Slot::Error, false, true, std::nullopt},
    };
    for (const Case& c : cases) {
        // Rows are applied in sequence to one model without any reset, so each row is read after
        // the state of the row before it.
        transcription.setState(c.state);
        EXPECT_EQ(model.showsTime(), c.time) << c.name;
        // A clock label appears only when both the time and the cancel button show, as in the
        // processing, transcribing and completed rows. It ends in a single ellipsis character,
        // unlike the three dots of processingStage.
        EXPECT_EQ(model.clockLabel(), c.cancel && c.time ? std::optional<QString>(QStringLiteral("Transcribing…"))
                                                          : std::nullopt)
            << c.name;
        EXPECT_EQ(model.middleSlot(), c.slot) << c.name;
        EXPECT_EQ(model.isStopEnabled(), c.stopEnabled) << c.name;
        EXPECT_EQ(model.showsCancel(), c.cancel) << c.name;
        EXPECT_EQ(model.processingStage(), c.stage) << c.name;
    }
}

TEST_F(CompactModelTest, LevelsShiftWhileRecordingAndAreZeroedWhenItEnds)
{
    test::LogCapture log;
    // After appear, the history holds 50 zero levels, and starting to record keeps them.
    model.appear();
    transcription.setState(TranscriptionState::recording());
    EXPECT_EQ(model.audioLevels(), std::vector<float>(50, 0.0f)) << "entering the recording keeps the history";
    // Each 50 ms step samples transcription.level once. Each sample is appended and the oldest
    // entry dropped, so 50 zeros become 47 zeros followed by the three levels.
    for (const float level : {0.1f, 0.1001f, 0.6f}) {
        transcription.level = level;
        advance(50ms);
    }
    std::vector<float> expected(47, 0.0f);
    expected.insert(expected.end(), {0.1f, 0.1001f, 0.6f});
    EXPECT_EQ(model.audioLevels(), expected);
    // 0.1 itself is not logged, only levels strictly above it, printed in their shortest form as
    // in "0.1001".
    EXPECT_EQ(log->messages(QStringLiteral("audio")), (QStringList{"Audio level: 0.1001", "Audio level: 0.6"}))
        << "only levels above 0.1, in their shortest form";

    // Leaving the recording zeroes the whole history, and further time passing samples nothing
    // new.
    transcription.setState(TranscriptionState::processing());
    EXPECT_EQ(model.audioLevels(), std::vector<float>(50, 0.0f));
    advance(200ms);
    EXPECT_EQ(model.audioLevels(), std::vector<float>(50, 0.0f));
    EXPECT_TRUE(log->messages(QStringLiteral("ui")).contains("CompactTranscriptionView state: processing"));
}

TEST_F(CompactModelTest, TheRecordingFlagFollowsTheDictation)
{
    // The spy counts how often the shortcut manager announces a change to its recording flag.
    QSignalSpy flagChanges(&shortcuts, &ShortcutManager::isRecordingShortcutActiveChanged);
    transcription.setState(TranscriptionState::recording());
    EXPECT_TRUE(shortcuts.isRecordingShortcutActive());
    transcription.setState(TranscriptionState::processing());
    EXPECT_FALSE(shortcuts.isRecordingShortcutActive());
    transcription.setState(TranscriptionState::transcribing());
    // Recording to processing and processing back again make two changes. Processing to
    // transcribing leaves the flag false, so no third signal is emitted.
    EXPECT_EQ(flagChanges.count(), 2) << "observers hear only real changes";
}

TEST_F(CompactModelTest, CompletionAsksOnceToCloseAFailureDoesNot)
{
    transcription.setState(TranscriptionState::recording());
    transcription.setState(FakeTranscriptionService::completedWith(QStringLiteral("Hi")));
    // The close request comes exactly 500 ms after completion: none at 499 ms, one at 500 ms, and
    // no repeat later.
    advance(499ms);
    EXPECT_EQ(hideRequests, 0);
    advance(1ms);
    EXPECT_EQ(hideRequests, 1);
    advance(5s);
    EXPECT_EQ(hideRequests, 1);

    // A failure adds no close request.
    transcription.setState(FakeTranscriptionService::failedWith(TranscriptionError(TranscriptionError::Kind::RequestTimeout)));
    advance(5s);
    EXPECT_EQ(hideRequests, 1);

    // The new recording arrives 200 ms into the 500 ms wait, and the pending close is dropped.
    transcription.setState(FakeTranscriptionService::completedWith(QStringLiteral("Again")));
    advance(200ms);
    transcription.setState(TranscriptionState::recording());  // a new dictation before the close
    advance(5s);
    EXPECT_EQ(hideRequests, 1);
}

// Once nothing is recorded or transcribed any more the overlay goes at once,
// unless it stays visible. A retry that resets, then records, or a start
// refused at once after the reset, passes through idle: neither closes it.
TEST_F(CompactModelTest, NothingUnderWayAnyMoreClosesTheOverlayAtOnceUnlessItStays)
{
    const auto failed = [](TranscriptionError::Kind kind) {
        return FakeTranscriptionService::failedWith(TranscriptionError(kind));
    };
    struct Case {
        const char* name;
        bool staysVisible;
        std::function<void()> end;
        int requests;
    };
    // Each row runs its ending and then counts the close requests that follow, starting from zero.
    const Case cases[] = {
        {"transcription cancelled", false, [&] { transcription.setState(TranscriptionState::transcribing()); transcription.setState(TranscriptionState::idle()); }, 1},
        {"transcription cancelled, overlay stays", true, [&] { transcription.setState(TranscriptionState::transcribing()); transcription.setState(TranscriptionState::idle()); }, 0},
        {"retry records anew", false, [&] { transcription.setState(failed(TranscriptionError::Kind::RequestTimeout)); model.retry(); }, 0},
        {"retry refused at once", false, [&] {
             // The idle between two failures stands for a start that is refused right after the
             // reset.
             transcription.setState(failed(TranscriptionError::Kind::RequestTimeout));
             transcription.setState(TranscriptionState::idle());
             transcription.setState(failed(TranscriptionError::Kind::NetworkUnavailable));
         }, 0},
    };
    // The compact interface style is set once for all rows. Only the stays-visible setting changes
    // per row.
    settings.setInterfaceStyle(QStringLiteral("compact"));
    for (const Case& c : cases) {
        settings.setAlwaysVisibleInCompact(c.staysVisible);
        hideRequests = 0;
        c.end();
        // A zero-length advance runs whatever is due now. The following 10 s must add nothing, so
        // no delayed close arrives either.
        advance(0ms);
        EXPECT_EQ(hideRequests, c.requests) << c.name;
        advance(10s);
        EXPECT_EQ(hideRequests, c.requests) << c.name;
    }
}

// permissionAlertFor is checked directly. It takes the error, its description and whether
// microphone and accessibility are granted.
TEST(PermissionAlertHeuristic, ChoosesTheAlertAFailureCallsFor)
{
    using T = PermissionType;
    auto error = [](auto e) { return std::make_exception_ptr(e); };
    struct Case {
        const char* name;
        std::exception_ptr error;
        bool microphone, accessibility;
        std::optional<PermissionType> expected;
    };
    const auto denied = error(TranscriptionError(TranscriptionError::Kind::MicrophonePermissionDenied));
    const auto noInput = error(TranscriptionError(TranscriptionError::Kind::AudioDeviceUnavailable));
    const auto selectedGone = error(AudioRecorderError(AudioRecorderError::Code::DeviceUnavailable));
    const auto noServer = error(AudioRecorderError(AudioRecorderError::Code::SoundServerUnavailable));
    // systemError wraps free text, so these rows test the description wording rather than the
    // error kind.
    const auto text = [&](const char* words) { return error(TranscriptionError::systemError(QString::fromUtf8(words))); };
    // The rows fix the order of the rules. Microphone and audio words win over accessibility
    // words, in any letter case. A bare "permission" picks whichever grant is missing, Both when
    // neither is granted, and Microphone when both are. A missing input device calls for an alert
    // only while the microphone is not granted. A missing sound server never calls for one.
    const Case cases[] = {
        {"refused microphone", denied, true, true, T::Microphone},
        {"audio processing", error(TranscriptionError::audioProcessingFailed(QStringLiteral("File too large"))), true,
         true, T::Microphone},
        {"names the microphone", text("MICROPHONE busy"), true, true, T::Microphone},
        {"audio before accessibility", text("audio and accessibility"), true, true, T::Microphone},
        {"accessibility", text("Accessibility is off"), true, true, T::Accessibility},
        {"keyboard", text("keyboard events refused"), true, true, T::Accessibility},
        {"permission, both missing", text("permission"), false, false, T::Both},
        {"permission, microphone missing", text("permission"), false, true, T::Microphone},
        {"permission, accessibility missing", text("permission"), true, false, T::Accessibility},
        {"permission, both granted", text("permission"), true, true, T::Microphone},
        {"no permission word", text("disk full"), false, false, std::nullopt},
        {"granted microphone, no input", noInput, true, true, std::nullopt},
        {"granted microphone, selected input gone", selectedGone, true, true, std::nullopt},
        {"no microphone at all", noInput, false, true, T::Microphone},
        {"no sound server", noServer, false, true, std::nullopt},
    };
    for (const Case& c : cases) {
        QString description;
        try {
            // The error is rethrown so its errorDescription can be read from whichever of the two
            // types it holds.
            std::rethrow_exception(c.error);
        } catch (const TranscriptionError& e) {
            description = e.errorDescription();
        } catch (const AudioRecorderError& e) {
            description = e.errorDescription();
        }
        EXPECT_EQ(permissionAlertFor(c.error, description, c.microphone, c.accessibility), c.expected) << c.name;
    }
}

TEST_F(CompactModelTest, AFailureThatNamesAPermissionPresentsItsAlert)
{
    // NotDetermined counts as not granted, so a missing audio device presents the microphone
    // alert.
    microphone.status = platform::MicrophoneAuthorization::NotDetermined;
    transcription.setState(TranscriptionState::recording());
    transcription.setState(FakeTranscriptionService::failedWith(TranscriptionError(TranscriptionError::Kind::AudioDeviceUnavailable)));
    EXPECT_EQ(presentedAlerts, std::vector<PermissionType>{PermissionType::Microphone});

    microphone.status = platform::MicrophoneAuthorization::Authorized;
    accessibility.trusted = false;
    // The model reads accessibility through the shortcut manager, so the manager must refresh its
    // reading after accessibility.trusted changes.
    shortcuts.checkAccessibilityPermissions();
    transcription.setState(FakeTranscriptionService::failedWith(TranscriptionError::systemError(QStringLiteral("Permission missing"))));
    EXPECT_EQ(presentedAlerts.back(), PermissionType::Accessibility) << "the shortcut manager's reading counts";

    // A network failure names no permission, so no third alert is presented.
    transcription.setState(FakeTranscriptionService::failedWith(TranscriptionError(TranscriptionError::Kind::NetworkUnavailable)));
    EXPECT_EQ(presentedAlerts.size(), 2u);
}

TEST_F(CompactModelTest, RetrySendsAKeptRecordingAgainAndCancelDismissesAFailure)
{
    // With the recording kept, a retry sends it again through retranscribe instead of reset and
    // start.
    transcription.keepsRecording = true;
    transcription.setState(FakeTranscriptionService::failedWith(TranscriptionError(TranscriptionError::Kind::RequestTimeout)));
    model.retry();
    EXPECT_EQ(transcription.calls, QStringList{"retranscribe"});
    EXPECT_EQ(transcription.state().kind(), TranscriptionState::Kind::Transcribing);

    // Cancelling during the transcription returns the dictation to idle.
    model.cancel();
    EXPECT_EQ(transcription.calls.last(), "cancel");
    EXPECT_EQ(transcription.state().kind(), TranscriptionState::Kind::Idle);
}

TEST_F(CompactModelTest, RetryResetsThenStartsAndAFailedStartShowsOnlyInTheState)
{
    transcription.setState(FakeTranscriptionService::failedWith(TranscriptionError(TranscriptionError::Kind::RequestTimeout)));
    model.retry();
    // Without a kept recording, a retry calls reset and then start, in that order.
    EXPECT_EQ(transcription.calls, (QStringList{"reset", "start"}));
    EXPECT_EQ(transcription.state().kind(), TranscriptionState::Kind::Recording);

    transcription.setState(TranscriptionState::idle());
    // startFailure makes the fake's start throw this error on the next retry.
    transcription.startFailure = std::make_exception_ptr(TranscriptionError::recordingFailed(QStringLiteral("busy")));
    model.retry();
    // The failed start only shows up once posted events are delivered, and then only in the
    // dictation's state.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(transcription.state().errorDescription(), "Recording failed: busy");

    model.stop();  // not recording: refused and dropped
    QCoreApplication::sendPostedEvents();
    // The stop call still reaches the service and is recorded, even though it is refused.
    EXPECT_EQ(transcription.calls.last(), "stop");
}

}  // namespace
