#pragma once

#include <QString>

#include <exception>
#include <string>

namespace ondral {

// Why the backend could not rewrite a text with a preset.
class PresetProcessingError : public std::exception {
public:
    enum class Kind { ServerError, NetworkError, InvalidResponse, Timeout };

    static PresetProcessingError serverError(int statusCode);
    static PresetProcessingError networkError(std::exception_ptr underlying);
    static PresetProcessingError invalidResponse();
    static PresetProcessingError timeout();

    Kind kind() const { return kind_; }
    // ServerError: the HTTP status code.
    int statusCode() const { return statusCode_; }
    // NetworkError: the error it carries.
    std::exception_ptr underlying() const { return underlying_; }

    // "Server error: 500", "Network error: ...", "Invalid response from server", "Request timed out".
    QString description() const { return description_; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    PresetProcessingError(Kind kind, QString description);

    Kind kind_;
    int statusCode_ = 0;
    std::exception_ptr underlying_;
    QString description_;
    std::string what_;
};

}  // namespace ondral
