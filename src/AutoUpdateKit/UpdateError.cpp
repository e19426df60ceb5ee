/*
 * Builds the messages of UpdateError and turns any exception into text or into an UpdateError. The
 * constructor takes the fixed message of a case without payload from messageOf. Each factory for a
 * case with a payload creates the error with an empty message, overwrites what_ with a formatted
 * text and stores the payload. describe and asUpdateError both look inside an exception_ptr by
 * rethrowing it in a try block.
 */
#include "AutoUpdateKit/UpdateError.h"

namespace AutoUpdateKit {

namespace {

// Cases that carry payloads get an empty string here; their factories replace it.
QString messageOf(UpdateError::Code code)
{
    using C = UpdateError::Code;
    switch (code) {
    case C::invalidManifest:
        return QStringLiteral("The update manifest is invalid or corrupted.");
    case C::invalidSignature:
        return QStringLiteral("The update signature verification failed.");
    case C::insufficientPermissions:
        return QStringLiteral("Insufficient permissions to install the update.");
    case C::noUpdateAvailable:
        return QStringLiteral("No update is available.");
    case C::updateInProgress:
        return QStringLiteral("An update is already in progress.");
    case C::applicationNotFound:
        return QStringLiteral("The application to update could not be found.");
    case C::invalidConfiguration:
        return QStringLiteral("The update configuration is invalid.");
    case C::networkUnavailable:
        return QStringLiteral("Network connection is not available.");
    case C::checksumMismatch:
    case C::downloadFailed:
    case C::installationFailed:
    case C::unsupportedSystemVersion:
    case C::diskSpaceInsufficient:
        break;  // built from their payloads
    }
    // Also reached for a Code value outside the listed enumerators.
    return {};
}

}  // namespace

QString describe(const std::exception_ptr& error)
{
    // A null pointer and any exception not derived from std::exception both give "Unknown error".
    if (!error)
        return QStringLiteral("Unknown error");
    try {
        // Rethrowing is the only way to see what an exception_ptr holds; an UpdateError is a
        // std::exception, so its own message returns through what().
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("Unknown error");
}

UpdateError::UpdateError(Code code) : code_(code), what_(messageOf(code).toUtf8()) {}

UpdateError UpdateError::checksumMismatch(QString expected, QString actual)
{
    UpdateError e(Code::checksumMismatch);
    // With expected "ab" and actual "cd" the message reads "Checksum verification failed.
    // Expected: ab, Got: cd".
    e.what_ = QStringLiteral("Checksum verification failed. Expected: %1, Got: %2").arg(expected, actual).toUtf8();
    e.firstText_ = std::move(expected);
    e.secondText_ = std::move(actual);
    return e;
}

UpdateError UpdateError::downloadFailed(std::exception_ptr underlying)
{
    UpdateError e(Code::downloadFailed);
    // The underlying error is described before the pointer moves into the error; a null pointer
    // gives "Download failed: Unknown error".
    e.what_ = (QStringLiteral("Download failed: ") + describe(underlying)).toUtf8();
    e.underlying_ = std::move(underlying);
    return e;
}

UpdateError UpdateError::installationFailed(std::exception_ptr underlying)
{
    UpdateError e(Code::installationFailed);
    // Nested errors read in sequence, e.g. "Installation failed: Failed to extract zip archive:
    // ..." for an archive refusal.
    e.what_ = (QStringLiteral("Installation failed: ") + describe(underlying)).toUtf8();
    e.underlying_ = std::move(underlying);
    return e;
}

UpdateError UpdateError::unsupportedSystemVersion(QString required, QString current)
{
    UpdateError e(Code::unsupportedSystemVersion);
    e.what_ = QStringLiteral("This update requires macOS %1 or later. Current version: %2").arg(required, current).toUtf8();
    e.firstText_ = std::move(required);
    e.secondText_ = std::move(current);
    return e;
}

UpdateError UpdateError::diskSpaceInsufficient(qint64 required, qint64 available)
{
    UpdateError e(Code::diskSpaceInsufficient);
    // With required 1000 and available 10 the message reads "...Required: 1000 bytes, Available:
    // 10 bytes".
    e.what_ = QStringLiteral("Insufficient disk space. Required: %1 bytes, Available: %2 bytes")
                  .arg(QString::number(required), QString::number(available))
                  .toUtf8();
    e.requiredBytes_ = required;
    e.availableBytes_ = available;
    return e;
}

UpdateError asUpdateError(const std::exception_ptr& error, UpdateError (*wrap)(std::exception_ptr))
{
    // A null pointer is wrapped too, so the result is always an UpdateError.
    if (!error)
        return wrap(error);
    try {
        std::rethrow_exception(error);
    } catch (const UpdateError& e) {
        // A held UpdateError comes back as a copy that keeps its code and payload, so it is never
        // wrapped twice.
        return e;
    } catch (...) {
    }
    return wrap(error);
}

}  // namespace AutoUpdateKit
