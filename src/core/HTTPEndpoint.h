#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>
#include <utility>

namespace ondral {

enum class HTTPMethod { Get, Post, Put, Patch, Delete, Head, Options };

QString rawValue(HTTPMethod method);
// Exact match of "GET", "POST", ... (upper case only).
std::optional<HTTPMethod> httpMethodFromRawValue(const QString& raw);

// A valid http or https URL with a host.
bool isHttpURL(const QUrl& url);

// One query item; a missing value gives "name" without "=".
struct URLQueryItem {
    QString name;
    std::optional<QString> value;
    friend bool operator==(const URLQueryItem&, const URLQueryItem&) = default;
};

// Header fields as the caller gives them, applied in order.
using HTTPHeaders = QList<std::pair<QString, QString>>;

// A request ready to send: what an endpoint turns into.
struct URLRequest {
    QUrl url;
    HTTPMethod method = HTTPMethod::Get;
    double timeoutInterval = 60.0;  // seconds without progress before the transfer times out
    HTTPHeaders headerFields;       // names unique, compared case-insensitively
    std::optional<QByteArray> httpBody;

    // Sets a field; a field of the same name in any case is replaced.
    void setValue(const QString& value, const QString& field);
    std::optional<QString> value(const QString& field) const;
};

// Everything the HTTP client can send. asURLRequest() builds the request the
// same way for every kind of endpoint.
class HTTPEndpoint {
public:
    virtual ~HTTPEndpoint() = default;

    virtual QUrl baseURL() const = 0;
    virtual QString path() const = 0;  // appended to baseURL as one path component
    virtual HTTPMethod method() const = 0;
    // Replaces the URL's own query when present.
    virtual std::optional<QList<URLQueryItem>> queryItems() const { return std::nullopt; }
    virtual std::optional<HTTPHeaders> headers() const = 0;
    // Sent only with POST, PUT and PATCH.
    virtual std::optional<QByteArray> body() const = 0;
    virtual double timeout() const = 0;  // seconds
    // How often a failed request may be repeated; absent: the client's default.
    virtual std::optional<int> retries() const = 0;

    // Throws HTTPError::invalidURL() when no HTTP(S) URL can be formed, and
    // HTTPError::invalidHeader() for a header field that holds a control
    // character: nothing that comes from outside (a key, a stored device
    // identifier) can add fields or a body of its own.
    URLRequest asURLRequest() const;
};

// The plain endpoint value, given all of its fields at construction.
class Endpoint final : public HTTPEndpoint {
public:
    Endpoint(QUrl baseURL, QString path, HTTPMethod method, std::optional<QList<URLQueryItem>> queryItems,
             std::optional<HTTPHeaders> headers, std::optional<QByteArray> body, double timeout,
             std::optional<int> retries);

    QUrl baseURL() const override { return baseURL_; }
    QString path() const override { return path_; }
    HTTPMethod method() const override { return method_; }
    std::optional<QList<URLQueryItem>> queryItems() const override { return queryItems_; }
    std::optional<HTTPHeaders> headers() const override { return headers_; }
    std::optional<QByteArray> body() const override { return body_; }
    double timeout() const override { return timeout_; }
    std::optional<int> retries() const override { return retries_; }

private:
    QUrl baseURL_;
    QString path_;
    HTTPMethod method_;
    std::optional<QList<URLQueryItem>> queryItems_;
    std::optional<HTTPHeaders> headers_;
    std::optional<QByteArray> body_;
    double timeout_;
    std::optional<int> retries_;
};

}  // namespace ondral
