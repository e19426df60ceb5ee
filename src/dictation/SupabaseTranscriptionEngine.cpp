/*
 * Transcribes a recording through the backend's transcribe function in three asynchronous steps on
 * the main thread. transcribe prepares the audio, either as it is or transcoded; upload builds and
 * sends the multipart request; complete decodes the reply into a TranscriptionResult. Each call
 * owns a shared Job holding the promise, the prepared audio and the timing. Continuations keep the
 * job alive through shared_ptr, while the engine keeps only weak pointers so that its destructor
 * can cancel what is still running. Paths end in the Job's succeed, fail or cancel, each of which
 * releases the audio before finishing the promise.
 */
#include "dictation/SupabaseTranscriptionEngine.h"

#include "audio/AudioPreprocessor.h"
#include "audio/AudioRecording.h"
#include "audio/AudioTranscoder.h"
#include "core/FutureWatch.h"
#include "core/HTTPClient.h"
#include "core/HTTPError.h"
#include "core/JsonDecoding.h"
#include "core/KeychainStore.h"
#include "core/Logging.h"
#include "core/NumberText.h"
#include "core/Uuid.h"
#include "dictation/EngineDeviceIdentifier.h"
#include "dictation/MultipartFormDataBuilder.h"
#include "dictation/NetworkClient.h"
#include "dictation/TranscriptionEngineError.h"
#include "platform/Clock.h"

#include <QJsonArray>
#include <QCoreApplication>
#include <QPromise>

#include <chrono>

namespace ondral {

namespace {

// Reply bodies may hold what the user said: only this much of one, and only
// at debug level.
constexpr qsizetype kBodySnippetBytes = 80;

void logTranscription(LogLevel level, const QString& message)
{
    AppLogger::log(level, LogCategory::Transcription, message);
}

// Takes at most 80 bytes. A cut inside a multi-byte character makes the head invalid UTF-8, and
// the whole snippet is then replaced by a placeholder.
QString bodySnippet(const QByteArray& body)
{
    const QByteArray head = body.left(kBodySnippetBytes);
    return head.isValidUtf8() ? QString::fromUtf8(head) : QStringLiteral("<non-utf8>");
}

}  // namespace

SupabaseResponse SupabaseResponse::fromJson(const QJsonObject& object)
{
    SupabaseResponse response;
    response.text = json::requireString(object, "text");
    // A missing segments member gives an empty array, so segments stays empty. Each element must
    // be an object with a "text" string, while start and end may be absent.
    for (const QJsonValue& value : json::optionalArray(object, "segments").value_or(QJsonArray())) {
        const QJsonObject segment = json::asObject(value, "segments");
        response.segments.append({json::requireString(segment, "text"), json::optionalNumber(segment, "start"),
                                  json::optionalNumber(segment, "end")});
    }
    response.language = json::optionalString(object, "language");
    response.durationInSeconds = json::optionalNumber(object, "durationInSeconds");
    // metadata is optional as a whole, but once it is present, provider, model and timestamp are
    // all required.
    if (const auto metadata = json::optionalObject(object, "metadata")) {
        response.metadata = Metadata{json::requireString(*metadata, "provider"),
                                     json::requireString(*metadata, "model"),
                                     json::requireString(*metadata, "timestamp")};
    }
    return response;
}

// One transcription under way. Whatever ends it, the promise is finished and
// the prepared audio cleaned up.
struct SupabaseTranscriptionEngine::Job {
    Job(const AudioRecording& recording, std::optional<QString> language)
        : recording(recording), language(std::move(language))
    {
    }
    // The destructor releases the audio too, so a job that every continuation drops without
    // finishing still cleans up its audio.
    ~Job() { releaseAudio(); }

    void releaseAudio()
    {
        if (audio)
            audio->cleanup();
        audio.reset();
    }
    // fail and cancel may run after the job has finished or after each other. The finished flag
    // lets only the first one finish the promise, while the audio is released on every call;
    // releaseAudio can safely be repeated because it resets the optional.
    void fail(std::exception_ptr error)
    {
        releaseAudio();
        if (finished)
            return;
        finished = true;
        promise.setException(error);
        promise.finish();
    }
    void cancel()
    {
        releaseAudio();
        if (finished)
            return;
        finished = true;
        // Cancelling through the future marks the promise cancelled, which the continuations check
        // with isCanceled before going on.
        promise.future().cancel();
        promise.finish();
    }
    // Unlike fail and cancel, it sets finished without checking it; its only caller is reached
    // after upload's continuation has seen the promise not cancelled.
    void succeed(TranscriptionResult result)
    {
        releaseAudio();
        finished = true;
        promise.addResult(std::move(result));
        promise.finish();
    }

    AudioRecording recording;
    std::optional<QString> language;
    QPromise<TranscriptionResult> promise;
    // Each job has its own signpost interval: it is begun in transcribe and ended with "ok" in
    // complete.
    Signpost signpost{"Supabase.transcribe"};
    Signpost::IntervalState interval;
    std::optional<EncodedAudio> audio;
    // Monotonic time at the start of the upload, from which complete measures the processing time.
    std::chrono::nanoseconds uploadStarted{0};
    bool finished = false;
};

SupabaseTranscriptionEngine::SupabaseTranscriptionEngine(TranscriptionProviderConfig config,
                                                         std::shared_ptr<NetworkClient> network,
                                                         std::shared_ptr<AudioTranscoder> transcoder)
    : SupabaseTranscriptionEngine(std::move(config), std::move(network), std::move(transcoder),
                                  KeychainStore::standard(), EngineDeviceIdentifier::standard(),
                                  platform::Clock::system())
{
}

SupabaseTranscriptionEngine::SupabaseTranscriptionEngine(TranscriptionProviderConfig config,
                                                         std::shared_ptr<NetworkClient> network,
                                                         std::shared_ptr<AudioTranscoder> transcoder,
                                                         const KeychainStore& keychain,
                                                         const EngineDeviceIdentifier& deviceIdentifier,
                                                         const platform::Clock& clock)
    : config_(std::move(config)),
      network_(std::move(network)),
      transcoder_(std::move(transcoder)),
      keychain_(keychain),
      deviceIdentifier_(deviceIdentifier),
      clock_(clock)
{
}

// Cancelling marks each live promise cancelled, so continuations that run later return before they
// use the engine's this pointer.
SupabaseTranscriptionEngine::~SupabaseTranscriptionEngine()
{
    for (const std::weak_ptr<Job>& weak : jobs_) {
        if (const std::shared_ptr<Job> job = weak.lock())
            job->cancel();
    }
}

QString SupabaseTranscriptionEngine::modelIdentifier() const
{
    // For "p:m" this gives "supabase:p:m"; for "m" it gives "supabase:openai:m".
    const auto [provider, model] = providerAndModel(config_.modelId);
    return QStringLiteral("supabase:%1:%2").arg(provider, model);
}

QString SupabaseTranscriptionEngine::deviceIdentifier() const
{
    return deviceIdentifier_.current();
}

std::pair<QString, QString> SupabaseTranscriptionEngine::providerAndModel(const QString& modelId)
{
    // "a:b:c" gives {"a", "b"} and drops "c". "::m" leaves a single piece, so the result is
    // {"openai", "::m"}, with the whole identifier as the model.
    const QStringList pieces = modelId.split(u':', Qt::SkipEmptyParts);
    if (pieces.size() >= 2)
        return {pieces.at(0), pieces.at(1)};
    return {QStringLiteral("openai"), modelId};
}

QFuture<TranscriptionResult> SupabaseTranscriptionEngine::transcribe(const AudioRecording& recording,
                                                                     const std::optional<QString>& language)
{
    // A language passed to the call wins over the configuration's hint; when both are absent, no
    // language field is sent.
    auto job = std::make_shared<Job>(recording, language ? language : config_.request.languageHint);
    // Expired entries are pruned on each call, so jobs_ grows only with jobs that are still alive.
    std::erase_if(jobs_, [](const std::weak_ptr<Job>& weak) { return weak.expired(); });
    jobs_.push_back(job);
    // The promise is started before its future is handed out and before the failure path below can
    // finish it.
    job->promise.start();
    const QFuture<TranscriptionResult> result = job->promise.future();
    job->interval = job->signpost.begin(QStringLiteral("begin"));
    logTranscription(LogLevel::Debug, QStringLiteral("Supabase.transcribe begin; model=%1 duration=%2s")
                                          .arg(config_.modelId, shortestDecimalText(recording.duration().seconds())));

    const qint64 size = recording.fileSize();
    // Only an M4A file of at most 26,214,400 bytes (25 MiB) skips conversion; a 30 MB M4A, or a
    // file in any other format, is transcoded.
    const bool passthrough = recording.format() == AudioFormat::M4a && size <= kPassthroughLimitBytes;
    QFuture<EncodedAudio> prepared;
    if (passthrough) {
        try {
            // Passthrough preparation runs synchronously here; if it throws, the job fails at once
            // and the future already taken reports that failure.
            prepared = QtFuture::makeReadyFuture(PassthroughAudioPreprocessor().prepare(recording));
        } catch (...) {
            job->fail(std::current_exception());
            return result;
        }
    } else {
        prepared = transcoder_->transcode(recording);
        forwardCancellation(result, prepared);
    }

    // The conversion ends on a worker thread: continue on the main thread.
    QObject* mainThread = QCoreApplication::instance();
    prepared
        .then(mainThread,
              [this, job, passthrough, size](const EncodedAudio& audio) {
                  // The audio is stored before the cancel check so that cancel's releaseAudio
                  // still cleans up the prepared file.
                  job->audio = audio;
                  if (job->promise.isCanceled())
                      return job->cancel();
                  logTranscription(LogLevel::Debug,
                                   QStringLiteral("Audio prepared for upload; passthrough=%1 size=%2MB")
                                       .arg(passthrough ? QStringLiteral("true") : QStringLiteral("false"),
                                            QString::number(static_cast<double>(size) / 1048576.0, 'f', 2)));
                  // upload can throw when no base URL is configured. The exception becomes this
                  // continuation's failure, and the onFailed handler below fails the job.
                  upload(job);
              })
        .onFailed(mainThread, [job] { job->fail(std::current_exception()); })
        .onCanceled(mainThread, [job] { job->cancel(); });
    // The future is returned before preparation or upload has finished; the continuations finish
    // it later.
    return result;
}

void SupabaseTranscriptionEngine::upload(const std::shared_ptr<Job>& job)
{
    // It throws instead of failing the job, because its caller turns any exception into job
    // failure.
    if (!config_.baseURL)
        throw TranscriptionEngineError::invalidResponse();
    const QUrl url = *config_.baseURL;
    const auto [provider, model] = providerAndModel(config_.modelId);
    // A new UUID in each boundary makes it unlikely to appear by chance in the file bytes.
    const QString boundary = QStringLiteral("Boundary-") + newUuidString();

    MultipartFormDataBuilder builder(boundary);
    const EncodedAudio& audio = *job->audio;
    builder.addFile(QStringLiteral("audio"), audio.url().fileName(), audio.mime(), audio.url());
    builder.addField(QStringLiteral("provider"), provider);
    builder.addField(QStringLiteral("model"), model);
    if (job->language)
        builder.addField(QStringLiteral("language"), *job->language);

    URLRequest request;
    request.url = url;
    request.method = HTTPMethod::Post;
    request.timeoutInterval = config_.request.timeoutSeconds;
    request.setValue(QStringLiteral("multipart/form-data; boundary=") + boundary, QStringLiteral("Content-Type"));
    // Without a stored key, the request goes out with neither the Authorization nor the apikey
    // header.
    if (const std::optional<QString> key = keychain_.apiKey(config_.apiKeyRef)) {
        request.setValue(QStringLiteral("Bearer ") + *key, QStringLiteral("Authorization"));
        request.setValue(*key, QStringLiteral("apikey"));
    }
    request.setValue(deviceIdentifier(), QStringLiteral("X-Device-Id"));
    // The configured headers are applied after the built-in ones.
    for (auto it = config_.request.requestHeaders.cbegin(); it != config_.request.requestHeaders.cend(); ++it)
        request.setValue(it.value(), it.key());

    const QByteArray body = builder.finish();
    // The clock is read after the body is built, so the processing time covers the transfer and
    // the backend but not the building of the form.
    job->uploadStarted = clock_.monotonic();
    logTranscription(LogLevel::Debug, QStringLiteral("Uploading to Supabase; url=%1 provider=%2 model=%3")
                                          .arg(url.toString(QUrl::FullyEncoded), provider, model));

    // kUploadRetries (2) is handed to the network client together with the request and its body.
    QFuture<NetworkClient::Response> reply = network_->upload(request, body, kUploadRetries);
    forwardCancellation(job->promise.future(), reply);
    // The transfer ends on the main thread, where this continues.
    reply
        .then(QtFuture::Launch::Sync,
              [this, job](const NetworkClient::Response& response) {
                  // This is checked first: once the engine's destructor has cancelled the job, the
                  // continuation must return before complete uses the engine.
                  if (job->promise.isCanceled())
                      return job->cancel();
                  // complete throws on a reply that is bad or reports an error; that failure
                  // reaches onFailed, which fails the job.
                  complete(job, response.body);
              })
        .onFailed([job] { job->fail(std::current_exception()); })
        .onCanceled([job] { job->cancel(); });
}

void SupabaseTranscriptionEngine::complete(const std::shared_ptr<Job>& job, const QByteArray& body) const
{
    const SupabaseResponse response = parseResponse(body);

    QList<TranscriptionSegment> segments;
    for (const SupabaseResponse::Segment& segment : response.segments) {
        // A missing start or end becomes 0 seconds, and each segment gets a new UUID.
        segments.append({QUuid::createUuid(), segment.text, Duration(segment.start.value_or(0.0)),
                         Duration(segment.end.value_or(0.0))});
    }
    const TranscriptionText text(response.text);
    // Measured on the monotonic clock: a wall clock set back during the
    // upload must not fail a good transcription.
    const Duration processing(std::chrono::duration<double>(clock_.monotonic() - job->uploadStarted).count());
    // The wall clock is used only for the completion timestamp, never for the duration.
    const QDateTime completed = clock_.now();
    TranscriptionResult result(QUuid::createUuid(), text, response.language, modelIdentifier(), processing,
                               std::move(segments), job->recording.id(), completed);

    job->releaseAudio();  // before the success is reported
    logTranscription(LogLevel::Info, QStringLiteral("Supabase.transcribe ✓ chars=%1 segments=%2")
                                         .arg(graphemeCount(response.text))
                                         .arg(result.metadata().segments.size()));
    job->signpost.end(job->interval, QStringLiteral("ok"));
    job->succeed(std::move(result));
}

SupabaseResponse SupabaseTranscriptionEngine::parseResponse(const QByteArray& body)
{
    QJsonObject reply;
    try {
        // A body that is not JSON, or not an object, throws here and is reported as
        // invalidResponse.
        reply = json::asObject(detail::parseJsonBody(body), QStringLiteral("reply"));
        // An object whose "error" member is a string is the backend's own error.
        if (!reply.value(QStringLiteral("error")).isString())
            return SupabaseResponse::fromJson(reply);
    } catch (const std::exception& e) {
        // Only the error text and the byte count are logged at error level. The body is logged
        // only in the debug-level lambda, capped at 80 bytes.
        logTranscription(LogLevel::Error, QStringLiteral("Supabase.parseResponse failed; error=%1 bytes=%2")
                                              .arg(QString::fromUtf8(e.what()))
                                              .arg(body.size()));
        AppLogger::log(LogLevel::Debug, LogCategory::Transcription, [&] {
            return QStringLiteral("Supabase.parseResponse bodySnippet=") + bodySnippet(body);
        });
        // Every decoding failure, including a DecodingError from fromJson, becomes
        // invalidResponse.
        throw TranscriptionEngineError::invalidResponse();
    }
    // This is reached only when "error" is a string: {"error":"quota"} throws apiError(0,
    // "quota").
    const QString error = reply.value(QStringLiteral("error")).toString();
    logTranscription(LogLevel::Error, QStringLiteral("Supabase returned error: ") + error);
    throw TranscriptionEngineError::apiError(0, error);
}

}  // namespace ondral
