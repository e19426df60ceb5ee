/*
 * Computes SHA-256 digests of files and byte arrays as hexadecimal text and compares them with
 * expected values. verifyChecksumAndSize compares sizes first, then falls through to
 * verifyChecksum, which hashes the file with sha256OfFile.
 */
#include "AutoUpdateKit/ChecksumVerifier.h"

#include "AutoUpdateKit/UpdateError.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace AutoUpdateKit {

QString ChecksumVerifier::sha256OfFile(const QString& filePath) const
{
    const QFileInfo info(filePath);
    // A dangling link fails exists() but passes isSymLink(), so it reaches open() and fails there
    // with a StepError instead of the not-found error.
    if (!info.exists() && !info.isSymLink())
        throw UpdateError::applicationNotFound();
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        throw StepError::file(QStringLiteral("Cannot open %1: %2").arg(filePath, file.errorString()));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Allocated once and reused for every read. Only the first `read` bytes are hashed, so the
    // uninitialised tail never counts.
    QByteArray chunk(kChunkSize, Qt::Uninitialized);
    for (;;) {
        const qint64 read = file.read(chunk.data(), kChunkSize);
        if (read < 0)
            throw StepError::file(QStringLiteral("Cannot read %1: %2").arg(filePath, file.errorString()));
        // A read of zero bytes marks the end of the file.
        if (read == 0)
            break;
        hash.addData(QByteArrayView(chunk.constData(), read));
    }
    return QString::fromLatin1(hash.result().toHex());
}

QString ChecksumVerifier::sha256OfData(const QByteArray& data) const
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

bool ChecksumVerifier::verifyChecksum(const QString& filePath, const QString& expected) const
{
    // An expected digest in upper case still matches, because toHex produces lower case and both
    // sides are lowered.
    return sha256OfFile(filePath).toLower() == expected.toLower();
}

bool ChecksumVerifier::verifyChecksumAndSize(const QString& filePath, const QString& expected,
                                             std::optional<qint64> expectedSize) const
{
    if (expectedSize) {
        const QFileInfo info(filePath);
        if (!info.exists())
            throw UpdateError::applicationNotFound();
        // A size mismatch returns before any content is read.
        if (info.size() != *expectedSize)
            return false;
    }
    return verifyChecksum(filePath, expected);
}

bool ChecksumVerifier::isValidChecksumFormat(const QString& text)
{
    static const QRegularExpression form(QRegularExpression::anchoredPattern(QStringLiteral("[a-fA-F0-9]{64}")));
    return form.match(text).hasMatch();
}

}  // namespace AutoUpdateKit
