/*
 * Checks the Supabase transcription engine end to end against a loopback HTTP stub, with a fake
 * audio exporter, an in-memory keychain and defaults, fake hardware identity and a manual clock in
 * place of the platform. The fixture keeps one mutable TranscriptionProviderConfig and builds a
 * fresh engine from it on every call, so a test changes the config first and transcribes
 * afterwards. Each test queues stub replies, runs a transcription, then inspects the recorded
 * requests, the result or the typed failure, and the lines the log capture collected. Some tests
 * call the static providerAndModel and parseResponse directly, with no engine or network.
 */
#include "audio/AudioRecording.h"
#include "audio/AudioTranscoder.h"
#include "audio/FileSystemError.h"
#include "core/HTTPError.h"
#include "core/KeychainStore.h"
#include "core/Logging.h"
#include "core/ServiceConfig.h"
#include "dictation/EngineDeviceIdentifier.h"
#include "dictation/NetworkClient.h"
#include "dictation/SupabaseTranscriptionEngine.h"
#include "dictation/TranscriptionEngineError.h"
#include "platform/Bundle.h"
#include "platform/InMemoryUserDefaults.h"
#include "platform/fake/FakeAudioExporter.h"
#include "platform/fake/FakeHardwareIdentity.h"
#include "platform/fake/InMemoryKeychain.h"
#include "platform/fake/ManualClock.h"
#include "support/FutureResults.h"
#include "support/LogCapture.h"
#include "support/LoopbackHttpStub.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ondral;
using namespace std::chrono_literals;
using platform::LogType;
using test::LoopbackHttpStub;
using test::RecordedRequest;
using test::StubResponse;
using test::failureAs;
using test::resultOf;
using Kind = TranscriptionEngineError::Kind;

namespace {

// Fed to the fake hardware identity; the expected device identifier is the SHA-256 hex of the MAC
// followed by the machine id.
const QString kMac = "02:fc:00:00:00:01";
const QString kMachineId = "3d1219c7c4c5404aaa1f6d2a48adfda4";
// The reply text has spaces at both ends, so the result's trimming shows, and its second segment
// has no times, so the default of zero shows.
const QByteArray kReply = R"({"text":" Hello world ","language":"en",)"
                          R"("segments":[{"text":" Hello","start":0,"end":1.5},{"text":"world"}]})";

// The boundary of a request, from its content type.
QByteArray boundaryOf(const RecordedRequest& request)
{
    // A missing header or another content type yields an empty boundary, so the golden comparison
    // in the first test fails instead of matching a wrong body.
    const QByteArray type = request.header("Content-Type").value_or(QByteArray());
    const QByteArray prefix = "multipart/form-data; boundary=";
    return type.startsWith(prefix) ? type.mid(prefix.size()) : QByteArray();
}

// Members are built in declaration order, and that order matters: keychainStore needs keychain and
// serviceConfig, and deviceIdentifier needs defaults and hardware, all declared above them.
class SupabaseTranscriptionEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every helper that writes a file uses this directory, so an unusable one stops the test
        // here.
        ASSERT_TRUE(dir.isValid());
        // The standard configuration points at the stub, so each request reaches this test's
        // server.
        config = TranscriptionProviderConfig::standard(stub.url().toString());
    }

    // A new engine, network client and transcoder on each call picks up whatever the test has done
    // to config since the last call. The exporter, keychain store, device identifier and clock are
    // shared, so their counters and stored values carry over from one engine to the next.
    std::unique_ptr<SupabaseTranscriptionEngine> makeEngine() const
    {
        return std::make_unique<SupabaseTranscriptionEngine>(config, std::make_shared<NetworkClient>(),
                                                              std::make_shared<AudioTranscoder>(exporter),
                                                              keychainStore, deviceIdentifier, clock);
    }

    QString writeFile(const QString& name, const QByteArray& contents) const
    {
        // The QFile closes when this function returns, so the contents are on disk before any
        // engine reads the path. A failed open is only reported through EXPECT, and the path is
        // still returned.
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        return path;
    }
    // A file of that many bytes that takes no room on disk.
    QString sparseFile(const QString& name, qint64 size) const
    {
        const QString path = writeFile(name, {});
        // Growing an empty file fills it with zero bytes, so the engine sees the full size without
        // the test writing it.
        EXPECT_TRUE(QFile::resize(path, size));
        return path;
    }
    static AudioRecording recordingAt(const QString& path)
    {
        // The 12.5 s duration shows up again in the begin log line, as duration=12.5s.
        return AudioRecording(QUrl::fromLocalFile(path), Duration(12.5), 16000, 1);
    }

    std::optional<TranscriptionResult> transcribe(const AudioRecording& recording,
                                                  const std::optional<QString>& language = std::nullopt)
    {
        // The engine is a temporary that lasts to the end of this full expression, so it is still
        // alive while resultOf waits on its future. Destroying it earlier would cancel the
        // transcription, as the last test shows.
        return resultOf(makeEngine()->transcribe(recording, language));
    }
    template <typename E>
    std::optional<E> transcriptionFailure(const AudioRecording& recording)
    {
        // The same lifetime rule applies here: the engine outlives the wait for the failure.
        return failureAs<E>(makeEngine()->transcribe(recording, std::nullopt));
    }

    QStringList transcriptionLines(LogType type) const
    {
        QStringList lines;
        // Records keep the order they were logged in, so tests can compare whole lists of lines.
        for (const auto& record : sink->records()) {
            if (record.category == "transcription" && record.type == type)
                lines << record.message;
        }
        return lines;
    }

    QTemporaryDir dir;
    LoopbackHttpStub stub;
    // With no keychain item for the config's key reference, this anon key is what fills the
    // Authorization and apikey headers in the first test.
    platform::Bundle bundle{QVariantMap{{"SUPABASE_ANON_KEY", "anon-key"}}};
    ServiceConfig serviceConfig{&bundle};
    platform::fake::InMemoryKeychain keychain;
    // Tests write to keychain directly, and the store reads it through this reference.
    KeychainStore keychainStore{keychain, serviceConfig};
    platform::InMemoryUserDefaults defaults;
    platform::fake::FakeHardwareIdentity hardware{kMac, kMachineId};
    // Derives the X-Device-Id value from hardware and keeps it in defaults; a later test checks
    // that hardware is asked only once.
    EngineDeviceIdentifier deviceIdentifier{defaults, hardware};
    // Tests advance this clock by hand, so processing times and timestamps come out exact instead
    // of depending on the wall clock.
    platform::fake::ManualClock clock;
    // Mutable because the const makeEngine hands it to every transcoder. Tests read and reset its
    // exports count and read its output and lastOutput across engines.
    mutable platform::fake::FakeAudioExporter exporter;
    TranscriptionProviderConfig config;
    // Collects log records from every category; tests reach them through operator-> and clear them
    // between cases.
    test::LogCapture sink;
};

TEST_F(SupabaseTranscriptionEngineTest, ARecordingIsPostedByteForByteAndItsReplyBecomesTheResult)
{
    // The explicit length keeps the embedded NUL, where a plain C string would end. The line
    // breaks, the dashes and the quotes check that the part is copied as it is, with no escaping
    // or truncation.
    const QByteArray audio("ftyp\x00\r\n--not a boundary\r\n\"x\"", 29);
    const AudioRecording recording = recordingAt(writeFile("clip.m4a", audio));
    // The 300 ms delay leaves the request waiting for its reply long enough for the clock to be
    // moved in between.
    stub.enqueue(StubResponse::json(200, kReply).after(300ms));
    auto engine = makeEngine();
    auto future = engine->transcribe(recording, std::nullopt);
    // Waiting for the request means the start time has already been taken from the clock.
    // Advancing 2500 ms after that gives a processing duration of exactly 2.5 s, and a start time
    // 2500 ms before now.
    ASSERT_TRUE(stub.waitForRequests(1));
    clock.advance(2500ms);  // while the reply is on its way
    const auto result = resultOf(future);
    ASSERT_TRUE(result);

    const RecordedRequest sent = stub.requests().front();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.target, "/functions/v1/transcribe");
    const QByteArray boundary = boundaryOf(sent);
    // The boundary is "Boundary-" followed by an uppercase, hyphenated UUID.
    EXPECT_TRUE(QRegularExpression("^Boundary-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")
                    .match(QString::fromLatin1(boundary))
                    .hasMatch())
        << boundary.toStdString();
    // The "@" marks stand for the boundary until replace fills them in. The standard configuration
    // sends no language part, so the body has just audio, provider and model, in that order.
    QByteArray golden =
        "--@\r\n"
        "Content-Disposition: form-data; name=\"audio\"; filename=\"clip.m4a\"\r\n"
        "Content-Type: audio/m4a\r\n"
        "\r\n" + audio + "\r\n"
        "--@\r\n"
        "Content-Disposition: form-data; name=\"provider\"\r\n"
        "\r\n"
        "openai\r\n"
        "--@\r\n"
        "Content-Disposition: form-data; name=\"model\"\r\n"
        "\r\n"
        "whisper-1\r\n"
        "--@--\r\n";
    EXPECT_EQ(sent.body, golden.replace("@", boundary));

    // Our fields in their order, under their exact names.
    QList<QByteArray> ours;
    // The names are matched without case, but each is kept as sent, so the comparison also fixes
    // their exact spelling and their order.
    for (const auto& [name, value] : sent.headers) {
        if (QList<QByteArray>{"content-type", "authorization", "apikey", "x-device-id"}.contains(name.toLower()))
            ours << name + ": " + value;
    }
    const QByteArray deviceId =
        QCryptographicHash::hash((kMac + kMachineId).toUtf8(), QCryptographicHash::Sha256).toHex();
    EXPECT_EQ(ours, (QList<QByteArray>{"Content-Type: multipart/form-data; boundary=" + boundary,
                                       "Authorization: Bearer anon-key", "apikey: anon-key",
                                       "X-Device-Id: " + deviceId}));

    // The text is trimmed here, while the segments below keep their spaces.
    EXPECT_EQ(result->text().content(), "Hello world");
    EXPECT_EQ(result->language(), "en");
    EXPECT_EQ(result->modelUsed(), "supabase:openai:whisper-1");
    EXPECT_EQ(result->processingDuration().seconds(), 2.5);
    // Both createdAt and processingCompletedAt are taken after the 2500 ms advance, so they equal
    // the clock's current time.
    EXPECT_EQ(result->createdAt(), clock.now());
    const TranscriptionMetadata& metadata = result->metadata();
    EXPECT_EQ(metadata.audioRecordingId, recording.id());
    EXPECT_EQ(metadata.languageDetected, "en");
    EXPECT_EQ(metadata.processingCompletedAt, clock.now());
    EXPECT_EQ(metadata.processingStartedAt, clock.now().addMSecs(-2500));
    ASSERT_EQ(metadata.segments.size(), 2);
    EXPECT_EQ(metadata.segments[0].text, " Hello");  // as sent
    EXPECT_EQ(metadata.segments[0].startTime.seconds(), 0.0);
    EXPECT_EQ(metadata.segments[0].endTime.seconds(), 1.5);
    EXPECT_EQ(metadata.segments[1].startTime.seconds(), 0.0);  // absent times are 0
    EXPECT_EQ(metadata.segments[1].endTime.seconds(), 0.0);
    EXPECT_NE(metadata.segments[0].id, metadata.segments[1].id);
    EXPECT_TRUE(QFileInfo::exists(recording.fileURL().toLocalFile()));  // the recording itself stays

    const QString url = stub.url("/functions/v1/transcribe").toString();
    // A 29-byte file prints as 0.00MB, and an m4a this small is sent unchanged, so passthrough is
    // true.
    EXPECT_EQ(transcriptionLines(LogType::Debug).filter(QRegularExpression("^(Supabase|Audio|Uploading)")),
              (QStringList{"Supabase.transcribe begin; model=openai:whisper-1 duration=12.5s",
                           "Audio prepared for upload; passthrough=true size=0.00MB",
                           "Uploading to Supabase; url=" + url + " provider=openai model=whisper-1"}));
    // The count is of the text as received, before trimming.
    EXPECT_EQ(transcriptionLines(LogType::Info), QStringList{"Supabase.transcribe ✓ chars=13 segments=2"});
    // One signpost for the start of the call and one for its successful end, matched on the end of
    // each line.
    const QStringList signposts = transcriptionLines(LogType::Debug).filter("[signpost Supabase.transcribe");
    ASSERT_EQ(signposts.size(), 2);
    EXPECT_TRUE(signposts[0].endsWith("begin] begin"));
    EXPECT_TRUE(signposts[1].endsWith("] ok"));
}

TEST_F(SupabaseTranscriptionEngineTest, AnIndependentMultipartParserFindsTheAudioIntact)
{
    // The system's interpreter starts fastest; any other will do.
    QString python = QStandardPaths::findExecutable("python3", {"/usr/bin"});
    // Searching /usr/bin first and then the whole PATH; with neither, the test skips instead of
    // failing.
    if (python.isEmpty())
        python = QStandardPaths::findExecutable("python3");
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    // Bytes of every value, line breaks and dashes among them.
    QByteArray audio(64 * 1024, '\0');
    QRandomGenerator random(7);
    // The fixed seed gives the same bytes on every run. audio.size() / 4 words of 32 bits fill all
    // 64 KiB.
    random.fillRange(reinterpret_cast<quint32*>(audio.data()), audio.size() / 4);
    // Replacing 8 bytes with 8 bytes keeps the size and puts boundary-like line breaks and dashes
    // into the middle of the audio.
    audio.replace(1000, 8, "\r\n--\r\n\r\n");
    const QString audioPath = writeFile("speech.m4a", audio);
    // The third field is dropped, so the parser should expect provider openai and model whisper-1.
    config.modelId = "openai:whisper-1:v2";
    // An empty hint is different from no hint: the expected parts list an empty language field.
    config.request.languageHint = "";
    stub.enqueue(StubResponse::json(200, kReply));
    ASSERT_TRUE(transcribe(recordingAt(audioPath)));

    const RecordedRequest sent = stub.requests().front();
    const QString bodyPath = writeFile("body", sent.body);
    const QJsonArray expected{
        QJsonObject{{"name", "audio"}, {"filename", "speech.m4a"}, {"contentType", "audio/m4a"}, {"file", audioPath}},
        QJsonObject{{"name", "provider"}, {"value", "openai"}},
        QJsonObject{{"name", "model"}, {"value", "whisper-1"}},
        QJsonObject{{"name", "language"}, {"value", ""}},  // an empty hint is still sent
    };
    const QString expectedPath = writeFile("expected.json", QJsonDocument(expected).toJson());
    QProcess check;
    // Merging stdout and stderr lets readAll below show anything the script prints in the failure
    // message.
    check.setProcessChannelMode(QProcess::MergedChannels);
    // The script gets the request's Content-Type, which carries the boundary, the body as sent and
    // the expected parts as JSON; it is read from the source tree named by ONDRAL_SOURCE_DIR.
    check.start(python, {qEnvironmentVariable("ONDRAL_SOURCE_DIR") + "/tests/dictation/multipart_check.py",
                         QString::fromLatin1(*sent.header("Content-Type")), bodyPath, expectedPath});
    // 30 000 ms for the script to finish; an interpreter that hangs fails the test instead of
    // stalling it.
    ASSERT_TRUE(check.waitForFinished(30000));
    EXPECT_EQ(check.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(check.exitCode(), 0) << check.readAll().toStdString();
}

TEST_F(SupabaseTranscriptionEngineTest, TheModelIdentifierGivesProviderAndModel)
{
    struct Case {
        QString modelId;
        QString provider;
        QString model;
    };
    // For example, a single field takes the openai provider, a third field is dropped, an empty
    // middle field is skipped, and a leading empty field keeps the whole id as the model.
    const std::vector<Case> table{
        {"openai:whisper-1", "openai", "whisper-1"},
        {"whisper-1", "openai", "whisper-1"},
        {"groq:whisper-large-v3:turbo", "groq", "whisper-large-v3"},
        {"openai::whisper-1", "openai", "whisper-1"},
        {":whisper-1:", "openai", ":whisper-1:"},
        {"", "openai", ""},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.modelId.toStdString());
        EXPECT_EQ(SupabaseTranscriptionEngine::providerAndModel(c.modelId), std::pair(c.provider, c.model));
        // Each case builds its own engine, so modelIdentifier reflects the modelId just set.
        config.modelId = c.modelId;
        EXPECT_EQ(makeEngine()->modelIdentifier(), "supabase:" + c.provider + ":" + c.model);
    }

    // The same parsing drives the upload: the multipart fields carry the provider and model, not
    // the raw id.
    config.modelId = "groq:whisper-large-v3:turbo";
    stub.enqueue(StubResponse::json(200, kReply));
    const auto result = transcribe(recordingAt(writeFile("clip.m4a", "audio")));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->modelUsed(), "supabase:groq:whisper-large-v3");
    const QByteArray body = stub.requests().front().body;
    EXPECT_TRUE(body.contains("name=\"provider\"\r\n\r\ngroq\r\n"));
    EXPECT_TRUE(body.contains("name=\"model\"\r\n\r\nwhisper-large-v3\r\n"));
}

TEST_F(SupabaseTranscriptionEngineTest, M4aUpTo25MiBGoesOutUnchangedAndAnythingElseIsConvertedFirst)
{
    // Without a URL the engine stops right after preparing the audio: the
    // choice shows without a 25 MiB upload.
    config.baseURL.reset();
    struct Case {
        const char* name;
        qint64 size;
        bool passthrough;
        const char* sizeText;
    };
    // 26 214 400 bytes is exactly 25 MiB and is still passed through, while one byte more is
    // converted. The rounded size is 25.00 either way, so only passthrough tells them apart.
    const std::vector<Case> table{
        {"below.m4a", 1'048'576, true, "1.00"},
        {"at.m4a", 26'214'400, true, "25.00"},
        {"above.m4a", 26'214'401, false, "25.00"},
        {"small.wav", 1000, false, "0.00"},
        {"small.caf", 1000, false, "0.00"},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        // Clearing the logs and the export count keeps each case's checks to its own run.
        sink->clear();
        exporter.exports = 0;
        const QString path = sparseFile(c.name, c.size);
        const auto error = transcriptionFailure<TranscriptionEngineError>(recordingAt(path));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), Kind::InvalidResponse);
        EXPECT_EQ(exporter.exports, c.passthrough ? 0 : 1);
        EXPECT_TRUE(transcriptionLines(LogType::Debug)
                        .contains(QStringLiteral("Audio prepared for upload; passthrough=%1 size=%2MB")
                                      .arg(c.passthrough ? "true" : "false", c.sizeText)));
        // Removing each sparse file keeps the 25 MiB files from piling up in the temporary
        // directory.
        QFile::remove(path);
    }
    EXPECT_EQ(stub.requestCount(), 0);

    // What is sent is the converted file, under its own name.
    config = TranscriptionProviderConfig::standard(stub.url().toString());
    // The fixed export output becomes the uploaded audio part, which shows that the converted file
    // is what is sent.
    exporter.output = "converted audio";
    stub.enqueue(StubResponse::json(200, kReply));
    ASSERT_TRUE(transcribe(recordingAt(writeFile("speech.wav", "RIFF"))));
    const QByteArray body = stub.requests().front().body;
    EXPECT_TRUE(body.contains("Content-Type: audio/m4a\r\n\r\nconverted audio\r\n"));
    const QString fileName = QFileInfo(exporter.lastOutput).fileName();
    // The converted file gets a 36-character UUID-style name with an m4a extension, and that name
    // is the one the body's filename carries.
    EXPECT_TRUE(QRegularExpression("^[0-9A-F-]{36}\\.m4a$").match(fileName).hasMatch()) << fileName.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("filename=\"%1\"").arg(fileName).toUtf8()));
}

TEST_F(SupabaseTranscriptionEngineTest, RequestOptionsShapeTheRequest)
{
    config.request.languageHint = "de";
    // Configured headers replace the engine's own Content-Type and add headers of their own.
    config.request.requestHeaders = {{"Content-Type", "application/octet-stream"}, {"X-Trace", "on"}};
    config.apiKeyRef = "openai";  // no item in the keychain: no key fields
    stub.enqueue(StubResponse::json(200, kReply));
    ASSERT_TRUE(transcribe(recordingAt(writeFile("clip.m4a", "audio"))));
    const RecordedRequest sent = stub.requests().front();
    // The body is still multipart, but the header now says octet-stream, since the configured
    // value wins.
    EXPECT_EQ(sent.header("Content-Type"), QByteArray("application/octet-stream"));
    EXPECT_EQ(sent.header("X-Trace"), QByteArray("on"));
    EXPECT_EQ(sent.header("Authorization"), std::nullopt);
    EXPECT_EQ(sent.header("apikey"), std::nullopt);
    // The language part ends in a CRLF followed by the next boundary line.
    EXPECT_TRUE(sent.body.contains("name=\"language\"\r\n\r\nde\r\n--Boundary-"));

    // A key of the keychain is used for its reference.
    keychain.store(KeychainStore::kService, "openai", "sk-123");
    // reset drops the requests recorded so far, so front() below is the request from this second
    // transcription.
    stub.reset();
    stub.enqueue(StubResponse::json(200, kReply));
    ASSERT_TRUE(transcribe(recordingAt(writeFile("clip.m4a", "audio"))));
    EXPECT_EQ(stub.requests().front().header("Authorization"), QByteArray("Bearer sk-123"));
    EXPECT_EQ(stub.requests().front().header("apikey"), QByteArray("sk-123"));
}

// The language the user chose goes with the recording; without one the
// configuration's hint does, and without either the service detects it.
TEST_F(SupabaseTranscriptionEngineTest, TheLanguageOfTheCallIsSentAsTheLanguageField)
{
    const struct {
        std::optional<QString> language;
        std::optional<QString> configured;
        std::optional<QByteArray> sent;
    } cases[] = {
        {std::nullopt, std::nullopt, std::nullopt},
        {"de", std::nullopt, "de"},
        {std::nullopt, "fr", "fr"},
        {"de", "fr", "de"},
    };
    // The call's language wins over the configured hint; with neither, no language part is sent at
    // all.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language.value_or("none").toStdString() + " over " + c.configured.value_or("none").toStdString());
        config.request.languageHint = c.configured;
        // Each case gets a fresh stub, so front() is always this case's request.
        stub.reset();
        stub.enqueue(StubResponse::json(200, kReply));
        ASSERT_TRUE(transcribe(recordingAt(writeFile("clip.m4a", "audio")), c.language));
        const QByteArray body = stub.requests().front().body;
        EXPECT_EQ(body.contains("name=\"language\""), c.sent.has_value());
        if (c.sent) {
            EXPECT_TRUE(body.contains("name=\"language\"\r\n\r\n" + *c.sent + "\r\n--Boundary-"));
        }
    }
}

TEST_F(SupabaseTranscriptionEngineTest, TheTimeoutOfTheOptionsLimitsEachAttempt)
{
    // 0.2 s per attempt keeps three timed-out attempts well inside the test's run time.
    config.request.timeoutSeconds = 0.2;
    // The stub never answers, so every attempt ends by timing out instead of by a reply.
    stub.setFallback(StubResponse::noAnswer());
    const auto error = transcriptionFailure<TranscriptionEngineError>(recordingAt(writeFile("clip.m4a", "audio")));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), Kind::Network);
    EXPECT_EQ(error->description(), "Network error: The request timed out.");
    // Three attempts, each ended by the timeout, by the client's own account:
    // the server's count lags behind when its thread was not scheduled in the
    // 0.2 s an attempt lasts.
    EXPECT_EQ(sink->messages("network").filter(QRegularExpression("^HTTPClient.upload ✗")),
              (QStringList{"HTTPClient.upload ✗ error=The request timed out. retriesLeft=2",
                           "HTTPClient.upload ✗ error=The request timed out. retriesLeft=1",
                           "HTTPClient.upload ✗ error=The request timed out. retriesLeft=0"}));
}

TEST_F(SupabaseTranscriptionEngineTest, EveryRequestCarriesTheSameStoredDeviceIdentifier)
{
    // Two queued replies, one for each transcription, each run on its own engine.
    stub.enqueue(StubResponse::json(200, kReply), 2);
    const AudioRecording recording = recordingAt(writeFile("clip.m4a", "audio"));
    ASSERT_TRUE(transcribe(recording));
    ASSERT_TRUE(transcribe(recording));
    const auto requests = stub.requests();
    ASSERT_EQ(requests.size(), 2u);
    // The stored identifier lives in the shared defaults under the identifier's storage key, as 64
    // lowercase hex characters.
    const QString stored = defaults.stringValue(EngineDeviceIdentifier::kStorageKey).value_or("");
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{64}$").match(stored).hasMatch());
    EXPECT_EQ(requests[0].header("X-Device-Id"), stored.toLatin1());
    EXPECT_EQ(requests[1].header("X-Device-Id"), stored.toLatin1());
    // The second engine reads the stored value, so the hardware is queried only once.
    EXPECT_EQ(hardware.queries, 1);
}

TEST_F(SupabaseTranscriptionEngineTest, RepliesDecodeByTheTable)
{
    struct Case {
        const char* name;
        QByteArray body;
        std::optional<QString> text;  // decoded; else the error's description
        QString error = {};
    };
    // Null members count as absent and unknown members are ignored. An error given as a string
    // fails even when text is present, and an empty string becomes "no reason given". An error
    // given as an object is ignored.
    const std::vector<Case> table{
        {"text only", R"({"text":"hi"})", "hi"},
        {"nulls are absent",
         R"({"text":"hi","segments":null,"language":null,"durationInSeconds":null,"metadata":null})", "hi"},
        {"unknown members", R"({"text":"hi","words":[1,2],"usage":{"seconds":3}})", "hi"},
        {"an error object is ignored", R"({"error":{"code":7},"text":"hi"})", "hi"},
        {"full metadata", R"({"text":"hi","metadata":{"provider":"p","model":"m","timestamp":"t"},"durationInSeconds":3})", "hi"},
        {"string error", R"({"error":"quota exceeded"})", std::nullopt, "API Error (0): quota exceeded"},
        {"string error with text", R"({"error":"","text":"hi"})", std::nullopt, "API Error (0): no reason given"},
        {"empty object", "{}", std::nullopt, "Invalid response from provider"},
        {"array", R"([{"text":"hi"}])", std::nullopt, "Invalid response from provider"},
        {"text of another type", R"({"text":5})", std::nullopt, "Invalid response from provider"},
        {"language of another type", R"({"text":"hi","language":5})", std::nullopt, "Invalid response from provider"},
        {"segments an object", R"({"text":"hi","segments":{}})", std::nullopt, "Invalid response from provider"},
        {"segment a number", R"({"text":"hi","segments":[5]})", std::nullopt, "Invalid response from provider"},
        {"segment without text", R"({"text":"hi","segments":[{"start":1}]})", std::nullopt, "Invalid response from provider"},
        {"start as text", R"({"text":"hi","segments":[{"text":"a","start":"1"}]})", std::nullopt, "Invalid response from provider"},
        {"duration as text", R"({"text":"hi","durationInSeconds":"3"})", std::nullopt, "Invalid response from provider"},
        {"metadata without timestamp", R"({"text":"hi","metadata":{"provider":"p","model":"m"}})", std::nullopt, "Invalid response from provider"},
        {"HTML", "<!DOCTYPE html><html><body>Bad gateway</body></html>", std::nullopt, "Invalid response from provider"},
        {"empty body", "", std::nullopt, "Invalid response from provider"},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        // If a case that expects an error parses without one, comparing the text with nullopt
        // fails, so no case passes by accident.
        try {
            const SupabaseResponse response = SupabaseTranscriptionEngine::parseResponse(c.body);
            EXPECT_EQ(std::optional(response.text), c.text);
        } catch (const TranscriptionEngineError& e) {
            EXPECT_FALSE(c.text);
            EXPECT_EQ(e.description(), c.error);
            // Errors found in the body are API errors with status 0, since no HTTP status applies
            // to them.
            EXPECT_EQ(e.kind(), c.error.startsWith("API") ? Kind::ApiError : Kind::InvalidResponse);
            if (e.kind() == Kind::ApiError) {
                EXPECT_EQ(e.statusCode(), 0);
            }
        }
    }

    // A null end decodes as absent, not as zero, and the timestamp stays the string it was sent
    // as.
    const SupabaseResponse full = SupabaseTranscriptionEngine::parseResponse(
        R"({"text":"hi","language":"de","durationInSeconds":3.5,"segments":[{"text":"a","start":1,"end":null}],)"
        R"("metadata":{"provider":"p","model":"m","timestamp":"2026-01-01T00:00:00Z"}})");
    EXPECT_EQ(full.language, "de");
    EXPECT_EQ(full.durationInSeconds, 3.5);
    ASSERT_EQ(full.segments.size(), 1);
    EXPECT_EQ(full.segments[0].start, 1.0);
    EXPECT_EQ(full.segments[0].end, std::nullopt);
    ASSERT_TRUE(full.metadata);
    EXPECT_EQ(full.metadata->timestamp, "2026-01-01T00:00:00Z");
}

TEST_F(SupabaseTranscriptionEngineTest, ReplyBodiesStayOutOfErrorLines)
{
    const QByteArray html = "<!DOCTYPE html><html><body>the user said: meet me at the station at nine, "
                            "and bring the documents</body></html>";
    // Called statically, with no engine, and its log lines still reach the fixture's capture.
    EXPECT_THROW(SupabaseTranscriptionEngine::parseResponse(html), TranscriptionEngineError);
    const QStringList errors = transcriptionLines(LogType::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("Supabase.parseResponse failed; error=")) << errors[0].toStdString();
    // The error line reports only the body's size in bytes; the text of the body appears only in
    // the debug snippet of its first 80 bytes.
    EXPECT_TRUE(errors[0].endsWith(QStringLiteral(" bytes=%1").arg(html.size())));
    EXPECT_FALSE(errors[0].contains("station"));
    EXPECT_EQ(transcriptionLines(LogType::Debug),
              QStringList{"Supabase.parseResponse bodySnippet=" + QString::fromUtf8(html.left(80))});

    // A snippet that is no UTF-8, also when the cut splits a character.
    for (const QByteArray& body : {QByteArray("\xff\xfe{", 3), QByteArray(79, 'x') + "\xc3\xa9"}) {
        // The second body is 79 ASCII bytes followed by a two-byte character, so an 80-byte cut
        // splits it; both cases log <non-utf8> instead of a broken snippet.
        sink->clear();
        EXPECT_THROW(SupabaseTranscriptionEngine::parseResponse(body), TranscriptionEngineError);
        EXPECT_EQ(transcriptionLines(LogType::Debug), QStringList{"Supabase.parseResponse bodySnippet=<non-utf8>"});
    }

    sink->clear();
    // An error field in the reply is logged with its reason, which is the service's message and
    // not the body.
    EXPECT_THROW(SupabaseTranscriptionEngine::parseResponse(R"({"error":"quota exceeded"})"), TranscriptionEngineError);
    EXPECT_EQ(transcriptionLines(LogType::Error), QStringList{"Supabase returned error: quota exceeded"});
}

TEST_F(SupabaseTranscriptionEngineTest, ReplyValuesOutOfRangeFailTheTranscription)
{
    const AudioRecording recording = recordingAt(writeFile("clip.m4a", "audio"));
    const auto segmentReply = [](const char* segment) {
        return QByteArray(R"({"text":"hi","segments":[)") + segment + "]}";
    };

    // Segment times are checked as durations: a negative start fails with a DurationError, not an
    // engine error.
    stub.enqueue(StubResponse::json(200, segmentReply(R"({"text":"a","start":-1,"end":2})")));
    const auto negative = transcriptionFailure<DurationError>(recording);
    ASSERT_TRUE(negative);
    EXPECT_EQ(negative->code(), DurationError::Code::NegativeValue);

    // 3600.5 s is over the 3600 s maximum the error reports.
    stub.enqueue(StubResponse::json(200, segmentReply(R"({"text":"a","start":1,"end":3600.5})")));
    const auto tooLong = transcriptionFailure<DurationError>(recording);
    ASSERT_TRUE(tooLong);
    EXPECT_EQ(tooLong->code(), DurationError::Code::ExceedsMaximum);
    EXPECT_EQ(tooLong->maximumSeconds(), 3600.0);

    // The bounds themselves are times, and nothing orders start and end.
    stub.enqueue(StubResponse::json(200, segmentReply(R"({"text":"a","start":3600,"end":0})")));
    // Exactly 3600 s and 0 s are both accepted, and an end before its start is not rejected.
    const auto bounds = transcribe(recording);
    ASSERT_TRUE(bounds);
    EXPECT_EQ(bounds->metadata().segments.front().startTime.seconds(), 3600.0);
    EXPECT_EQ(bounds->metadata().segments.front().endTime.seconds(), 0.0);

    // Text made only of whitespace is empty once trimmed, and fails as a TranscriptionTextError.
    stub.enqueue(StubResponse::json(200, R"({"text":" \n\t "})"));
    const auto empty = transcriptionFailure<TranscriptionTextError>(recording);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->code(), TranscriptionTextError::Code::Empty);

    // 50 001 characters of text is over the limit, which gives TooLong.
    stub.enqueue(StubResponse::json(200, R"({"text":")" + QByteArray(50001, 'a') + R"("})"));
    const auto overlong = transcriptionFailure<TranscriptionTextError>(recording);
    ASSERT_TRUE(overlong);
    EXPECT_EQ(overlong->code(), TranscriptionTextError::Code::TooLong);
}

TEST_F(SupabaseTranscriptionEngineTest, FailuresReachTheCallerAsEngineErrors)
{
    const AudioRecording recording = recordingAt(writeFile("clip.m4a", "audio"));
    struct Case {
        const char* name;
        StubResponse reply;
        int transfers;
        Kind kind;
        QString description;
    };
    // The network adapter's mapping of every status is tested with the adapter; here the
    // engine's path through it, with the client's repeats, and the engine's own reply errors.
    const std::vector<Case> table{
        {"401", StubResponse::reply(401), 1, Kind::Unauthorized, "Unauthorized: Check your API key"},
        {"500 repeated", StubResponse::reply(500, "upstream failed"), 3, Kind::ApiError,
         "API Error (500): upstream failed"},
        {"error in a 200 reply", StubResponse::json(200, R"({"error":"bad audio"})"), 1, Kind::ApiError,
         "API Error (0): bad audio"},
        {"HTML in a 200 reply", StubResponse::reply(200, "<html></html>", "text/html"), 1, Kind::InvalidResponse,
         "Invalid response from provider"},
    };
    // A fallback answers every attempt, so the number of transfers shows how many times the client
    // repeated: once for 401 or a body error, three times for 500.
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        // Resetting clears the previous case's count and fallback.
        stub.reset();
        stub.setFallback(c.reply);
        const auto error = transcriptionFailure<TranscriptionEngineError>(recording);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), c.kind);
        EXPECT_EQ(error->description(), c.description);
        EXPECT_EQ(stub.requestCount(), c.transfers);
    }

    // A repeat that succeeds ends the repeats.
    stub.reset();
    // A 503 followed by a success shows that a successful repeat ends the repeats after two
    // transfers.
    stub.enqueue(StubResponse::reply(503, "busy"));
    stub.enqueue(StubResponse::json(200, kReply));
    EXPECT_TRUE(transcribe(recording));
    EXPECT_EQ(stub.requestCount(), 2);
}

TEST_F(SupabaseTranscriptionEngineTest, WithoutAUsableURLOrAudioNothingIsSent)
{
    const AudioRecording recording = recordingAt(writeFile("clip.m4a", "audio"));
    // With no base URL the engine fails with InvalidResponse before any request is made.
    config.baseURL.reset();
    const auto noURL = transcriptionFailure<TranscriptionEngineError>(recording);
    ASSERT_TRUE(noURL);
    EXPECT_EQ(noURL->kind(), Kind::InvalidResponse);

    // A URL with a scheme the engine will not use also fails before any request is made.
    config.baseURL = QUrl("ftp://127.0.0.1/functions/v1/transcribe");
    const auto badURL = transcriptionFailure<TranscriptionEngineError>(recording);
    ASSERT_TRUE(badURL);
    EXPECT_EQ(badURL->kind(), Kind::InvalidResponse);

    config = TranscriptionProviderConfig::standard(stub.url().toString());
    // A recording whose file does not exist fails as a FileSystemError carrying its path, and
    // nothing reaches the stub.
    const auto unreadable = transcriptionFailure<FileSystemError>(recordingAt(dir.filePath("gone.m4a")));
    ASSERT_TRUE(unreadable);
    EXPECT_EQ(unreadable->path(), dir.filePath("gone.m4a"));
    EXPECT_EQ(stub.requestCount(), 0);
}

TEST_F(SupabaseTranscriptionEngineTest, ConvertedAudioIsRemovedHoweverTheTranscriptionEnds)
{
    // A wav recording is always converted, so each run makes a temporary file whose removal can be
    // checked.
    const AudioRecording recording = recordingAt(writeFile("clip.wav", "RIFF...."));
    // The path of the most recent conversion; each transcription below replaces it.
    const auto converted = [&] { return exporter.lastOutput; };

    // A failure during the upload still removes the converted file.
    stub.setFallback(StubResponse::reply(500, "down"));
    ASSERT_TRUE(transcriptionFailure<TranscriptionEngineError>(recording));
    EXPECT_FALSE(converted().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(converted()));

    // So does a reply that passes the network but fails the text checks.
    stub.setFallback(StubResponse::json(200, R"({"text":"   "})"));
    ASSERT_TRUE(transcriptionFailure<TranscriptionTextError>(recording));
    EXPECT_FALSE(QFileInfo::exists(converted()));

    // So does a missing URL, which fails after the audio has been prepared.
    config.baseURL.reset();
    ASSERT_TRUE(transcriptionFailure<TranscriptionEngineError>(recording));
    EXPECT_FALSE(QFileInfo::exists(converted()));
    config = TranscriptionProviderConfig::standard(stub.url().toString());

    // Cancelled during the upload.
    stub.reset();
    // With no answer, the upload stays pending until it is cancelled or the engine goes away.
    stub.setFallback(StubResponse::noAnswer());
    auto engine = makeEngine();
    auto cancelled = engine->transcribe(recording, std::nullopt);
    // Until the request arrives the conversion may not exist yet, so the file is checked only
    // after it.
    ASSERT_TRUE(stub.waitForRequests(1));
    EXPECT_TRUE(QFileInfo::exists(converted()));
    // Cancelling the future ends the upload, and the file is gone once the future reports
    // finished.
    cancelled.cancel();
    EXPECT_TRUE(test::waitUntil([&] { return cancelled.isFinished(); }));
    EXPECT_FALSE(QFileInfo::exists(converted()));

    // The engine going away during the upload.
    auto abandoned = engine->transcribe(recording, std::nullopt);
    // The count is 2 because the stub was last reset before the cancelled request.
    ASSERT_TRUE(stub.waitForRequests(2));
    EXPECT_TRUE(QFileInfo::exists(converted()));
    // Destroying the engine cancels its pending future and still removes the converted file.
    engine.reset();
    EXPECT_TRUE(test::waitUntil([&] { return abandoned.isFinished(); }));
    EXPECT_TRUE(abandoned.isCanceled());
    EXPECT_FALSE(QFileInfo::exists(converted()));

    EXPECT_TRUE(QFileInfo::exists(recording.fileURL().toLocalFile()));  // the recording is the caller's
}

}  // namespace
