#pragma once

#include <QString>

#include <exception>
#include <optional>
#include <string>

namespace ondral {

// Every failure the HTTP client detects, each with a fixed text.
class HTTPError : public std::exception {
public:
    enum class Kind {
        RateLimited,
        HttpError,
        NetworkError,
        DecodingFailed,
        InvalidURL,
        InvalidHeader,
        InvalidResponse,
        Unauthorized,
        RequestTooLarge,
    };

    static HTTPError rateLimited(std::optional<double> retryAfter);
    static HTTPError httpError(int statusCode, QString message);
    static HTTPError networkError(std::exception_ptr underlying);
    static HTTPError decodingFailed(std::exception_ptr underlying);
    static HTTPError invalidURL();
    // A header field that would end early: its name or value holds a line
    // break or another control character. The value is never shown.
    static HTTPError invalidHeader(const QString& field);
    static HTTPError invalidResponse();
    static HTTPError unauthorized();
    static HTTPError requestTooLarge();

    Kind kind() const { return kind_; }
    // RateLimited: the server's delay in seconds, when it gave a readable one.
    std::optional<double> retryAfter() const { return retryAfter_; }
    // HttpError: the status code and the reply body as text.
    int statusCode() const { return statusCode_; }
    const QString& message() const { return message_; }
    // NetworkError, DecodingFailed: the error they carry.
    std::exception_ptr underlying() const { return underlying_; }

    // The user-readable text.
    QString description() const { return description_; }
    // The text for the log: as description(), but a reply body is never
    // included (it may hold the user's dictated text), only its length.
    QString logDescription() const;

    const char* what() const noexcept override { return what_.c_str(); }

private:
    explicit HTTPError(Kind kind);
    void setDescription(QString text);
    static HTTPError withText(Kind kind, QString text);

    Kind kind_;
    std::optional<double> retryAfter_;
    int statusCode_ = 0;
    QString message_;
    std::exception_ptr underlying_;
    QString description_;
    std::string what_;
};

// A transfer that failed below HTTP: no connection, a timeout, a cancel.
// The client hands it to its caller unwrapped.
class URLLoadingError : public std::exception {
public:
    enum class Code {
        TimedOut,
        CannotConnectToHost,
        NetworkConnectionLost,
        NotConnectedToInternet,
        CannotFindHost,
        Cancelled,
        SecureConnectionFailed,
        BadServerResponse,
        Unknown,
    };

    // `detail` is the network layer's own message, kept for diagnosis.
    URLLoadingError(Code code, QString detail = {});

    Code code() const { return code_; }
    const QString& detail() const { return detail_; }
    QString description() const;
    const char* what() const noexcept override { return what_.c_str(); }

private:
    Code code_;
    QString detail_;
    std::string what_;
};

// What a server's reply of status `statusCode` says, fit to show in a
// one-line message: its body's text, or the "error" or "message" of a JSON
// object, shortened; in place of markup (an error page), of a JSON object
// without such a text, or of no text at all, the status's reason phrase.
QString replyReason(int statusCode, const QString& body);

// The description of any error: the typed errors' own texts, else what().
QString errorDescription(std::exception_ptr error);
// The same for the log: a reply body is left out (see HTTPError::logDescription).
QString logDescription(std::exception_ptr error);

}  // namespace ondral
