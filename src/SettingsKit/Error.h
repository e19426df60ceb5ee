#pragma once

#include <QString>

#include <exception>
#include <string>

namespace SettingsKit {

// Base of the library's thrown errors: a fixed English description, also
// given as what().
class Error : public std::exception {
public:
    explicit Error(QString description) : description_(std::move(description)), what_(description_.toStdString()) {}

    const QString& localizedDescription() const { return description_; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    QString description_;
    std::string what_;
};

// A plain error with a domain, a code and a description, for errors that are
// only ever shown or wrapped.
class DomainError : public Error {
public:
    DomainError(QString domain, int code, QString description)
        : Error(std::move(description)), domain_(std::move(domain)), code_(code)
    {
    }

    const QString& domain() const { return domain_; }
    int code() const { return code_; }

private:
    QString domain_;
    int code_;
};

// The description of any error: the library's own text, or what() of another
// exception, or a fixed text for anything that is no std::exception.
QString errorDescription(const std::exception_ptr& error);

}  // namespace SettingsKit
