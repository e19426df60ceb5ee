#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <stdexcept>

namespace AutoUpdateKit {

// The description of any error: an UpdateError's message, another
// std::exception's what() read as UTF-8, or a fixed text for anything else.
QString describe(const std::exception_ptr& error);

// An error from below the library's own cases: a file, process, network or
// decoding failure, or one of the library's steps ("AutoUpdateKit" domain).
class StepError : public std::runtime_error {
public:
    StepError(QString domain, qint64 code, const QString& description)
        : std::runtime_error(description.toStdString()), domain_(std::move(domain)), code_(code)
    {
    }

    // The library's own failures ("Failed to extract zip archive", ...).
    static StepError library(qint64 code, const QString& description)
    {
        return {QStringLiteral("AutoUpdateKit"), code, description};
    }
    // A failed file operation, described by the operation and the system's reason.
    static StepError file(const QString& description) { return {QStringLiteral("File"), 0, description}; }

    const QString& domain() const { return domain_; }
    qint64 code() const { return code_; }
    QString description() const { return QString::fromUtf8(what()); }

private:
    QString domain_;
    qint64 code_;
};

// The library's own error: every failure of a check, a download or an
// installation reaches the facade's observers as one of these cases.
class UpdateError : public std::exception {
public:
    enum class Code {
        checksumMismatch,
        downloadFailed,
        installationFailed,
        unsupportedSystemVersion,
        diskSpaceInsufficient,
        invalidManifest,
        invalidSignature,
        insufficientPermissions,
        noUpdateAvailable,
        updateInProgress,
        applicationNotFound,
        invalidConfiguration,
        networkUnavailable,
    };

    static UpdateError checksumMismatch(QString expected, QString actual);
    // Carries `underlying`; its description ends the message.
    static UpdateError downloadFailed(std::exception_ptr underlying);
    static UpdateError installationFailed(std::exception_ptr underlying);
    template <typename E>
    static UpdateError downloadFailed(const E& underlying) { return downloadFailed(std::make_exception_ptr(underlying)); }
    template <typename E>
    static UpdateError installationFailed(const E& underlying) { return installationFailed(std::make_exception_ptr(underlying)); }
    static UpdateError unsupportedSystemVersion(QString required, QString current);
    static UpdateError diskSpaceInsufficient(qint64 required, qint64 available);
    static UpdateError invalidManifest() { return UpdateError(Code::invalidManifest); }
    static UpdateError invalidSignature() { return UpdateError(Code::invalidSignature); }
    static UpdateError insufficientPermissions() { return UpdateError(Code::insufficientPermissions); }
    static UpdateError noUpdateAvailable() { return UpdateError(Code::noUpdateAvailable); }
    static UpdateError updateInProgress() { return UpdateError(Code::updateInProgress); }
    static UpdateError applicationNotFound() { return UpdateError(Code::applicationNotFound); }
    static UpdateError invalidConfiguration() { return UpdateError(Code::invalidConfiguration); }
    static UpdateError networkUnavailable() { return UpdateError(Code::networkUnavailable); }

    Code code() const { return code_; }
    // checksumMismatch: expected and actual digest; unsupportedSystemVersion: required and current version.
    const QString& firstText() const { return firstText_; }
    const QString& secondText() const { return secondText_; }
    // diskSpaceInsufficient: bytes required and available.
    qint64 requiredBytes() const { return requiredBytes_; }
    qint64 availableBytes() const { return availableBytes_; }
    // downloadFailed, installationFailed: the carried error.
    const std::exception_ptr& underlying() const { return underlying_; }

    // The fixed English message of the case (also the error's description).
    QString errorDescription() const { return QString::fromUtf8(what_); }
    const char* what() const noexcept override { return what_.constData(); }

private:
    explicit UpdateError(Code code);

    Code code_;
    QString firstText_;
    QString secondText_;
    qint64 requiredBytes_ = 0;
    qint64 availableBytes_ = 0;
    std::exception_ptr underlying_;
    QByteArray what_;
};

// `error` itself when it is an UpdateError, else `wrap(error)`.
UpdateError asUpdateError(const std::exception_ptr& error, UpdateError (*wrap)(std::exception_ptr));

}  // namespace AutoUpdateKit
