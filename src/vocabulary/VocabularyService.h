#pragma once

#include "core/APIService.h"
#include "core/VocabularyRule.h"

#include <QFuture>
#include <QString>
#include <QUrl>

#include <memory>

namespace ondral {

// Uploads the user's vocabulary rules to the backend's "vocabulary" function
// in one JSON request. Keeps no state between calls; confined to the main
// thread. A sync's future does not need the service to live on.
class VocabularyService : public APIService {
public:
    static constexpr double kTimeoutSeconds = 60.0;

    // `baseURL`: the backend URL followed by "/functions/v1". Without a client,
    // a new HTTPClient of the default configuration.
    VocabularyService(QUrl baseURL, QString deviceId, std::shared_ptr<HTTPClientProtocol> client = nullptr);

    std::shared_ptr<HTTPClientProtocol> client() const override { return client_; }
    QUrl baseURL() const override { return baseURL_; }
    const QString& deviceId() const { return deviceId_; }

    // Sends `rules` in their order. Ends once the backend has accepted them;
    // fails with VocabularyServiceError for what the HTTP client reports as
    // HTTPError and for a reply that says it did not store them, and with any
    // other error of the transfer unchanged.
    QFuture<void> sync(const VocabularyRules& rules) const;

    // The request body: {"deviceId":...,"rules":[{"incorrect","correct","order","enabled"}...]}.
    static QByteArray requestBody(const QString& deviceId, const VocabularyRules& rules);

private:
    QUrl baseURL_;
    QString deviceId_;
    std::shared_ptr<HTTPClientProtocol> client_;
};

}  // namespace ondral
