// The body of the backend's reply to a transcription upload.
//
// What must hold: the engine reads a body to a reply or fails with its own
// error, never another; it reports the backend's error exactly when the body
// is an object whose "error" member is text, with that text; and a reply it
// read, written out again in the wire format, reads back as the same reply.

#include "FuzzSupport.h"

#include "dictation/SupabaseTranscriptionEngine.h"
#include "dictation/TranscriptionEngineError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using ondral::SupabaseResponse;
using ondral::SupabaseTranscriptionEngine;
using ondral::TranscriptionEngineError;
using ondral::fuzz::check;
using ondral::fuzz::fail;

namespace {

template <typename T>
void insertIfPresent(QJsonObject& object, const QString& key, const std::optional<T>& value)
{
    if (value)
        object.insert(key, *value);
}

// The reply as the backend writes it.
QByteArray wireForm(const SupabaseResponse& reply)
{
    QJsonArray segments;
    for (const SupabaseResponse::Segment& segment : reply.segments) {
        QJsonObject object{{QStringLiteral("text"), segment.text}};
        insertIfPresent(object, QStringLiteral("start"), segment.start);
        insertIfPresent(object, QStringLiteral("end"), segment.end);
        segments.append(object);
    }
    QJsonObject object{{QStringLiteral("text"), reply.text}, {QStringLiteral("segments"), segments}};
    insertIfPresent(object, QStringLiteral("language"), reply.language);
    insertIfPresent(object, QStringLiteral("durationInSeconds"), reply.durationInSeconds);
    if (reply.metadata) {
        object.insert(QStringLiteral("metadata"), QJsonObject{{QStringLiteral("provider"), reply.metadata->provider},
                                                              {QStringLiteral("model"), reply.metadata->model},
                                                              {QStringLiteral("timestamp"), reply.metadata->timestamp}});
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The backend's own error text, when the body is an object that carries one.
std::optional<QString> backendError(const QByteArray& body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonValue error = document.object().value(QStringLiteral("error"));
    return document.isObject() && error.isString() ? std::optional(error.toString()) : std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray body = ondral::fuzz::bytes(data, size);
    const std::optional<QString> expectedError = backendError(body);
    SupabaseResponse reply;
    try {
        reply = SupabaseTranscriptionEngine::parseResponse(body);
    } catch (const TranscriptionEngineError& e) {
        if (e.kind() == TranscriptionEngineError::Kind::ApiError)
            check(expectedError && e.statusCode() == 0 && e.message() == *expectedError,
                  "reported a backend error the body does not carry");
        else
            check(e.kind() == TranscriptionEngineError::Kind::InvalidResponse && !expectedError,
                  "failed otherwise than with the backend's error or an invalid reply");
        return 0;
    }
    check(!expectedError, "read a reply from a body that carries the backend's error");

    const QByteArray written = wireForm(reply);
    try {
        if (SupabaseTranscriptionEngine::parseResponse(written) != reply)
            fail(QStringLiteral("the reply written as %1 reads back as another").arg(QString::fromUtf8(written)));
    } catch (const TranscriptionEngineError& e) {
        fail(QStringLiteral("the reply written as %1 does not read back: %2").arg(QString::fromUtf8(written), e.description()));
    }
    return 0;
}
