/*
 * Builds the upload request for the vocabulary rules and turns the backend's reply into success or
 * a VocabularyServiceError. sync() posts requestBody's JSON to the "vocabulary" endpoint with a
 * device-id header, decodes the reply as a SyncResponse, fails when the reply reports no success,
 * and maps the HTTP client's errors through translated(). requestBody lists the rules with each
 * one's position as its order.
 */
#include "vocabulary/VocabularyService.h"

#include "core/FutureWatch.h"
#include "core/HTTPClient.h"
#include "core/HTTPError.h"
#include "core/JsonDecoding.h"
#include "core/Logging.h"
#include "core/OrderedJson.h"
#include "vocabulary/VocabularyServiceError.h"

namespace ondral {

namespace {

// The reply of "vocabulary". A reply that says it stored nothing may carry
// the reason under "message" or "error".
struct SyncResponse {
    bool success = false;
    qint64 syncedCount = 0;
    QString reason;

    static SyncResponse fromJson(const QJsonObject& object)
    {
        // "success" and "synced_count" are required; the reason is the first non-empty string
        // under "message", then "error", so when both are present "message" wins.
        SyncResponse response{json::requireBool(object, QStringLiteral("success")),
                              json::requireInteger(object, QStringLiteral("synced_count")), {}};
        for (const char* key : {"message", "error"}) {
            const QJsonValue value = object.value(QLatin1String(key));
            if (value.isString() && !value.toString().isEmpty()) {
                response.reason = value.toString();
                break;
            }
        }
        return response;
    }
};

// The HTTP client's errors in this client's terms; other errors pass unchanged.
std::exception_ptr translated(std::exception_ptr error)
{
    try {
        // Rethrowing is how the error's type is inspected.
        std::rethrow_exception(error);
    } catch (const HTTPError& e) {
        switch (e.kind()) {
        case HTTPError::Kind::HttpError:
            // A status error carrying a message becomes a serverError with that message; without
            // one it becomes httpError with the status code.
            return std::make_exception_ptr(e.message().isEmpty() ? VocabularyServiceError::httpError(e.statusCode())
                                                                 : VocabularyServiceError::serverError(e.message()));
        case HTTPError::Kind::InvalidURL:
            return std::make_exception_ptr(VocabularyServiceError::invalidURL());
        case HTTPError::Kind::InvalidResponse:
            return std::make_exception_ptr(VocabularyServiceError::invalidResponse());
        default:
            // Any other kind of HTTPError is reported as a server error with its description.
            return std::make_exception_ptr(VocabularyServiceError::serverError(e.description()));
        }
    } catch (...) {
        // Errors that are not HTTPError are returned unchanged.
        return error;
    }
}

}  // namespace

VocabularyService::VocabularyService(QUrl baseURL, QString deviceId, std::shared_ptr<HTTPClientProtocol> client)
    : baseURL_(std::move(baseURL)), deviceId_(std::move(deviceId)),
      client_(client ? std::move(client) : HTTPClient::defaultClient())
{
}

QByteArray VocabularyService::requestBody(const QString& deviceId, const VocabularyRules& rules)
{
    QList<QByteArray> records;
    records.reserve(rules.size());
    // Each rule's order is its index, starting at 0 for the first rule, and every rule is sent
    // with "enabled" set to true.
    for (qsizetype order = 0; order < rules.size(); ++order) {
        records.append(json::OrderedObject()
                           .add(QStringLiteral("incorrect"), rules[order].incorrect)
                           .add(QStringLiteral("correct"), rules[order].correct)
                           .add(QStringLiteral("order"), order)
                           .add(QStringLiteral("enabled"), true)
                           .toJson());
    }
    // addRaw inserts the already-encoded array of records as it is.
    return json::OrderedObject()
        .add(QStringLiteral("deviceId"), deviceId)
        .addRaw(QStringLiteral("rules"), json::arrayOfJson(records))
        .toJson();
}

QFuture<void> VocabularyService::sync(const VocabularyRules& rules) const
{
    // No key header: the function knows the caller by its device identifier.
    const HTTPHeaders headers{{QStringLiteral("X-Device-Id"), deviceId_},
                              {QStringLiteral("Content-Type"), QStringLiteral("application/json")}};
    const Endpoint endpoint(baseURL_, QStringLiteral("vocabulary"), HTTPMethod::Post, std::nullopt, headers,
                            requestBody(deviceId_, rules), kTimeoutSeconds, std::nullopt);
    // The handler receives the decoded SyncResponse, and its throw becomes the returned future's
    // failure; errors from the request itself go through translated.
    return relayed<void>(
        client_->request<SyncResponse>(endpoint),
        [](const SyncResponse& reply) {
            // A reply that says it stored nothing is no success, whatever its status.
            if (!reply.success)
                throw VocabularyServiceError::serverError(
                    reply.reason.isEmpty() ? QStringLiteral("The rules were not stored") : reply.reason);
            // The message is passed as a lambda, so the text is built only when the logger asks
            // for it.
            AppLogger::log(LogLevel::Info, LogCategory::Settings, [&] {
                return QStringLiteral("Synced %1 vocabulary rules to backend").arg(reply.syncedCount);
            });
        },
        translated);
}

}  // namespace ondral
