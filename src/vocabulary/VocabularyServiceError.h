#pragma once

#include <QString>

#include <exception>
#include <string>

namespace ondral {

// Why an upload of the vocabulary rules failed, as the user reads it.
class VocabularyServiceError : public std::exception {
public:
    enum class Kind { HttpError, ServerError, InvalidURL, InvalidResponse };

    static VocabularyServiceError httpError(int statusCode);
    static VocabularyServiceError serverError(QString message);
    static VocabularyServiceError invalidURL();
    static VocabularyServiceError invalidResponse();

    Kind kind() const { return kind_; }
    // HttpError: the HTTP status code.
    int statusCode() const { return statusCode_; }
    // ServerError: the server's (or the HTTP client's) message.
    const QString& message() const { return message_; }

    // "HTTP error: 404", "Server error: ...", "Invalid URL", "Invalid response from server".
    QString description() const { return description_; }
    // The case and its payload, for the log: httpError(404), serverError("..."), invalidURL.
    QString debugDescription() const;
    const char* what() const noexcept override { return what_.c_str(); }

private:
    VocabularyServiceError(Kind kind, QString description);

    Kind kind_;
    int statusCode_ = 0;
    QString message_;
    QString description_;
    std::string what_;
};

}  // namespace ondral
