/*
 * Helpers for the AutoUpdateKit tests: JSON and manifest builders, an Ed25519 key made afresh for
 * each SigningKey, a zip writer, and the laying out and reading back of a small application
 * folder. zipBytes writes each entry's local header and data into one buffer and its
 * central-directory record into another. It then appends the directory and the end record that
 * points at it; writeZip and applicationEntries feed it. makeApplicationFolder writes to disk the
 * same three files that applicationEntries packs, so installed and packaged folders can be
 * compared through installedVersion.
 */
#include "Fixtures.h"

#include "AutoUpdateKit/UpdateError.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <gtest/gtest.h>

#include <array>

namespace AutoUpdateKit {
// Lives in the library's namespace so that GoogleTest finds it by argument-dependent lookup and
// prints the error's message instead of its raw bytes.
void PrintTo(const UpdateError& error, std::ostream* out)
{
    *out << error.what();
}
}  // namespace AutoUpdateKit

namespace ondral::test::update {

QJsonObject manifestJson()
{
    // Parsed again on each call, so a test may edit its copy freely; a literal that failed to
    // parse would yield an empty object.
    return QJsonDocument::fromJson(R"({
        "version": "2.1.0",
        "buildNumber": 42,
        "releaseDate": "2025-03-01T12:00:00Z",
        "downloadURL": "https://updates.example.invalid/Ondral-2.1.0.zip",
        "signature": "AAAA",
        "sha256": "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
        "fileSize": 123456,
        "deltaUpdates": [{"fromVersion": "2.0.0", "downloadURL": "https://updates.example.invalid/d.delta",
                          "signature": "BBBB", "sha256": "00", "fileSize": 2048}],
        "releaseNotes": {"markdown": "* Fixes", "plainText": "Fixes"},
        "minimumSystemVersion": "12",
        "critical": false,
        "channel": "stable"
    })").object();
}

QByteArray text(const QJsonObject& object)
{
    // Compact form: the bytes carry no indentation or line breaks.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString sha256(const QByteArray& data)
{
    // The digest as lower-case hex, 64 characters long.
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

AutoUpdateKit::UpdateManifest manifestFor(const QString& version, qint64 build, const QUrl& url,
                                          const QByteArray& package)
{
    // Positional initialisation, so the order must follow UpdateManifest's members. The signature
    // is left empty, the digest and size come from the given package bytes, and delta updates are
    // absent.
    return {version,
            build,
            QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC),
            url,
            QString(),
            sha256(package),
            package.size(),
            std::nullopt,
            {std::nullopt, std::nullopt, QStringLiteral("Fixes")},
            QStringLiteral("12"),
            false,
            AutoUpdateKit::UpdateChannel::stable};
}

// Keeps the OpenSSL type out of the header. The SigningKey owns pkey and frees it in its
// destructor, which is why copying is deleted.
struct SigningKey::Key {
    EVP_PKEY* pkey = nullptr;
};

SigningKey::SigningKey() : key_(std::make_unique<Key>())
{
    // A fresh Ed25519 pair each time, so a signature from one SigningKey does not verify under
    // another's public key.
    key_->pkey = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
}

SigningKey::~SigningKey()
{
    EVP_PKEY_free(key_->pkey);
}

QString SigningKey::publicKeyPem() const
{
    // Writes the SubjectPublicKeyInfo PEM into a memory BIO and reads its buffer in place. The
    // final line feed is trimmed, and the QString is built before BIO_free releases that buffer.
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, key_->pkey);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    QString pem = QString::fromLatin1(data, size).trimmed();
    BIO_free(bio);
    return pem;
}

QString SigningKey::sign(const QByteArray& data) const
{
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    // Ed25519 signatures are 64 bytes, so the buffer is sized up front and length tells OpenSSL
    // its capacity.
    QByteArray signature(64, '\0');
    size_t length = static_cast<size_t>(signature.size());
    // Ed25519 signs in one shot with no separate digest, hence the null digest and a single
    // EVP_DigestSign over the whole data.
    EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key_->pkey);
    EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &length,
                   reinterpret_cast<const unsigned char*>(data.constData()), static_cast<size_t>(data.size()));
    EVP_MD_CTX_free(context);
    return QString::fromLatin1(signature.toBase64());
}

namespace {

quint32 crc32(const QByteArray& data)
{
    // Built once on first use: the table-driven reflected CRC-32 that zip headers carry, each of
    // the 256 slots being its index run through eight shift-and-xor steps.
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int bit = 0; bit < 8; ++bit)
                c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    // Starts from all ones and inverts at the end, as that CRC-32 requires; an empty input gives
    // zero.
    quint32 crc = 0xffffffffu;
    for (const char byte : data)
        crc = table[(crc ^ quint8(byte)) & 0xff] ^ (crc >> 8);
    return crc ^ 0xffffffffu;
}

void put16(QByteArray& out, quint32 value)
{
    // Little-endian, as zip stores every field; only the low 16 bits are kept, so larger values
    // wrap.
    out.append(char(value & 0xff)).append(char(value >> 8 & 0xff));
}

void put32(QByteArray& out, quint32 value)
{
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

}  // namespace

// Written here rather than by a zip tool: a package costs no process, so the
// installer tests stay quick on a busy machine. Unzip, which unpacks them in
// the tests, is the check that they are well formed.
QByteArray zipBytes(const QList<ZipEntry>& entries)
{
    // The high byte names Unix as the host system, which makes unzip take the mode from the top
    // half of the external attributes; the low byte is the format version.
    constexpr quint32 kMadeOnUnix = 3 << 8 | 20;
    constexpr quint32 kNeeds = 20;
    constexpr quint32 kUtf8Names = 0x0800;
    constexpr quint32 kTime = 12 << 11;                        // 12:00:00
    constexpr quint32 kDate = (2025 - 1980) << 9 | 3 << 5 | 1;  // 2025-03-01
    QByteArray archive;
    QByteArray directory;
    for (const ZipEntry& entry : entries) {
        // A non-empty linkTarget makes the entry a link whatever its name, and its data becomes
        // the target text; otherwise a trailing slash makes a folder.
        const bool link = !entry.linkTarget.isEmpty();
        const bool folder = !link && entry.name.endsWith(u'/');
        const QByteArray data = link ? entry.linkTarget.toUtf8() : entry.data;
        // Links and folders get their file-type bits here. Files use entry.mode as given, so a
        // test can add type bits itself.
        const quint32 mode = link ? 0120777 : folder ? 040755 : quint32(entry.mode);
        // The Unix mode fills the upper 16 bits; folders also set the DOS directory attribute in
        // the low byte.
        const quint32 external = mode << 16 | (folder ? 0x10 : 0);
        // Raw deflate: qCompress's zlib stream without its length prefix, header and
        // checksum; for nothing it makes no stream at all, and an empty block stands in.
        const QByteArray packed = data.isEmpty() ? QByteArray("\x03\x00", 2) : qCompress(data).mid(6).chopped(4);
        const QByteArray name = entry.name.toUtf8();
        // ASCII names encode the same in UTF-8 and Latin-1 and leave the flag clear; any other
        // name sets the UTF-8 name flag.
        const quint32 flags = name == entry.name.toLatin1() ? 0 : kUtf8Names;
        // A statedSize of zero or more replaces the real size in both headers while the data and
        // its CRC stay as they are. The archive can then claim less than it unpacks.
        const quint32 stated = entry.statedSize >= 0 ? quint32(entry.statedSize) : quint32(data.size());
        // Taken before the local header is written, so the directory record points at that
        // header's start.
        const quint32 offset = quint32(archive.size());

        // The fields from the version needed to the name's length, alike in both headers.
        QByteArray common;
        put16(common, kNeeds);
        put16(common, flags);
        put16(common, 8);  // deflated
        put16(common, kTime);
        put16(common, kDate);
        put32(common, crc32(data));
        put32(common, quint32(packed.size()));
        put32(common, stated);
        put16(common, quint32(name.size()));
        put16(common, 0);  // extra field

        put32(archive, 0x04034b50);
        archive.append(common).append(name).append(packed);

        put32(directory, 0x02014b50);
        put16(directory, kMadeOnUnix);
        directory.append(common);
        put16(directory, 0);  // comment
        put16(directory, 0);  // disk
        put16(directory, 0);  // internal attributes
        put32(directory, external);
        put32(directory, offset);
        directory.append(name);
    }
    // The central directory follows the last entry's data, and the end record gives its size and
    // this offset. Both entry counts, for this disk and in total, are the same because there is
    // one disk.
    const quint32 directoryOffset = quint32(archive.size());
    archive.append(directory);
    put32(archive, 0x06054b50);
    put16(archive, 0);
    put16(archive, 0);
    put16(archive, quint32(entries.size()));
    put16(archive, quint32(entries.size()));
    put32(archive, quint32(directory.size()));
    put32(archive, directoryOffset);
    put16(archive, 0);  // comment
    return archive;
}

bool writeZip(const QString& path, const QList<ZipEntry>& entries)
{
    QFile file(path);
    // Truncate drops any longer archive previously at path; a failed write is caught, a short one
    // is not.
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(zipBytes(entries)) >= 0;
    if (!written)
        ADD_FAILURE() << "cannot write " << path.toStdString() << ": " << file.errorString().toStdString();
    return written;
}

namespace {

QByteArray infoJson(const QString& version)
{
    // CFBundleVersion stays "42" whatever version is given.
    return text({{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.tessaro.Ondral")},
                 {QStringLiteral("CFBundleExecutable"), QStringLiteral("ondral")},
                 {QStringLiteral("CFBundleShortVersionString"), version},
                 {QStringLiteral("CFBundleVersion"), QStringLiteral("42")}});
}

}  // namespace

QList<ZipEntry> applicationEntries(const QString& folder, const QString& version, const QByteArray& executable)
{
    // The folder entry comes first; only the executable gets mode 0755, the rest keep the default
    // 0644.
    return {ZipEntry::folder(folder + u'/'), ZipEntry::file(folder + QStringLiteral("/Info.json"), infoJson(version)),
            ZipEntry::file(folder + QStringLiteral("/bin/ondral"), executable, 0755),
            ZipEntry::file(folder + QStringLiteral("/share/version.txt"), version.toUtf8())};
}

void makeApplicationFolder(const QString& path, const QString& version)
{
    const QDir folder(path);
    // ASSERT_TRUE in a void function returns from it on failure, leaving the folder partly built.
    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("bin"))));
    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("share"))));
    const auto write = [&](const QString& name, const QByteArray& data) {
        QFile file(folder.filePath(name));
        // Inside the lambda ASSERT_TRUE only leaves the lambda, so later files are still written.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    };
    write(QStringLiteral("Info.json"), infoJson(version));
    write(QStringLiteral("bin/ondral"), kQuietExecutable);
    write(QStringLiteral("share/version.txt"), version.toUtf8());
    // Set after writing because the files are created without the execute bit; only the owner may
    // read, write and run it.
    QFile::setPermissions(folder.filePath(QStringLiteral("bin/ondral")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString installedVersion(const QString& path)
{
    QFile file(QDir(path).filePath(QStringLiteral("share/version.txt")));
    // A missing folder or file gives an empty string rather than a failure.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Read whole and untrimmed, so it matches only when the file holds exactly the version text as
    // written.
    return QString::fromUtf8(file.readAll());
}

}  // namespace ondral::test::update
