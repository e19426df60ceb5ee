// The whole road in the real executable: a staged installation whose bundle
// information points at the loopback backend, a text field of another X
// client in front, the toggle shortcut pressed through XTest, speech played
// into the virtual microphone, the shortcut pressed again: the corrected
// transcript lands in the other client's field.
#include "platform/linux/FfmpegAudioFileWriter.h"
#include "platform/Pasteboard.h"
#include "platform/linux/JsonFileUserDefaults.h"
#include "platform/linux/X11Connection.h"

#include "app/NotificationScreen.h"
#include "app/StagedApplication.h"
#include "app/TrayHost.h"
#include "dictation/PasteTargetProcess.h"
#include "dictation/ScriptedClipboardOwner.h"
#include "dictation/SessionBus.h"
#include "support/LoopbackHttpStub.h"
#include "support/PrivateXServer.h"
#include "support/QtPrinters.h"
#include "support/SmallFileSystem.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <optional>

#include <csignal>

#include <X11/XKBlib.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ondral;
using namespace std::chrono_literals;
using test::NotificationScreen;
using test::RecordedRequest;
using test::StubResponse;

namespace {

// Speech in a WAV file, played into the sink whose monitor is the virtual microphone.
class Speech {
public:
    explicit Speech(const QString& folder) : file_(folder + "/speech.wav")
    {
        QProcess::execute("espeak-ng", {"-w", file_, "please send the report to the team"});
    }
    bool ready() const { return QFile(file_).size() > 1000; }
    void play()
    {
        player_.start("paplay", {"--device=vsink", "--latency-msec=20", file_});
    }
    bool waitUntilPlayed() { return player_.waitForFinished(10000) && player_.exitCode() == 0; }

private:
    QString file_;
    QProcess player_;
};

// A microphone of the test's own beside the test services' one: it hears
// what the test writes into its pipe (20 ms of silence every 20 ms while it
// speaks, as a microphone delivers), and can be unplugged.
class OwnMicrophone {
public:
    static inline const QString kName = QStringLiteral("ownmic");

    OwnMicrophone()
    {
        const QString file = folder_.filePath(kName);
        QProcess pactl;
        pactl.start("pactl", {"load-module", "module-pipe-source", "source_name=" + kName, "file=" + file,
                              "format=s16le", "rate=16000", "channels=1"});
        pactl.waitForFinished(5000);
        if (pactl.exitCode() != 0)
            return;
        module_ = QString::fromUtf8(pactl.readAllStandardOutput()).trimmed();
        ::signal(SIGPIPE, SIG_IGN);  // a write after the unplugging fails rather than ends the test
        pipe_ = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        QObject::connect(&speaking_, &QTimer::timeout, [this] {
            const QByteArray silence(640, '\0');
            [[maybe_unused]] const ssize_t written = ::write(pipe_, silence.constData(), size_t(silence.size()));
        });
    }
    ~OwnMicrophone()
    {
        unplug();
        if (pipe_ >= 0)
            ::close(pipe_);
    }
    bool ready() const { return !module_.isEmpty() && pipe_ >= 0; }

    // Whether nothing reaches a recording until the test speaks: PipeWire
    // fills a silent input with silence of its own.
    bool staysSilent() const
    {
        QProcess recording;
        recording.start("parec", {"--device=" + kName, "--latency-msec=20", "--raw", "--format=s16le",
                                  "--rate=16000", "--channels=1"});
        test::waitUntil([] { return false; }, 500ms);
        recording.kill();
        recording.waitForFinished();
        return recording.readAllStandardOutput().isEmpty();
    }
    void speak() { speaking_.start(20); }
    void unplug()
    {
        speaking_.stop();
        if (!module_.isEmpty())
            QProcess::execute("pactl", {"unload-module", std::exchange(module_, QString())});
    }

private:
    QTemporaryDir folder_;
    QString module_;
    int pipe_ = -1;
    QTimer speaking_;
};

// The keyboard layout of the test services' X server, switched as desktops
// switch it: to another layout, or to another group of a layout of several.
// US again at the end.
class KeyboardLayout {
public:
    KeyboardLayout() : connection_(platform::X11Connection::open()) {}
    ~KeyboardLayout()
    {
        lockGroup(0);
        set({"us"});
    }
    KeyboardLayout(const KeyboardLayout&) = delete;
    KeyboardLayout& operator=(const KeyboardLayout&) = delete;

    // With setxkbmap's arguments.
    bool set(const QStringList& arguments) { return QProcess::execute("setxkbmap", arguments) == 0; }
    void lockGroup(unsigned int group)
    {
        if (!connection_)
            return;
        XkbLockGroup(connection_->display(), XkbUseCoreKbd, group);
        XSync(connection_->display(), False);
    }

private:
    std::unique_ptr<platform::X11Connection> connection_;
};

// The recordings in `folder`.
QStringList recordingsIn(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("recording_*.m4a")}, QDir::Files);
}

// What the file system holds for the file at `path`, in bytes.
qint64 allocatedBytes(const QString& path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? qint64(status.st_blocks) * 512 : -1;
}

// How many recording streams the sound server serves the process `pid`.
int recordingStreamsOf(qint64 pid)
{
    QProcess pactl;
    pactl.start("pactl", {"list", "source-outputs"});
    pactl.waitForFinished(5000);
    return QString::fromUtf8(pactl.readAllStandardOutput()).count(QStringLiteral("application.process.id = \"%1\"").arg(pid));
}

class EndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const std::optional<QString> missing = test::missingDesktopServices(keyboard))
            GTEST_SKIP() << missing->toStdString();
        ASSERT_TRUE(staged.ok()) << staged.installLog().toStdString();
        staged.writeSettings(platform::JsonFileUserDefaults::encode({{"onboardingCompleted", true}}));
        staged.setInfo("SUPABASE_URL", backend.url().toString());
        staged.setInfo("SUPABASE_ANON_KEY", "anon-key");
        backend.setHandler([](const RecordedRequest& request) {
            if (request.path() == "/functions/v1/transcribe")
                return StubResponse::json(200, R"({"text":" please send teh report ","language":"en"})");
            if (request.path() == "/functions/v1/process-transcription")
                return StubResponse::json(200, R"({"text":"please send the report","preset":"vocabulary"})");
            if (request.path() == "/functions/v1/process-preset")
                return StubResponse::json(200, R"({"processedText":"Please send the report.","preset":"raw"})");
            return StubResponse::reply(404);
        });
    }

    // Waits until the text field has the keyboard focus and Ondral's shortcuts work.
    void waitUntilReady(test::ApplicationRun& ondral, test::PasteTarget& target)
    {
        ASSERT_EQ(target.next(), QStringLiteral("ready")) << "the text field never got the keyboard focus";
        ASSERT_TRUE(ondral.waitForOutput("Shortcuts initialized successfully")) << ondral.output().toStdString();
    }

    // Nothing went wrong that a notification told.
    static void expectNoFault(const NotificationScreen& screen)
    {
        for (const char* fault : {"Dictation failed", "Ondral couldn't paste the text"})
            EXPECT_FALSE(screen.told.contains(fault)) << screen.told.join(", ").toStdString();
    }

    // One dictation by the toggle shortcut into `target`, speech played between the two presses.
    void dictate(test::ApplicationRun& ondral, test::PasteTarget& target)
    {
        QTemporaryDir scratch;
        Speech speech(scratch.path());
        ASSERT_TRUE(speech.ready()) << "espeak-ng made no speech";
        ASSERT_NO_FATAL_FAILURE(waitUntilReady(ondral, target));

        keyboard.pressToggle();
        ASSERT_TRUE(ondral.waitForOutput("Recording started")) << ondral.output().toStdString();
        speech.play();
        ASSERT_TRUE(speech.waitUntilPlayed());
        keyboard.pressToggle();
    }

    // The backend transcribes the n-th dictation as "part n."; push-to-talk
    // is on, as Ctrl+Alt+Space unless `pushToTalk` says otherwise.
    void transcribeAsNumberedPartsWithPushToTalk(const QString& pushToTalk = QStringLiteral("Ctrl+Option+Space"))
    {
        backend.setHandler([this](const RecordedRequest& request) {
            if (request.path() == "/functions/v1/transcribe")
                return StubResponse::json(200, R"({"text":"part","language":"en"})");
            if (request.path() == "/functions/v1/process-transcription")
                return StubResponse::json(200, QStringLiteral(R"({"text":"part %1.","preset":"vocabulary"})")
                                                   .arg(int(++transcripts_))
                                                   .toUtf8());
            return StubResponse::reply(404);
        });
        staged.writeSettings(platform::JsonFileUserDefaults::encode(
            {{"onboardingCompleted", true}, {"enablePushToTalk", true}, {"pushToTalkShortcut", pushToTalk}}));
    }

    // Starts a dictation by the toggle, to be pasted into `target`, and lets
    // it record a second and a half; the stop is the test's.
    void recordWithTheToggle(test::ApplicationRun& ondral, test::PasteTarget& target)
    {
        ASSERT_NO_FATAL_FAILURE(waitUntilReady(ondral, target));
        keyboard.pressToggle();
        ASSERT_TRUE(ondral.waitForOutput("Recording started: ")) << ondral.output().toStdString();
        test::waitUntil([] { return false; }, 1500ms);
    }

    // Push-to-talk is on, as Ctrl+Alt+Space unless `pushToTalk` says
    // otherwise, and records from the test's own microphone, which speaks
    // all along. The n-th transcription request is answered by `answer(n)`;
    // the vocabulary step ends each text with a full stop.
    void dictateSentences(OwnMicrophone& microphone, std::function<StubResponse(int)> answer,
                          const QString& pushToTalk = QStringLiteral("Ctrl+Option+Space"))
    {
        microphone.speak();
        staged.writeSettings(platform::JsonFileUserDefaults::encode({{"onboardingCompleted", true},
                                                                     {"selectedAudioDeviceId", OwnMicrophone::kName},
                                                                     {"enablePushToTalk", true},
                                                                     {"pushToTalkShortcut", pushToTalk}}));
        backend.setHandler([this, answer = std::move(answer)](const RecordedRequest& request) {
            if (request.path() == "/functions/v1/transcribe")
                return answer(++sentences_);
            if (request.path() == "/functions/v1/process-transcription") {
                const QString text = QJsonDocument::fromJson(request.body).object().value("text").toString();
                return StubResponse::json(200, QJsonDocument(QJsonObject{{"text", text + "."}, {"preset", "vocabulary"}})
                                                   .toJson(QJsonDocument::Compact));
            }
            return StubResponse::reply(404);
        });
    }
    // The transcription of the n-th sentence: "part n".
    static StubResponse sentence(int n)
    {
        return StubResponse::json(200, QStringLiteral(R"({"text":"part %1","language":"en"})").arg(n).toUtf8());
    }
    // One sentence, said while push-to-talk is held: for `hold` from when
    // the recording runs, which on a busy machine may be a while after the press.
    void saySentence(test::ApplicationRun& ondral, std::chrono::milliseconds hold = 1500ms)
    {
        const qsizetype started = recordingsStarted(ondral);
        keyboard.hold({XK_Control_L, XK_Alt_L, XK_space});
        EXPECT_TRUE(test::waitUntil([&] { return recordingsStarted(ondral) > started; }, 30s))
            << ondral.output().toStdString();
        test::waitUntil([] { return false; }, hold);
        keyboard.letGo({XK_Control_L, XK_Alt_L, XK_space});
        test::waitUntil([] { return false; }, 300ms);
    }
    static qsizetype recordingsStarted(const test::ApplicationRun& ondral)
    {
        return ondral.output().count(QStringLiteral("Recording started: "));
    }

    // Ondral records from `source` of the sound server.
    void useMicrophone(const QString& source)
    {
        staged.writeSettings(platform::JsonFileUserDefaults::encode(
            {{"onboardingCompleted", true}, {"selectedAudioDeviceId", source}}));
    }

    std::vector<RecordedRequest> requestsTo(const QString& path) const
    {
        std::vector<RecordedRequest> found;
        for (const RecordedRequest& request : backend.requests()) {
            if (request.path() == path)
                found.push_back(request);
        }
        return found;
    }

    std::atomic<int> transcripts_ = 0;  // counted on the backend's thread, which ends before it goes
    std::atomic<int> sentences_ = 0;  // the same
    test::XTestKeyboard keyboard;
    test::StagedApplication staged;
    test::LoopbackHttpStub backend;
};

TEST_F(EndToEndTest, TheToggleShortcutDictatesIntoTheWindowInFront)
{
    test::PasteTarget target;
    test::ApplicationRun ondral(staged);
    ASSERT_NO_FATAL_FAILURE(dictate(ondral, target));

    EXPECT_EQ(target.waitForText("please send the report"), "please send the report") << ondral.output().toStdString();
    const std::vector<RecordedRequest> transcriptions = requestsTo("/functions/v1/transcribe");
    ASSERT_EQ(transcriptions.size(), 1u);
    EXPECT_TRUE(transcriptions[0].body.contains("ftypM4A")) << "the audio part is no M4A file";
    EXPECT_EQ(requestsTo("/functions/v1/process-transcription").size(), 1u);

    // The desktop entry's Quit action ends it.
    test::ApplicationRun quit(staged, {"--quit"});
    EXPECT_EQ(quit.waitForExit(), 0);
    EXPECT_EQ(ondral.waitForExit(), 0) << ondral.output().toStdString();
}

// A NUL would end the text the editor takes, and an escape sequence would
// reach a terminal as a command: only text is pasted.
TEST_F(EndToEndTest, ControlCharactersInTheServersTextNeverReachTheWindowInFront)
{
    backend.setHandler([](const RecordedRequest& request) {
        if (request.path() == "/functions/v1/transcribe")
            return StubResponse::json(200, R"({"text":"please send the report","language":"en"})");
        if (request.path() == "/functions/v1/process-transcription")
            return StubResponse::json(
                200, R"({"text":"please\u0000 send \u001b[31mthe\u0007 report\r\n","preset":"vocabulary"})");
        return StubResponse::reply(404);
    });
    test::PasteTarget target;
    test::ApplicationRun ondral(staged);
    ASSERT_NO_FATAL_FAILURE(dictate(ondral, target));
    EXPECT_EQ(target.waitForText("please send [31mthe report"), "please send [31mthe report")
        << ondral.output().toStdString();
}

// While one of Ondral's shortcuts is held its key grab takes every key, the
// paste key too: a paste due then waits until the user lets go, and lands.
// First the toggle's keys kept down a second after the stop, while a quick
// transcript comes back; then push-to-talk pressed again right after its
// release, for the next dictation, and held while the last one pastes.
TEST_F(EndToEndTest, APasteWaitsUntilTheUserLetsGoOfTheShortcut)
{
    ONDRAL_REQUIRE_SESSION_BUS();
    NotificationScreen screen;
    ASSERT_TRUE(screen.published()) << "another notification server runs on the session bus";
    transcribeAsNumberedPartsWithPushToTalk();
    test::PasteTarget target;
    test::ApplicationRun ondral(staged);
    ASSERT_NO_FATAL_FAILURE(waitUntilReady(ondral, target));
    const auto recordingsStarted = [&](int count) {
        return test::waitUntil([&] { return ondral.output().count("Recording started: ") == count; });
    };
    const auto transcribed = [&](int count) {
        return test::waitUntil([&] { return ondral.output().count("Transcription completed") == count; });
    };
    const auto aSecondAndAHalf = [] { test::waitUntil([] { return false; }, 1500ms); };

    keyboard.pressToggle();
    ASSERT_TRUE(recordingsStarted(1)) << ondral.output().toStdString();
    aSecondAndAHalf();
    keyboard.hold({XK_Super_L, XK_Shift_L, XK_r});
    ASSERT_TRUE(transcribed(1)) << ondral.output().toStdString();
    test::waitUntil([] { return false; }, 1s);
    keyboard.letGo({XK_Super_L, XK_Shift_L, XK_r});
    EXPECT_EQ(target.waitForText("part 1."), "part 1.") << ondral.output().toStdString();

    keyboard.hold({XK_Control_L, XK_Alt_L, XK_space});
    ASSERT_TRUE(recordingsStarted(2)) << ondral.output().toStdString();
    aSecondAndAHalf();
    keyboard.letGo({XK_Control_L, XK_Alt_L, XK_space});
    keyboard.hold({XK_Control_L, XK_Alt_L, XK_space});
    ASSERT_TRUE(transcribed(2)) << ondral.output().toStdString();
    ASSERT_TRUE(recordingsStarted(3)) << ondral.output().toStdString();
    aSecondAndAHalf();
    EXPECT_EQ(target.waitForText("part 1."), "part 1.") << "the paste waits while push-to-talk is held";
    keyboard.letGo({XK_Control_L, XK_Alt_L, XK_space});
    EXPECT_EQ(target.waitForText("part 1.part 2.part 3."), "part 1.part 2.part 3.") << ondral.output().toStdString();
    EXPECT_FALSE(screen.told.contains("Ondral couldn't paste the text")) << screen.told.join(", ").toStdString();
}

// Push-to-talk switched off in the settings window while its keys are held
// ends the recording there, which is transcribed and pasted as at a release:
// the paste waits for the keys, and goes into the window the user then
// clicked into. Nothing records afterwards. The switch is reached with the
// keyboard before the hold; during it the hold's grab takes every key
// stroke, so the Space that toggles the switch, as the user's click would,
// is sent straight to the settings window (and push-to-talk is on another key).
TEST_F(EndToEndTest, PushToTalkSwitchedOffWhileHeldEndsItsRecordingThere)
{
    transcribeAsNumberedPartsWithPushToTalk(QStringLiteral("Ctrl+Option+T"));
    test::PasteTarget target;
    test::ApplicationRun ondral(staged);
    ASSERT_NO_FATAL_FAILURE(waitUntilReady(ondral, target));
    target.send("window");
    const std::optional<QString> window = target.next();
    ASSERT_TRUE(window && window->startsWith("window ")) << window.value_or("nothing").toStdString();

    test::ApplicationRun settings(staged);
    ASSERT_EQ(settings.waitForExit(), 0) << settings.output().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return keyboard.focusedWindowName() == "Ondral Settings"; }))
        << "the settings window never got the keyboard focus";
    // The list of pages has the keyboard as the window opens: down to
    // Shortcuts, then past its two shortcuts to the switch.
    for (int page = 0; page < 6; ++page)
        keyboard.press({XK_Down});
    for (int control = 0; control < 3; ++control)
        keyboard.press({XK_Tab});

    keyboard.hold({XK_Control_L, XK_Alt_L, XK_t});
    ASSERT_TRUE(test::waitUntil([&] { return recordingsStarted(ondral) == 1; }, 30s)) << ondral.output().toStdString();
    test::waitUntil([] { return false; }, 1500ms);
    keyboard.sendToFocus({XK_space});
    ASSERT_TRUE(ondral.waitForOutput("Unregistered hotkey: Ctrl+Alt+T")) << "the switch was not reached\n"
                                                                             << ondral.output().toStdString();
    EXPECT_TRUE(ondral.waitForOutput("Recording stopped: ", 5s)) << "the recording goes on with the keys held\n"
                                                                  << ondral.output().toStdString();
    ASSERT_TRUE(ondral.waitForOutput("Transcription completed")) << ondral.output().toStdString();
    keyboard.focus(window->section(' ', 1).toULong());
    test::waitUntil([] { return false; }, 1s);
    EXPECT_EQ(target.waitForText(""), "") << "pasted while the keys are held";
    keyboard.letGo({XK_Control_L, XK_Alt_L, XK_t});
    EXPECT_EQ(target.waitForText("part 1."), "part 1.") << ondral.output().toStdString();

    // Push-to-talk is off now: its keys start nothing, and nothing records.
    keyboard.press({XK_Control_L, XK_Alt_L, XK_t});
    test::waitUntil([] { return false; }, 1500ms);
    EXPECT_EQ(recordingsStarted(ondral), 1) << ondral.output().toStdString();
    EXPECT_EQ(recordingStreamsOf(ondral.processId()), 0) << "a recording nobody asked for runs\n"
                                                         << ondral.output().toStdString();
}

// The user switches the keyboard layout while Ondral runs: from US to
// Dvorak, then to US with Dvorak as its second group, that group active. The
// paste goes out with the key that gives V now, not with the one that gave
// it at the start (K in Dvorak, and Ctrl+K deletes instead of pasting).
// Push-to-talk is on Ctrl+Alt+Space, whose keys stay where they are.
TEST_F(EndToEndTest, ThePasteFollowsTheKeyboardLayoutSwitchedWhileOndralRuns)
{
    transcribeAsNumberedPartsWithPushToTalk();
    KeyboardLayout layout;
    test::PasteTarget target;
    test::ApplicationRun ondral(staged);
    ASSERT_NO_FATAL_FAILURE(waitUntilReady(ondral, target));

    const struct {
        QStringList layout;
        unsigned int group;
    } switches[] = {
        {{"us"}, 0},
        {{"us", "-variant", "dvorak"}, 0},
        {{"-layout", "us,us", "-variant", ",dvorak"}, 1},
    };
    QString pasted;
    int dictation = 0;
    for (const auto& to : switches) {
        SCOPED_TRACE(to.layout.join(' ').toStdString() + " group " + std::to_string(to.group + 1));
        ASSERT_TRUE(layout.set(to.layout));
        layout.lockGroup(to.group);
        keyboard.hold({XK_Control_L, XK_Alt_L, XK_space});
        ASSERT_TRUE(test::waitUntil([&] { return ondral.output().count("Recording started: ") == dictation + 1; }))
            << ondral.output().toStdString();
        test::waitUntil([] { return false; }, 1500ms);
        keyboard.letGo({XK_Control_L, XK_Alt_L, XK_space});
        pasted += QStringLiteral("part %1.").arg(++dictation);
        ASSERT_EQ(target.waitForText(pasted), pasted) << ondral.output().toStdString();
    }
}

// Dictating sentence by sentence with push-to-talk (five holds of 1.5 s,
// 0.3 s apart, speaking throughout) while the service takes its time, the
// later sentences sometimes sooner than the earlier ones: every hold records
// from its press to its release, while the sentences before it are still
// transcribed, nothing is refused or cut short, and every sentence is pasted
// once, in the order it was spoken.
TEST_F(EndToEndTest, SentenceBySentenceWithPushToTalkEverySentenceIsPastedInOrder)
{
    ONDRAL_REQUIRE_SESSION_BUS();
    NotificationScreen screen;
    ASSERT_TRUE(screen.published()) << "another notification server runs on the session bus";
    OwnMicrophone microphone;  // delivers every 20 ms, as a microphone does
    ASSERT_TRUE(microphone.ready());
    // The odd sentences take longer than the even ones after them.
    dictateSentences(microphone, [](int n) { return sentence(n).after(n % 2 ? 3s : 1s); });
    test::PasteTarget target;
    test::ApplicationRun ondral(staged);
    ASSERT_NO_FATAL_FAILURE(waitUntilReady(ondral, target));

    const auto hold = 1500ms;
    for (int n = 1; n <= 5; ++n)
        saySentence(ondral, hold);
    EXPECT_EQ(target.waitForText("part 1.part 2.part 3.part 4.part 5."), "part 1.part 2.part 3.part 4.part 5.")
        << ondral.output().toStdString();
    test::waitUntil([] { return false; }, 500ms);
    EXPECT_EQ(target.waitForText("part 1.part 2.part 3.part 4.part 5."), "part 1.part 2.part 3.part 4.part 5.")
        << "each once";

    // Each recording lasted as long as its hold, and none waited for the
    // sentence before it: those after an odd one began before its text was
    // back, seconds later.
    const QString output = ondral.output();
    const QRegularExpression stopped(QStringLiteral("Recording stopped: duration=([0-9.]+)s"));
    QList<double> durations;
    for (QRegularExpressionMatchIterator it = stopped.globalMatch(output); it.hasNext();)
        durations << it.next().captured(1).toDouble();
    ASSERT_EQ(durations.size(), 5) << output.toStdString();
    for (const double seconds : durations)
        EXPECT_GT(seconds, std::chrono::duration<double>(hold).count() - 0.5) << output.toStdString();
    const auto positions = [&output](const QString& line) {
        QList<qsizetype> found;
        for (qsizetype at = output.indexOf(line); at >= 0; at = output.indexOf(line, at + 1))
            found << at;
        return found;
    };
    const QList<qsizetype> started = positions(QStringLiteral("Recording started: "));
    const QList<qsizetype> completed = positions(QStringLiteral("Transcription completed"));
    ASSERT_EQ(started.size(), 5);
    ASSERT_EQ(completed.size(), 5);
    for (int n = 1; n < 5; n += 2)
        EXPECT_LT(started[n], completed[n - 1]) << "sentence " << n + 1 << " waited for sentence " << n;
    expectNoFault(screen);
}

// The service never answers the second of four sentences: the third and the
// fourth, back within seconds, wait for it only as long as its request's
// first attempt can last, a minute from when it went out, and are then
// pasted in their order.
TEST_F(EndToEndTest, AnUnansweredTranscriptionHoldsTheTextsAfterItForAMinuteAtMost)
{
    ONDRAL_REQUIRE_SESSION_BUS();
    NotificationScreen screen;
    ASSERT_TRUE(screen.published()) << "another notification server runs on the session bus";
    OwnMicrophone microphone;
    ASSERT_TRUE(microphone.ready());
    std::atomic<qint64> unansweredAt = 0;  // when the second request came, in ms since the epoch
    dictateSentences(microphone, [&unansweredAt](int n) {
        if (n == 2)
            unansweredAt = QDateTime::currentMSecsSinceEpoch();
        // The second sentence's request, and its attempts after the first.
        return n == 2 || n > 4 ? StubResponse::noAnswer() : sentence(n);
    });
    test::PasteTarget target;
    test::ApplicationRun ondral(staged);
    ASSERT_NO_FATAL_FAILURE(waitUntilReady(ondral, target));

    for (int n = 1; n <= 4; ++n)
        saySentence(ondral);
    ASSERT_TRUE(test::waitUntil([&] { return sentences_ >= 4; })) << ondral.output().toStdString();
    EXPECT_EQ(target.waitForText("part 1."), "part 1.") << ondral.output().toStdString();
    const auto sinceUnanswered = [&] { return QDateTime::currentMSecsSinceEpoch() - unansweredAt; };
    test::waitUntil([&] { return sinceUnanswered() > 50000; }, 60s);
    EXPECT_EQ(target.waitForText("part 1."), "part 1.") << "the second may still be answered";

    EXPECT_EQ(target.waitForText("part 1.part 3.part 4.", 25s), "part 1.part 3.part 4.") << ondral.output().toStdString();
    EXPECT_GT(sinceUnanswered(), 55000);
    EXPECT_LT(sinceUnanswered(), 70000);
    EXPECT_TRUE(ondral.output().contains(QRegularExpression("No text yet for recording_\\S+\\.m4a, 60 s after it was sent")))
        << ondral.output().toStdString();
    expectNoFault(screen);
}

// Ondral with its icon in the tray host and a notification server of the
// test's own, recording from the test's microphone, which speaks all along,
// with push-to-talk on Ctrl+Alt+Space.
class TrayEndToEndTest : public EndToEndTest {
protected:
    void SetUp() override
    {
        EndToEndTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ONDRAL_REQUIRE_SESSION_BUS();
        ASSERT_TRUE(screen.published()) << "another notification server runs on the session bus";
        if (!test::TrayHost::available())
            GTEST_SKIP() << "needs the trayer tray host (scripts/install-deps.sh installs it)";
        tray.emplace();
        microphone.emplace();
        ASSERT_TRUE(microphone->ready());
    }

    // Starts Ondral, the n-th transcription request answered by `answer(n)`,
    // and waits until its shortcuts work and its icon is in the tray.
    void start(std::function<StubResponse(int)> answer, const QString& pushToTalk = QStringLiteral("Ctrl+Option+Space"))
    {
        dictateSentences(*microphone, std::move(answer), pushToTalk);
        target.emplace();
        ondral.emplace(staged);
        ASSERT_NO_FATAL_FAILURE(waitUntilReady(*ondral, *target));
        ASSERT_TRUE(tray->waitUntilShown()) << "trayer did not start";
        ASSERT_TRUE(ondral->waitForOutput("Tray icon shown", 30s)) << ondral->output().toStdString();
    }
    // Opens the tray menu, then does `what`, after which the menu must have closed.
    void withTheMenuOpen(const std::function<void()>& what)
    {
        const auto menu = tray->openMenu();
        ASSERT_TRUE(menu) << "no menu opened";
        what();
        EXPECT_TRUE(test::waitUntil([&] { return !tray->popups().contains(menu->first); }, 5s)) << "the menu stays open";
    }
    std::string output() const { return ondral->output().toStdString(); }
    // The preset chosen, as kept in the settings.
    QVariant storedPreset() const
    {
        QFile settings(staged.home("config/Ondral/com.tessaro.Ondral.json"));
        settings.open(QIODevice::ReadOnly);
        return platform::JsonFileUserDefaults::decode(settings.readAll()).values.value("selectedTranscriptionPreset");
    }

    NotificationScreen screen;
    std::optional<test::TrayHost> tray;
    std::optional<OwnMicrophone> microphone;
    std::optional<test::PasteTarget> target;
    std::optional<test::ApplicationRun> ondral;
};

// The tray menu opened through the tray host while dictations are under way:
// a text that comes back meanwhile leaves its rows where they are and is
// pasted once it has closed (the open menu holds the keyboard); Cancel
// Transcription ends the dictation still being transcribed and pastes the
// text waiting behind it.
TEST_F(TrayEndToEndTest, TheTrayMenuKeepsItsRowsWhileOpenAndCancelTranscriptionPastesWhatCameBack)
{
    // The first text comes back after 3 s; the service never answers the second.
    ASSERT_NO_FATAL_FAILURE(start([](int n) {
        if (n == 1)
            return sentence(n).after(3s);
        return n == 2 ? StubResponse::noAnswer() : sentence(n);
    }));

    // The menu is opened while the first sentence is transcribed, and stays open as its text comes back.
    saySentence(*ondral);
    ASSERT_TRUE(test::waitUntil([&] { return sentences_ == 1; })) << output();
    const auto menu = tray->openMenu();
    ASSERT_TRUE(menu) << "no menu opened";
    ASSERT_TRUE(ondral->waitForOutput("Transcription completed: ")) << output();
    test::waitUntil([] { return false; }, 1s);
    const std::map<test::TrayHost::WindowId, QRect> open = tray->popups();
    ASSERT_TRUE(open.contains(menu->first)) << "the menu closed";
    EXPECT_EQ(open.at(menu->first), menu->second) << "the open menu kept its place and size";
    EXPECT_EQ(target->waitForText(""), "") << "nothing reaches the window while the menu holds the keyboard";
    EXPECT_TRUE(ondral->output().contains("The paste key waits until Ondral's menu has closed"));
    keyboard.press({XK_Escape});
    EXPECT_EQ(target->waitForText("part 1."), "part 1.") << output();

    // The second is never answered; the third comes back and waits for it.
    saySentence(*ondral);
    saySentence(*ondral);
    ASSERT_TRUE(test::waitUntil([&] { return sentences_ == 3; })) << output();
    test::waitUntil([] { return false; }, 2s);
    EXPECT_EQ(target->waitForText("part 1."), "part 1.");
    // Cancel Transcription, with the keyboard: the copy row, Start Recording, then it.
    ASSERT_TRUE(tray->openMenu()) << "no menu opened";
    for (int row = 0; row < 3; ++row)
        keyboard.press({XK_Down});
    keyboard.press({XK_Return});
    EXPECT_EQ(target->waitForText("part 1.part 3."), "part 1.part 3.") << output();
    EXPECT_TRUE(ondral->waitForOutput("Transcription canceled")) << output();
    expectNoFault(screen);
}

// The tray menu opened while push-to-talk is held: once the key is let go it
// holds the keyboard, and it closes with Escape, a click on the desktop or on
// the tray icon, as at any other time. The text that came back while it was
// open is pasted once it has closed, every time.
TEST_F(TrayEndToEndTest, ATrayMenuOpenedDuringPushToTalkClosesAsAtAnyOtherTime)
{
    ASSERT_NO_FATAL_FAILURE(start([](int n) { return sentence(n).after(1s); }));
    const struct {
        const char* name;
        std::function<void()> close;
    } closings[] = {
        {"Escape", [&] { keyboard.press({XK_Escape}); }},
        {"a click on the desktop", [&] { tray->clickAt(QPoint(1200, 1000)); }},
        {"a click on the tray icon", [&] { tray->clickIconEdge(); }},
    };
    QString pasted;
    int n = 0;
    for (const auto& closing : closings) {
        SCOPED_TRACE(closing.name);
        keyboard.hold({XK_Control_L, XK_Alt_L, XK_space});
        ASSERT_TRUE(test::waitUntil([&] { return recordingsStarted(*ondral) > n; }, 30s)) << output();
        const auto menu = tray->openMenu();
        ASSERT_TRUE(menu) << "no menu opened";
        test::waitUntil([] { return false; }, 1500ms);
        keyboard.letGo({XK_Control_L, XK_Alt_L, XK_space});
        ++n;
        ASSERT_TRUE(test::waitUntil([&] { return ondral->output().count("Transcription completed") == n; }, 30s))
            << output();
        test::waitUntil([] { return false; }, 500ms);
        EXPECT_TRUE(tray->popups().contains(menu->first)) << "the menu closed by itself";
        EXPECT_EQ(target->waitForText(pasted), pasted) << "nothing reaches the window while the menu holds the keyboard";

        closing.close();
        EXPECT_TRUE(test::waitUntil([&] { return !tray->popups().contains(menu->first); }, 5s)) << "the menu stays open";
        pasted += QStringLiteral("part %1.").arg(n);
        EXPECT_EQ(target->waitForText(pasted), pasted) << output();
    }
    expectNoFault(screen);
}

// Ondral's own shortcuts act while its tray menu is open, as with it closed,
// and close it: the toggle stops the recording under way and starts the
// next one, push-to-talk records while held, and the preset shortcut
// switches the preset.
TEST_F(TrayEndToEndTest, OndralsShortcutsActWhileItsTrayMenuIsOpen)
{
    ASSERT_NO_FATAL_FAILURE(start(sentence));
    const auto recordingsUnderWay = [&](qsizetype count) {
        return test::waitUntil([&] { return recordingsStarted(*ondral) == count; }, 30s);
    };
    const auto aSecondAndAHalf = [] { test::waitUntil([] { return false; }, 1500ms); };

    // The toggle: stopped with the menu open, then started with it open.
    keyboard.pressToggle();
    ASSERT_TRUE(recordingsUnderWay(1)) << output();
    aSecondAndAHalf();
    ASSERT_NO_FATAL_FAILURE(withTheMenuOpen([&] { keyboard.pressToggle(); }));
    EXPECT_EQ(target->waitForText("part 1."), "part 1.") << output();
    ASSERT_NO_FATAL_FAILURE(withTheMenuOpen([&] { keyboard.pressToggle(); }));
    ASSERT_TRUE(recordingsUnderWay(2)) << output();
    aSecondAndAHalf();
    keyboard.pressToggle();
    EXPECT_EQ(target->waitForText("part 1.part 2."), "part 1.part 2.") << output();

    // Push-to-talk, pressed with the menu open and let go after it has closed.
    ASSERT_NO_FATAL_FAILURE(withTheMenuOpen([&] { keyboard.hold({XK_Control_L, XK_Alt_L, XK_space}); }));
    ASSERT_TRUE(recordingsUnderWay(3)) << output();
    aSecondAndAHalf();
    keyboard.letGo({XK_Control_L, XK_Alt_L, XK_space});
    EXPECT_EQ(target->waitForText("part 1.part 2.part 3."), "part 1.part 2.part 3.") << output();

    // The preset shortcut: the next preset is chosen and kept in the settings.
    const QVariant before = storedPreset();
    ASSERT_NO_FATAL_FAILURE(withTheMenuOpen([&] { keyboard.press({XK_Alt_L, XK_Super_L, XK_p}); }));
    EXPECT_TRUE(test::waitUntil([&] { return storedPreset() != before; }, 10s)) << output();
    expectNoFault(screen);
}

// Push-to-talk (Super+Space, as by default) pressed while the tray menu is
// open, the preset shortcut (Alt+Super+P) pressed during it, and
// push-to-talk's keys let go before the preset shortcut's: once every key is
// up, Ondral holds the keyboard no longer. Another client can take it, the
// text is pasted, and letters typed afterwards reach the window in front.
TEST_F(TrayEndToEndTest, TheKeyboardIsFreeOnceTheKeysOfShortcutsPressedInTheTrayMenuAreUp)
{
    ASSERT_NO_FATAL_FAILURE(start(sentence, QStringLiteral("Cmd+Space")));
    const QVariant before = storedPreset();
    ASSERT_NO_FATAL_FAILURE(withTheMenuOpen([&] { keyboard.hold({XK_Super_L, XK_space}); }));
    ASSERT_TRUE(test::waitUntil([&] { return recordingsStarted(*ondral) == 1; }, 30s)) << output();
    keyboard.hold({XK_Alt_L, XK_p});
    EXPECT_TRUE(test::waitUntil([&] { return storedPreset() != before; }, 10s)) << output();
    test::waitUntil([] { return false; }, 1500ms);
    keyboard.letGo({XK_Super_L, XK_space});  // Space, then Super
    keyboard.letGo({XK_Alt_L, XK_p});        // P, then Alt

    EXPECT_EQ(target->waitForText("part 1."), "part 1.") << output();
    EXPECT_TRUE(test::waitUntil([&] { return !tray->keyboardIsGrabbed(); }, 5s)) << "the keyboard is still held";
    keyboard.press({XK_o});
    keyboard.press({XK_k});
    EXPECT_EQ(target->waitForText("part 1.ok"), "part 1.ok") << "typed letters do not reach the window in front";
    expectNoFault(screen);
}

// Cancel Transcription, chosen in the tray menu while the only dictation is
// still being transcribed, leaves nothing to record, transcribe or paste:
// the overlay goes at once, as after a paste.
TEST_F(TrayEndToEndTest, CancelTranscriptionTakesTheOverlayAwayWhenNothingIsLeft)
{
    ASSERT_NO_FATAL_FAILURE(start([](int) { return StubResponse::noAnswer(); }));
    keyboard.pressToggle();
    ASSERT_TRUE(test::waitUntil([&] { return recordingsStarted(*ondral) == 1; }, 30s)) << output();
    test::waitUntil([] { return false; }, 1500ms);
    keyboard.pressToggle();
    ASSERT_TRUE(test::waitUntil([&] { return sentences_ == 1; }, 30s)) << output();
    EXPECT_TRUE(keyboard.showsWindowOf(ondral->processId())) << "the overlay shows the transcription";

    // Start Recording, then Cancel Transcription.
    ASSERT_TRUE(tray->openMenu()) << "no menu opened";
    for (int row = 0; row < 2; ++row)
        keyboard.press({XK_Down});
    keyboard.press({XK_Return});
    ASSERT_TRUE(ondral->waitForOutput("Transcription canceled")) << output();
    EXPECT_TRUE(test::waitUntil([&] { return !keyboard.showsWindowOf(ondral->processId()); }, 5s))
        << "the overlay stays after the cancel";
    EXPECT_EQ(target->waitForText(""), "");
    expectNoFault(screen);
}

// A paste that waited 2 s for the keys the user holds goes out with the
// modifiers let go, and presses them again after it: with Shift still held,
// Super+R is the toggle again, not an "r" typed into the window in front.
TEST_F(EndToEndTest, ModifiersLetGoForThePasteAreHeldAgainAfterIt)
{
    test::PasteTarget target;
    test::ApplicationRun ondral(staged);
    ASSERT_NO_FATAL_FAILURE(recordWithTheToggle(ondral, target));

    keyboard.hold({XK_Shift_L, XK_Super_L, XK_r});
    keyboard.letGo({XK_Super_L, XK_r});
    EXPECT_EQ(target.waitForText("please send the report"), "please send the report") << ondral.output().toStdString();
    EXPECT_TRUE(ondral.output().contains("the paste key is pressed with the modifiers let go"));
    keyboard.press({XK_Super_L, XK_r});
    EXPECT_TRUE(test::waitUntil([&] { return ondral.output().count("Recording started: ") == 2; }))
        << ondral.output().toStdString();
    keyboard.letGo({XK_Shift_L});
    test::waitUntil([] { return false; }, 300ms);
    EXPECT_EQ(target.waitForText("please send the report"), "please send the report");
}

// Ondral asked to quit while a paste waits for the user to let go of the
// toggle's keys: the text is pasted before Ondral ends.
TEST_F(EndToEndTest, QuittingWhileAPasteWaitsPastesItFirst)
{
    test::PasteTarget target;
    test::ApplicationRun ondral(staged);
    ASSERT_NO_FATAL_FAILURE(recordWithTheToggle(ondral, target));

    // R would repeat into the window in front once Ondral's grab has ended.
    keyboard.setAutoRepeat(XK_r, false);
    keyboard.hold({XK_Shift_L, XK_Super_L, XK_r});
    ASSERT_TRUE(ondral.waitForOutput("The paste key waits until the keys held are let go")) << ondral.output().toStdString();
    test::waitUntil([] { return false; }, 500ms);
    test::ApplicationRun quit(staged, {"--quit"});
    EXPECT_EQ(quit.waitForExit(), 0);
    EXPECT_EQ(ondral.waitForExit(), 0) << ondral.output().toStdString();
    keyboard.letGo({XK_Shift_L, XK_Super_L, XK_r});
    keyboard.setAutoRepeat(XK_r, true);
    EXPECT_EQ(target.waitForText("please send the report"), "please send the report") << ondral.output().toStdString();
}

// Another program owns the clipboard: it lists its formats and sends its
// text at once, and each other format only 4 s after it is asked for, as a
// busy one would. The copy Ondral makes before the paste gives it one bound
// for all of them, so the dictation is pasted once that has passed, and what
// came in time is the clipboard again afterwards.
class SlowClipboardOwnerEndToEndTest : public EndToEndTest {
protected:
    using Format = test::ScriptedClipboardOwner::Format;
    static constexpr std::chrono::milliseconds kLate = 4s;

    test::ScriptedClipboardOwner owner{{
        Format::atOnce("UTF8_STRING", "the owner's text"),
        Format::after(kLate, "application/x-ondral-test", "custom"),
        Format::after(kLate, "text/html", "<b>the owner's text</b>"),
        Format::after(kLate, "application/x-ondral-late", "late"),
    }};
};

TEST_F(SlowClipboardOwnerEndToEndTest, TheDictationIsPastedWithinTheBoundAndWhatCameInTimeComesBack)
{
    test::PasteTarget target;
    test::ApplicationRun ondral(staged);
    ASSERT_NO_FATAL_FAILURE(dictate(ondral, target));
    ASSERT_TRUE(ondral.waitForOutput("Transcription completed")) << ondral.output().toStdString();
    QElapsedTimer sinceTranscribed;
    sinceTranscribed.start();

    EXPECT_EQ(target.waitForText("please send the report", 30s), "please send the report") << ondral.output().toStdString();
    // The bound, and the key press and the paste on a busy machine.
    EXPECT_LT(sinceTranscribed.elapsed(), (platform::QtPasteboard::kDataTimeout + 3s).count());
    const QMap<QString, QByteArray> cameInTime{{"text/plain", "the owner's text"}, {"application/x-ondral-test", "custom"}};
    QMap<QString, QByteArray> back;
    EXPECT_TRUE(test::waitUntil([&] {
        back = target.readClipboard();
        return back == cameInTime;
    })) << back.keys().join(", ").toStdString();
    EXPECT_TRUE(ondral.output().contains("The clipboard was backed up without text/html (its owner did not send it in "
                                         "time), application/x-ondral-late (not asked for: the time was up); the rest "
                                         "is restored after the paste"))
        << ondral.output().toStdString();
}

// Ondral asked to quit while its copy of the clipboard waits for the owner:
// the text is pasted at once, without the copy, before Ondral ends.
TEST_F(SlowClipboardOwnerEndToEndTest, QuittingWhileTheClipboardIsCopiedPastesAtOnce)
{
    test::PasteTarget target;
    test::ApplicationRun ondral(staged);
    ASSERT_NO_FATAL_FAILURE(dictate(ondral, target));
    ASSERT_TRUE(test::waitUntil([&] { return owner.asked().contains("application/x-ondral-test"); }, 30s))
        << ondral.output().toStdString();

    test::ApplicationRun quit(staged, {"--quit"});
    EXPECT_EQ(quit.waitForExit(), 0);
    EXPECT_EQ(ondral.waitForExit(), 0) << ondral.output().toStdString();
    EXPECT_EQ(target.waitForText("please send the report"), "please send the report") << ondral.output().toStdString();
    EXPECT_TRUE(ondral.output().contains("The clipboard could not be backed up (Ondral quits and does not wait for "
                                         "the clipboard's owner)"))
        << ondral.output().toStdString();
}

// What the settings file holds is what the requests carry: German goes with
// the recording, "Correct Grammar Automatically" with the preset step, and
// the custom preset left active by the last run is active again and told as
// not applied.
TEST_F(EndToEndTest, TheChosenLanguageAndGrammarCorrectionGoWithTheDictation)
{
    ONDRAL_REQUIRE_SESSION_BUS();
    NotificationScreen screen;
    ASSERT_TRUE(screen.published()) << "another notification server runs on the session bus";
    const QString haikuId = "6f1c2d3e-4a5b-4c6d-8e7f-0123456789ab";
    const QByteArray haiku = R"([{"id":")" + haikuId.toUtf8() +
                             R"(","name":"Haiku","icon":"star","instructions":"As a haiku","createdAt":0,)"
                             R"("isCloudProcessingRequired":true}])";
    staged.writeSettings(platform::JsonFileUserDefaults::encode({{"onboardingCompleted", true},
                                                                 {"transcriptionLanguage", "de"},
                                                                 {"grammarCorrectionEnabled", true},
                                                                 {"customPresets", haiku},
                                                                 {"selectedCustomPresetID", haikuId}}));
    test::PasteTarget target;
    test::ApplicationRun ondral(staged);
    ASSERT_NO_FATAL_FAILURE(dictate(ondral, target));

    EXPECT_EQ(target.waitForText("Please send the report."), "Please send the report.") << ondral.output().toStdString();
    const std::vector<RecordedRequest> transcriptions = requestsTo("/functions/v1/transcribe");
    ASSERT_EQ(transcriptions.size(), 1u);
    EXPECT_TRUE(transcriptions[0].body.contains("name=\"language\"\r\n\r\nde\r\n"));
    const std::vector<RecordedRequest> rewrites = requestsTo("/functions/v1/process-preset");
    ASSERT_EQ(rewrites.size(), 1u);
    const QJsonObject rewrite = QJsonDocument::fromJson(rewrites[0].body).object();
    EXPECT_EQ(rewrite.value("grammarCorrection"), true);
    EXPECT_EQ(rewrite.value("preset"), "raw") << "a custom preset's instructions are not sent";
    EXPECT_FALSE(rewrite.contains("customInstructions"));
    EXPECT_TRUE(test::waitUntil([&] { return screen.told.contains("Custom preset not applied"); }))
        << screen.told.join(", ").toStdString();
}

// The recordings folder on a disk with less room than a recording of the
// maximum duration takes: the dictation does not start, and the user is
// told where and how much is free.
TEST_F(EndToEndTest, ANearlyFullDiskRefusesTheDictationAndSaysWhy)
{
    ONDRAL_REQUIRE_SESSION_BUS();
    test::SmallFileSystem disk(staged.home("data"), 512 * 1024);
    if (disk.unavailable())
        GTEST_SKIP() << disk.unavailable()->toStdString();
    NotificationScreen screen;
    ASSERT_TRUE(screen.published()) << "another notification server runs on the session bus";

    test::ApplicationRun ondral(staged);
    ASSERT_TRUE(ondral.waitForOutput("Shortcuts initialized successfully")) << ondral.output().toStdString();
    keyboard.pressToggle();
    const QString folder = staged.home("data/Ondral/Recordings");
    const QString told = "Not enough disk space to record: 512.0 kB is free in " + folder +
                         ", and a recording needs up to 3.5 MB";
    ASSERT_TRUE(ondral.waitForOutput("Recording failed: " + told)) << ondral.output().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return screen.told.contains("Dictation failed"); }))
        << ondral.output().toStdString();
    EXPECT_EQ(screen.bodies.at(screen.told.indexOf("Dictation failed")), told + "\nFree up disk space and try again.");
    EXPECT_FALSE(ondral.output().contains("Recording started"));
    EXPECT_TRUE(QDir(folder).isEmpty());
}

// On an X11 display without XTEST, Ondral tells what is missing there, and
// its advice fits: nothing about choosing an X11 session, which it is already.
TEST_F(EndToEndTest, OnADisplayWithoutXTestThatIsWhatOndralNames)
{
    ONDRAL_REQUIRE_SESSION_BUS();
    if (!test::PrivateXServer::available())
        GTEST_SKIP() << "needs Xvfb (scripts/install-deps.sh installs it)";
    const test::PrivateXServer display({"-extension", "XTEST"});
    ASSERT_FALSE(display.display().isEmpty()) << display.problem().toStdString();
    NotificationScreen screen;
    ASSERT_TRUE(screen.published()) << "another notification server runs on the session bus";

    test::ApplicationRun ondral(staged, {}, "xcb", display.display());
    EXPECT_TRUE(ondral.waitForOutput("UNAVAILABLE (this X11 display has no XTEST extension)"))
        << ondral.output().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return screen.told.contains("X11 Session with XTEST Required"); }))
        << ondral.output().toStdString();
    const QString body = screen.bodies.at(screen.told.indexOf("X11 Session with XTEST Required"));
    EXPECT_TRUE(body.contains("This X11 display has no XTEST extension. Turn the XTEST extension on")) << body.toStdString();
    EXPECT_FALSE(body.contains("X11 (Xorg) session")) << body.toStdString();
}

// The recordings folder on a disk that another program fills up
// mid-recording, having taken away the room the recording set aside (as on
// a file system that cannot set room aside): the recording ends there, the
// user hears of it at once, and what was said until then is transcribed and
// pasted.
TEST_F(EndToEndTest, ADiskThatFillsMidRecordingEndsItAndWhatWasSaidIsPasted)
{
    ONDRAL_REQUIRE_SESSION_BUS();
    test::SmallFileSystem disk(staged.home("data"), 5 * 1024 * 1024);
    if (disk.unavailable())
        GTEST_SKIP() << disk.unavailable()->toStdString();
    NotificationScreen screen;
    ASSERT_TRUE(screen.published()) << "another notification server runs on the session bus";
    QTemporaryDir scratch;
    Speech speech(scratch.path());
    ASSERT_TRUE(speech.ready()) << "espeak-ng made no speech";
    test::PasteTarget target;
    test::ApplicationRun ondral(staged);
    ASSERT_NO_FATAL_FAILURE(waitUntilReady(ondral, target));

    keyboard.pressToggle();
    ASSERT_TRUE(ondral.waitForOutput("Recording started")) << ondral.output().toStdString();
    speech.play();
    ASSERT_TRUE(speech.waitUntilPlayed());
    const QString folder = staged.home("data/Ondral/Recordings");
    const QStringList recordings = recordingsIn(folder);
    ASSERT_EQ(recordings.size(), 1);
    {
        QFile recording(QDir(folder).filePath(recordings.first()));
        ASSERT_TRUE(recording.open(QIODevice::ReadWrite));
        ASSERT_EQ(::fallocate(recording.handle(), FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, recording.size(),
                              64 * 1024 * 1024),
                  0);
    }
    ASSERT_TRUE(disk.fill());
    speech.play();  // the user goes on speaking

    ASSERT_TRUE(ondral.waitForOutput("The disk is full: the recording ends at")) << ondral.output().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return screen.told.contains("Recording stopped: the disk is full"); }))
        << ondral.output().toStdString();
    EXPECT_EQ(screen.bodies.at(screen.told.indexOf("Recording stopped: the disk is full")),
              "There is no room left in " + folder +
                  ". What you said until then is being transcribed. Free up disk space there to record again.");
    EXPECT_EQ(target.waitForText("please send the report"), "please send the report") << ondral.output().toStdString();
    const std::vector<RecordedRequest> transcriptions = requestsTo("/functions/v1/transcribe");
    ASSERT_EQ(transcriptions.size(), 1u);
    EXPECT_TRUE(transcriptions[0].body.contains("ftypM4A")) << "the audio part is no M4A file";
    EXPECT_TRUE(transcriptions[0].body.contains("moov")) << "the audio part has no index";
    EXPECT_EQ(screen.told, QStringList{"Recording stopped: the disk is full"});
    speech.waitUntilPlayed();
}

// A crash mid-recording leaves a file without its index that holds the room
// set aside for the recording: the next start removes it, and keeps the
// recordings kept from earlier dictations.
TEST_F(EndToEndTest, ARecordingACrashLeftUnfinishedIsRemovedAtTheNextStart)
{
    const QString folder = staged.home("data/Ondral/Recordings");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString kept = QStringLiteral("recording_2025-03-01_10-00-00_aaaaaaaa.m4a");
    {
        platform::FfmpegAudioFileWriterFactory writers;
        const auto writer = writers.create(QDir(folder).filePath(kept), {16000, 1, 32000});
        ASSERT_TRUE(writer->append(QByteArray(2 * 16000 * 2, '\0')));
        writer->finish();
    }
    {
        test::ApplicationRun crashing(staged);
        ASSERT_TRUE(crashing.waitForOutput("Shortcuts initialized successfully")) << crashing.output().toStdString();
        keyboard.pressToggle();
        ASSERT_TRUE(crashing.waitForOutput("Recording started")) << crashing.output().toStdString();
        test::waitUntil([] { return false; }, 500ms);
        ASSERT_EQ(::kill(static_cast<pid_t>(crashing.processId()), SIGKILL), 0);
        EXPECT_EQ(crashing.waitForExit(), -1);
    }
    QStringList left = recordingsIn(folder);
    ASSERT_EQ(left.size(), 2);
    left.removeOne(kept);
    const QString unfinished = left.first();
    EXPECT_GT(allocatedBytes(QDir(folder).filePath(unfinished)), 1024 * 1024) << "it holds the room set aside";

    test::ApplicationRun ondral(staged);
    EXPECT_TRUE(ondral.waitForOutput("Removed the unfinished recording " + unfinished)) << ondral.output().toStdString();
    EXPECT_EQ(recordingsIn(folder), QStringList{kept});
}

// Quitting while a start waits for a microphone that delivers nothing leaves
// no file behind.
TEST_F(EndToEndTest, QuittingWhileAStartWaitsForTheMicrophoneLeavesNoFile)
{
    OwnMicrophone microphone;
    ASSERT_TRUE(microphone.ready());
    if (!microphone.staysSilent())
        GTEST_SKIP() << "this sound server fills a silent input with silence, so no start waits for it";
    useMicrophone(OwnMicrophone::kName);
    test::ApplicationRun ondral(staged);
    ASSERT_TRUE(ondral.waitForOutput("Shortcuts initialized successfully")) << ondral.output().toStdString();
    keyboard.pressToggle();
    const QString folder = staged.home("data/Ondral/Recordings");
    ASSERT_TRUE(test::waitUntil([&] { return !recordingsIn(folder).isEmpty(); }, 3s)) << ondral.output().toStdString();

    test::ApplicationRun quit(staged, {"--quit"});
    EXPECT_EQ(quit.waitForExit(), 0);
    EXPECT_EQ(ondral.waitForExit(), 0) << ondral.output().toStdString();
    EXPECT_FALSE(ondral.output().contains("Recording started"));
    EXPECT_EQ(recordingsIn(folder), QStringList());
}

// An installed key that would end its header early and add one of its own is
// said at start, and a dictation is refused at the press with that reason:
// nothing is recorded that could only go out with the placeholder key.
TEST_F(EndToEndTest, AnAnonymousKeyWithALineBreakIsToldAndNeverSent)
{
    if (QDBusConnection::sessionBus().interface()->isServiceRegistered(test::NotificationServiceName::kService))
        GTEST_SKIP() << "another notification server runs on this session bus";
    NotificationScreen screen;
    ASSERT_TRUE(screen.published());
    const QString reason = "\"SUPABASE_ANON_KEY\" in " + staged.prefix() +
                           "/lib/Ondral/Info.json holds a line break or another control character";
    for (const QString& key : {QString("abc\r\nX-Injected: 1"), "abc" + QString(QChar(0)) + "def"}) {
        SCOPED_TRACE(QString(key).replace(QChar(0), "\\0").toStdString());
        screen.told.clear();
        screen.bodies.clear();
        staged.setInfo("SUPABASE_ANON_KEY", key);
        test::ApplicationRun ondral(staged);
        ASSERT_TRUE(ondral.waitForOutput("Shortcuts initialized successfully")) << ondral.output().toStdString();
        EXPECT_TRUE(ondral.waitForOutput("Ondral's backend is not configured: " + reason))
            << ondral.output().toStdString();

        keyboard.pressToggle();
        ASSERT_TRUE(test::waitUntil([&] { return screen.told.contains("Dictation failed"); }))
            << ondral.output().toStdString();
        EXPECT_EQ(screen.bodies[screen.told.indexOf("Dictation failed")],
                  "Ondral's backend is not configured: " + reason + "\nReinstall Ondral.");
        keyboard.pressToggle();
        test::waitUntil([] { return false; }, 500ms);
        EXPECT_FALSE(ondral.output().contains("Recording started")) << ondral.output().toStdString();
        EXPECT_TRUE(requestsTo("/functions/v1/transcribe").empty());
        for (const RecordedRequest& request : backend.requests())
            EXPECT_FALSE(request.header("X-Injected")) << request.path().toStdString();
    }
}

// A failed dictation's Retry, pressed while the next dictation records, sends
// the failed recording again at once; its text is pasted, and the dictation
// under way goes on to be pasted after it.
TEST_F(EndToEndTest, ARetryWhileRecordingIsSentAtOnceAndTheRecordingGoesOn)
{
    if (QDBusConnection::sessionBus().interface()->isServiceRegistered(test::NotificationServiceName::kService))
        GTEST_SKIP() << "another notification server runs on this session bus";
    NotificationScreen screen;
    ASSERT_TRUE(screen.published());
    std::atomic<int> transcriptions = 0;  // counted on the backend's thread
    backend.setHandler([&transcriptions](const RecordedRequest& request) {
        if (request.path() == "/functions/v1/process-transcription") {
            const QString text = QJsonDocument::fromJson(request.body).object().value("text").toString();
            return StubResponse::json(200, QJsonDocument(QJsonObject{{"text", text}, {"preset", "vocabulary"}})
                                               .toJson(QJsonDocument::Compact));
        }
        if (request.path() != "/functions/v1/transcribe")
            return StubResponse::reply(404);
        // The first dictation's request and the client's two repeats fail.
        const int n = ++transcriptions;
        if (n <= 3)
            return StubResponse::reply(503, "The model is restarting");
        return StubResponse::json(200, n == 4 ? R"({"text":"sent again. "})" : R"({"text":"next one."})");
    });
    test::PasteTarget target;
    ASSERT_EQ(target.next(), QStringLiteral("ready")) << "the text field never got the keyboard focus";
    test::ApplicationRun ondral(staged);
    ASSERT_TRUE(ondral.waitForOutput("Shortcuts initialized successfully")) << ondral.output().toStdString();
    // A second of the virtual microphone's silence is a dictation all the same.
    int recordings = 0;
    const auto record = [&] {
        keyboard.pressToggle();
        ++recordings;
        ASSERT_TRUE(test::waitUntil(
            [&] { return ondral.output().count("transcription info: Recording started") == recordings; }))
            << ondral.output().toStdString();
        test::waitUntil([] { return false; }, 1200ms);
    };
    ASSERT_NO_FATAL_FAILURE(record());
    keyboard.pressToggle();
    ASSERT_TRUE(test::waitUntil([&] { return screen.shownAs("Dictation failed") != 0; })) << ondral.output().toStdString();
    const uint failed = screen.shownAs("Dictation failed");
    const QByteArray failedFile = requestsTo("/functions/v1/transcribe").front().body;

    ASSERT_NO_FATAL_FAILURE(record());
    screen.press(failed, "retry");
    ASSERT_TRUE(test::waitUntil([&] { return transcriptions == 4; })) << ondral.output().toStdString();
    EXPECT_EQ(target.waitForText("sent again."), "sent again.") << ondral.output().toStdString();
    const QByteArray sentAgain = requestsTo("/functions/v1/transcribe").back().body;
    const qsizetype name = failedFile.indexOf("recording_");
    ASSERT_GE(name, 0);
    EXPECT_TRUE(sentAgain.contains(failedFile.mid(name, failedFile.indexOf('"', name) - name)));
    EXPECT_TRUE(test::waitUntil([&] { return screen.shownAs("Dictation failed") == 0; })) << "answered, it goes";

    keyboard.pressToggle();
    EXPECT_EQ(target.waitForText("sent again.next one."), "sent again.next one.") << ondral.output().toStdString();
    EXPECT_EQ(screen.told.count("Dictation failed"), 1) << screen.told.join(", ").toStdString();
}

// Twenty quick presses, the first nine before the microphone delivers (as an
// idle one takes its time, where the sound server lets an input be silent):
// none is left running, and what the user is told is true and on screen
// once. The recordings are too short to keep; on a busy machine a press may
// come late enough for one to last a second, and that one is pasted.
TEST_F(EndToEndTest, ABurstOfPressesEndsNotRecordingAndTellsOnlyWhatIsTrue)
{
    if (QDBusConnection::sessionBus().interface()->isServiceRegistered(test::NotificationServiceName::kService))
        GTEST_SKIP() << "another notification server runs on this session bus";
    NotificationScreen screen;
    ASSERT_TRUE(screen.published());
    OwnMicrophone microphone;
    ASSERT_TRUE(microphone.ready());
    useMicrophone(OwnMicrophone::kName);
    test::PasteTarget target;
    ASSERT_EQ(target.next(), QStringLiteral("ready")) << "the text field never got the keyboard focus";
    test::ApplicationRun ondral(staged);
    ASSERT_TRUE(ondral.waitForOutput("Shortcuts initialized successfully")) << ondral.output().toStdString();

    for (int press = 0; press < 20; ++press) {
        if (press == 9)
            microphone.speak();
        keyboard.pressToggle();
        test::waitUntil([] { return false; }, 240ms);
    }
    test::waitUntil([] { return false; }, 3s);
    EXPECT_TRUE(ondral.output().contains("Recording started")) << ondral.output().toStdString();
    EXPECT_EQ(recordingStreamsOf(ondral.processId()), 0) << "a recording nobody asked for runs\n"
                                                         << ondral.output().toStdString();
    for (qsizetype i = 0; i < screen.told.size(); ++i) {
        EXPECT_EQ(screen.told[i], "Dictation failed") << "only recordings too short to keep are there to tell";
        EXPECT_TRUE(screen.bodies[i].startsWith("Recording too short")) << screen.bodies[i].toStdString();
    }
    EXPECT_LE(screen.shown.size(), 1u);
}

// The overlay comes at the press, before the microphone has delivered any
// audio (here it delivers nothing until the test speaks into it).
TEST_F(EndToEndTest, TheOverlayComesAtThePressBeforeTheMicrophoneDelivers)
{
    OwnMicrophone microphone;
    ASSERT_TRUE(microphone.ready());
    if (!microphone.staysSilent())
        GTEST_SKIP() << "this sound server fills a silent input with silence, so no microphone here is late";
    useMicrophone(OwnMicrophone::kName);
    test::ApplicationRun ondral(staged);
    ASSERT_TRUE(ondral.waitForOutput("Shortcuts initialized successfully")) << ondral.output().toStdString();
    ASSERT_FALSE(keyboard.showsWindowOf(ondral.processId()));

    keyboard.pressToggle();
    EXPECT_TRUE(test::waitUntil([&] { return keyboard.showsWindowOf(ondral.processId()); }, 3s))
        << ondral.output().toStdString();
    EXPECT_FALSE(ondral.output().contains("Recording started")) << "the overlay waited for the microphone";
    microphone.speak();
    EXPECT_TRUE(ondral.waitForOutput("Recording started")) << ondral.output().toStdString();
}

// The microphone goes away mid-recording, so the recording ends by itself:
// the user's press a moment later is the stop they meant and records nothing.
TEST_F(EndToEndTest, APressRightAfterTheMicrophoneWentAwayStartsNothing)
{
    OwnMicrophone microphone;
    ASSERT_TRUE(microphone.ready());
    useMicrophone(OwnMicrophone::kName);
    microphone.speak();
    test::ApplicationRun ondral(staged);
    ASSERT_TRUE(ondral.waitForOutput("Shortcuts initialized successfully")) << ondral.output().toStdString();
    keyboard.pressToggle();
    ASSERT_TRUE(ondral.waitForOutput("Recording started")) << ondral.output().toStdString();
    test::waitUntil([] { return false; }, 1200ms);
    microphone.unplug();
    ASSERT_TRUE(ondral.waitForOutput("Audio capture lost")) << ondral.output().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return recordingStreamsOf(ondral.processId()) == 0; }, 2s));

    keyboard.pressToggle();
    test::waitUntil([] { return false; }, 1500ms);
    EXPECT_EQ(recordingStreamsOf(ondral.processId()), 0) << ondral.output().toStdString();
    EXPECT_TRUE(ondral.output().contains("A press right after the recording ended by itself starts nothing"))
        << ondral.output().toStdString();
}

TEST_F(EndToEndTest, ASecondLaunchHandsOverAndEnds)
{
    test::ApplicationRun first(staged);
    ASSERT_TRUE(first.waitForOutput("Ondral started")) << first.output().toStdString();
    ASSERT_TRUE(first.waitForOutput("Shortcuts")) << first.output().toStdString();

    test::ApplicationRun second(staged);
    EXPECT_EQ(second.waitForExit(), 0) << second.output().toStdString();
    EXPECT_TRUE(first.waitForOutput("A second launch asked for: open-settings")) << first.output().toStdString();
    EXPECT_FALSE(second.output().contains("Ondral started")) << "the second launch built nothing";
}

TEST_F(EndToEndTest, AMalformedBackendUrlEndsTheProgramWithTheMessage)
{
    // A blank before the address: the message names the entry, its file and the blank.
    const QString url = " " + backend.url().toString();
    staged.setInfo("SUPABASE_URL", url);
    test::ApplicationRun run(staged, {}, "offscreen");
    EXPECT_EQ(run.waitForExit(), 1) << run.output().toStdString();
    EXPECT_TRUE(run.output().contains("Invalid backend URL configuration: \"SUPABASE_URL\" in " + staged.prefix() +
                                      "/lib/Ondral/Info.json is not an http(s) URL with a host: \"" + url + "\""))
        << run.output().toStdString();
    EXPECT_TRUE(requestsTo("/functions/v1/transcribe").empty());

    // A long value is cut to a readable length.
    staged.setInfo("SUPABASE_URL", QString(100000, u'x'));
    test::ApplicationRun longer(staged, {}, "offscreen");
    EXPECT_EQ(longer.waitForExit(), 1) << longer.output().left(2000).toStdString();
    EXPECT_TRUE(longer.output().contains("with a host: \"xxx")) << longer.output().left(2000).toStdString();
    EXPECT_FALSE(longer.output().contains(QString(1000, u'x'))) << "the whole value was printed";
}

// An installed information file that cannot serve is told at start, and
// Ondral keeps running for its settings and shortcuts; an identifier that
// would lead its files out of their folders is not used.
TEST_F(EndToEndTest, AnInformationFileThatCannotServeIsToldAndOndralKeepsRunning)
{
    const QByteArray backendURL = backend.url().toString().toUtf8();
    const struct {
        const char* name;
        std::optional<QByteArray> info;
        const char* told;  // in the log
    } cases[] = {
        {"missing", std::nullopt, "Info.json is missing"},
        {"empty", QByteArray(""), "Info.json is empty"},
        {"malformed", QByteArray(R"({"SUPABASE_URL": )"), "Info.json is not valid JSON"},
        {"no object", QByteArray("[1, 2]"), "Info.json holds no JSON object"},
        {"a number for the URL", QByteArray(R"({"SUPABASE_URL": 7, "SUPABASE_ANON_KEY": "k"})"),
         "\"SUPABASE_URL\" in "},
        {"an identifier out of its folder",
         R"({"CFBundleIdentifier": "../../evil/id", "SUPABASE_URL": ")" + backendURL + R"(", "SUPABASE_ANON_KEY": "k"})",
         "is not a reverse-DNS identifier"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        staged.writeInfoFile(c.info);
        test::ApplicationRun run(staged, {}, "offscreen");
        ASSERT_TRUE(run.waitForOutput("Ondral started")) << run.output().toStdString();
        EXPECT_TRUE(run.waitForOutput(c.told)) << run.output().toStdString();
        if (QByteArray(c.name).startsWith("an identifier")) {
            ASSERT_TRUE(run.waitForOutput("Shortcuts")) << run.output().toStdString();
            EXPECT_FALSE(run.output().contains("Ondral's backend is not configured")) << run.output().toStdString();
        } else {
            EXPECT_TRUE(run.waitForOutput("Ondral's backend is not configured: ")) << run.output().toStdString();
        }
        EXPECT_EQ(run.waitForExit(500ms), -1) << "it ended: " << run.output().toStdString();
        for (const char* outside : {"evil", "config/evil", "runtime/evil"})
            EXPECT_FALSE(QFileInfo::exists(staged.home(outside))) << outside << " was written";
    }
}

// A modifier held on the keyboard (the server's own device, where a
// physical keyboard's keys arrive, not XTEST) from the stop until after the
// paste, which waits 2 s for it and goes out with it let go: once the user
// lets go, no key is left down on any keyboard device, and the next
// dictation's paste lands.
TEST_F(EndToEndTest, AModifierHeldOnTheKeyboardPastThePasteIsLeftDownNowhere)
{
    if (!keyboard.hasServerKeyboard())
        GTEST_SKIP() << "needs the X server's own keyboard device (Xvfb's)";
    using Device = test::XTestKeyboard::Device;
    transcribeAsNumberedPartsWithPushToTalk();
    test::PasteTarget target;
    test::ApplicationRun ondral(staged);
    ASSERT_NO_FATAL_FAILURE(waitUntilReady(ondral, target));
    int dictations = 0;
    QString pasted;
    const auto dictate = [&](std::optional<unsigned long> heldOn) {
        keyboard.pressToggle(Device::ServerKeyboard);
        ++dictations;
        ASSERT_TRUE(test::waitUntil([&] { return ondral.output().count("Recording started: ") == dictations; }))
            << ondral.output().toStdString();
        test::waitUntil([] { return false; }, 1500ms);
        keyboard.pressToggle(Device::ServerKeyboard);
        if (heldOn)
            keyboard.hold({*heldOn}, Device::ServerKeyboard);
        pasted += QStringLiteral("part %1.").arg(dictations);
        EXPECT_EQ(target.waitForText(pasted), pasted) << ondral.output().toStdString();
    };
    for (const unsigned long modifier : {XK_Control_L, XK_Shift_L}) {
        SCOPED_TRACE(modifier == XK_Control_L ? "Ctrl" : "Shift");
        ASSERT_NO_FATAL_FAILURE(dictate(modifier));
        EXPECT_TRUE(ondral.output().contains("the paste key is pressed with the modifiers let go"));
        test::waitUntil([] { return false; }, 500ms);  // the user holds on a moment
        keyboard.letGo({modifier}, Device::ServerKeyboard);
        EXPECT_TRUE(test::waitUntil([&] { return keyboard.keysHeld().isEmpty(); }, 3s))
            << keyboard.keysHeld().join(", ").toStdString();
        ASSERT_NO_FATAL_FAILURE(dictate(std::nullopt));
    }
}

// Push-to-talk pressed just after the paste key has gone out, before the
// window in front has asked for the text, and the window took the key for
// something else: once push-to-talk is let go, the paste key goes out again
// and the text lands, and the next dictation's after it; nothing says the
// paste failed.
TEST_F(EndToEndTest, PushToTalkPressedAsThePasteKeyGoesOutHasThePasteTriedAgain)
{
    ONDRAL_REQUIRE_SESSION_BUS();
    NotificationScreen screen;
    ASSERT_TRUE(screen.published()) << "another notification server runs on the session bus";
    transcribeAsNumberedPartsWithPushToTalk();
    test::PasteTarget target;
    test::ApplicationRun ondral(staged);
    ASSERT_NO_FATAL_FAILURE(recordWithTheToggle(ondral, target));
    target.send("ignore-paste");
    ASSERT_EQ(target.next(), QStringLiteral("ignoring"));

    keyboard.pressToggle();
    ASSERT_EQ(target.next(), QStringLiteral("ignored")) << ondral.output().toStdString();
    keyboard.hold({XK_Control_L, XK_Alt_L, XK_space});
    ASSERT_TRUE(test::waitUntil([&] { return ondral.output().count("Recording started: ") == 2; }))
        << ondral.output().toStdString();
    test::waitUntil([] { return false; }, 1500ms);  // the user speaks
    keyboard.letGo({XK_Control_L, XK_Alt_L, XK_space});
    EXPECT_EQ(target.waitForText("part 1.part 2."), "part 1.part 2.") << ondral.output().toStdString();
    EXPECT_FALSE(screen.told.contains("Ondral couldn't paste the text")) << screen.told.join(", ").toStdString();
}

}  // namespace

