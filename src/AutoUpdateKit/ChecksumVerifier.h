#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace AutoUpdateKit {

// SHA-256 digests as 64 lower-case hexadecimal digits.
class ChecksumVerifierProtocol {
public:
    virtual ~ChecksumVerifierProtocol() = default;
    // Whether the file's digest equals `expected`, both taken in lower case.
    virtual bool verifyChecksum(const QString& filePath, const QString& expected) const = 0;
    virtual QString sha256OfFile(const QString& filePath) const = 0;
    virtual QString sha256OfData(const QByteArray& data) const = 0;
};

// Reads files one chunk at a time, so a package of any size is digested in
// constant memory. Stateless: any thread may use it, also concurrently.
class ChecksumVerifier : public ChecksumVerifierProtocol {
public:
    static constexpr qint64 kChunkSize = 1'048'576;

    // Throws UpdateError::applicationNotFound when nothing exists at the
    // path, StepError when the file cannot be opened or a read fails.
    QString sha256OfFile(const QString& filePath) const override;
    QString sha256OfData(const QByteArray& data) const override;
    bool verifyChecksum(const QString& filePath, const QString& expected) const override;

    // False without reading the content when a size is given and the file's
    // differs; otherwise as verifyChecksum.
    bool verifyChecksumAndSize(const QString& filePath, const QString& expected,
                               std::optional<qint64> expectedSize) const;
    // 64 hexadecimal digits of either case.
    static bool isValidChecksumFormat(const QString& text);
};

}  // namespace AutoUpdateKit
