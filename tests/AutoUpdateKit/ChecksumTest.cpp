/*
 * Checks ChecksumVerifier's SHA-256 digests of memory and of files, its digest comparison with and
 * without a size, the checksum text format, and verifyPackageSignature with Ed25519 keys from the
 * fixture's SigningKey. Test data is written into a per-test temporary folder through write(),
 * which returns the path for the verifier to read.
 */
#include "AutoUpdateKit/ChecksumVerifier.h"
#include "AutoUpdateKit/PackageSignature.h"
#include "AutoUpdateKit/UpdateError.h"

#include "Fixtures.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace AutoUpdateKit;
using ondral::test::update::SigningKey;

namespace {

// Expected lowercase hex digests of empty input and of "abc", reused by several tests.
const QString kEmptyDigest = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
const QString kAbcDigest = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

class ChecksumTest : public ::testing::Test {
protected:
    // EXPECT rather than ASSERT, so a failed open is reported and the path is still returned.
    // QFile closes when it leaves scope, so the data is complete before the caller reads it.
    QString write(const QString& name, const QByteArray& data)
    {
        const QString path = folder_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        return path;
    }

    QTemporaryDir folder_;
    ChecksumVerifier verifier_;
};

TEST_F(ChecksumTest, PublishedVectorsForFilesAndBytes)
{
    const std::vector<std::pair<QByteArray, QString>> vectors{
        {"", kEmptyDigest},
        {"abc", kAbcDigest},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {QByteArray(1'000'000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& [data, digest] : vectors) {
        // Each vector is digested both in memory and from a file, so the two paths must agree. The
        // million-byte vector spans many read chunks.
        EXPECT_EQ(verifier_.sha256OfData(data), digest);
        EXPECT_EQ(verifier_.sha256OfFile(write("vector", data)), digest);
    }
}

TEST_F(ChecksumTest, FilesAroundTheChunkSizeAreDigestedWhole)
{
    // These sizes are one under, at and one over a chunk, plus several chunks with a remainder,
    // which covers the exact boundary and a short final read. Seeding with the size makes each
    // buffer reproducible.
    for (const qint64 size : {ChecksumVerifier::kChunkSize - 1, ChecksumVerifier::kChunkSize,
                              ChecksumVerifier::kChunkSize + 1, 3 * ChecksumVerifier::kChunkSize + 17}) {
        QByteArray data(size, Qt::Uninitialized);
        QRandomGenerator generator(static_cast<quint32>(size));
        for (char& byte : data)
            byte = static_cast<char>(generator.bounded(256));
        EXPECT_EQ(verifier_.sha256OfFile(write("chunked", data)), verifier_.sha256OfData(data)) << size;
    }
}

TEST_F(ChecksumTest, AMissingFileIsApplicationNotFoundAndAReadErrorFails)
{
    try {
        // A missing file is applicationNotFound. A file that opens but cannot be read, or a
        // folder, throws StepError instead of yielding a digest of partial data.
        verifier_.sha256OfFile(folder_.filePath("absent"));
        FAIL() << "digest of a missing file";
    } catch (const UpdateError& e) {
        EXPECT_EQ(e.code(), UpdateError::Code::applicationNotFound);
    }
    // Opens, but every read fails (I/O error): no digest of part of the file.
    EXPECT_THROW(verifier_.sha256OfFile("/proc/self/mem"), StepError);
    EXPECT_THROW(verifier_.sha256OfFile(folder_.path()), StepError) << "a folder";
}

TEST_F(ChecksumTest, VerifyFoldsCaseOnlyAndVerifyAndSizeChecksTheSizeFirst)
{
    const QString file = write("abc", "abc");
    // Comparison ignores letter case but nothing else: a trailing space or newline is a mismatch.
    EXPECT_TRUE(verifier_.verifyChecksum(file, kAbcDigest.toUpper()));
    EXPECT_FALSE(verifier_.verifyChecksum(file, kAbcDigest + " "));
    EXPECT_FALSE(verifier_.verifyChecksum(file, kAbcDigest + "\n"));

    // With a size of nullopt only the digest is compared.
    EXPECT_TRUE(verifier_.verifyChecksumAndSize(file, kAbcDigest, 3));
    EXPECT_FALSE(verifier_.verifyChecksumAndSize(file, kAbcDigest, 4));
    EXPECT_TRUE(verifier_.verifyChecksumAndSize(file, kAbcDigest, std::nullopt));
    // A wrong size answers without reading: this file fails every read, and lists a size of 0.
    EXPECT_FALSE(verifier_.verifyChecksumAndSize("/proc/self/mem", kAbcDigest, 4));
}

TEST(ChecksumFormat, SixtyFourHexDigitsOfEitherCase)
{
    // Exactly 64 hex characters in either case are required. 63 or 65 characters, a non-hex
    // letter, empty text and a trailing newline are all rejected.
    EXPECT_TRUE(ChecksumVerifier::isValidChecksumFormat(kAbcDigest));
    EXPECT_TRUE(ChecksumVerifier::isValidChecksumFormat(kAbcDigest.toUpper()));
    for (const QString& text : {kAbcDigest.left(63), kAbcDigest + "0", QString(kAbcDigest).replace(0, 1, "g"),
                                QString(), kAbcDigest + "\n"})
        EXPECT_FALSE(ChecksumVerifier::isValidChecksumFormat(text)) << text.toStdString();
}

TEST_F(ChecksumTest, Ed25519SignaturesOfPackages)
{
    const SigningKey key;
    const SigningKey otherKey;
    const QByteArray package = "package bytes";
    const QString file = write("package", package);

    // A signature over empty data verifies too.
    EXPECT_NO_THROW(verifyPackageSignature(file, key.sign(package), key.publicKeyPem()));
    EXPECT_NO_THROW(verifyPackageSignature(write("empty", ""), key.sign(""), key.publicKeyPem()));

    const auto codeOf = [&](const QString& signature, const QString& publicKey) {
        try {
            verifyPackageSignature(file, signature, publicKey);
        } catch (const UpdateError& e) {
            return std::optional(e.code());
        }
        return std::optional<UpdateError::Code>();
    };
    using C = UpdateError::Code;
    // Wrong data, a wrong key, a missing signature, text that is not base64 and a shortened
    // signature are all invalidSignature. A public key that cannot be used is invalidConfiguration
    // instead.
    EXPECT_EQ(codeOf(key.sign("other bytes"), key.publicKeyPem()), C::invalidSignature);
    EXPECT_EQ(codeOf(otherKey.sign(package), key.publicKeyPem()), C::invalidSignature);
    EXPECT_EQ(codeOf("", key.publicKeyPem()), C::invalidSignature) << "missing";
    EXPECT_EQ(codeOf("not base64!", key.publicKeyPem()), C::invalidSignature);
    EXPECT_EQ(codeOf(key.sign(package).left(40), key.publicKeyPem()), C::invalidSignature) << "short";
    EXPECT_EQ(codeOf(key.sign(package), "-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----"),
              C::invalidConfiguration);

    const QString pem = key.publicKeyPem();
    // 112 characters and two newlines mean one base64 line between the header and the footer, with
    // no trailing newline.
    EXPECT_EQ(pem.size(), 112);
    EXPECT_EQ(pem.count(u'\n'), 2);
}

}  // namespace
