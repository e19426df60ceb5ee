#include "Fixtures.h"

#include "AutoUpdateKit/UpdateError.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <gtest/gtest.h>

namespace AutoUpdateKit {
void PrintTo(const UpdateError& error, std::ostream* out)
{
    *out << error.what();
}
}  // namespace AutoUpdateKit

namespace ondral::test::update {

QJsonObject manifestJson()
{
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
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString sha256(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

AutoUpdateKit::UpdateManifest manifestFor(const QString& version, qint64 build, const QUrl& url,
                                          const QByteArray& package)
{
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

struct SigningKey::Key {
    EVP_PKEY* pkey = nullptr;
};

SigningKey::SigningKey() : key_(std::make_unique<Key>())
{
    key_->pkey = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
}

SigningKey::~SigningKey()
{
    EVP_PKEY_free(key_->pkey);
}

QString SigningKey::publicKeyPem() const
{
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
    QByteArray signature(64, '\0');
    size_t length = static_cast<size_t>(signature.size());
    EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key_->pkey);
    EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &length,
                   reinterpret_cast<const unsigned char*>(data.constData()), static_cast<size_t>(data.size()));
    EVP_MD_CTX_free(context);
    return QString::fromLatin1(signature.toBase64());
}

bool writeZip(const QString& path, const QList<ZipEntry>& entries)
{
    QJsonArray list;
    for (const ZipEntry& entry : entries) {
        QJsonObject item{{QStringLiteral("name"), entry.name}};
        if (!entry.linkTarget.isEmpty()) {
            item.insert(QStringLiteral("link"), entry.linkTarget);
        } else {
            item.insert(QStringLiteral("data"), QString::fromLatin1(entry.data.toBase64()));
            item.insert(QStringLiteral("mode"), entry.mode);
        }
        if (entry.statedSize >= 0)
            item.insert(QStringLiteral("statedSize"), entry.statedSize);
        list.append(item);
    }
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {qEnvironmentVariable("ONDRAL_SOURCE_DIR") + QStringLiteral("/tests/AutoUpdateKit/make_zip.py")});
    python.write(QJsonDocument(QJsonObject{{QStringLiteral("path"), path}, {QStringLiteral("entries"), list}}).toJson());
    python.closeWriteChannel();
    const bool done = python.waitForFinished(30'000) && python.exitStatus() == QProcess::NormalExit &&
                      python.exitCode() == 0;
    if (!done)
        ADD_FAILURE() << "make_zip.py failed: " << python.readAllStandardError().toStdString();
    return done;
}

QByteArray zipBytes(const QList<ZipEntry>& entries)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("archive.zip"));
    if (!writeZip(path, entries))
        return {};
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

namespace {

QByteArray infoJson(const QString& version)
{
    return text({{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.tessaro.Ondral")},
                 {QStringLiteral("CFBundleExecutable"), QStringLiteral("ondral")},
                 {QStringLiteral("CFBundleShortVersionString"), version},
                 {QStringLiteral("CFBundleVersion"), QStringLiteral("42")}});
}

}  // namespace

QList<ZipEntry> applicationEntries(const QString& folder, const QString& version, const QByteArray& executable)
{
    return {ZipEntry::folder(folder + u'/'), ZipEntry::file(folder + QStringLiteral("/Info.json"), infoJson(version)),
            ZipEntry::file(folder + QStringLiteral("/bin/ondral"), executable, 0755),
            ZipEntry::file(folder + QStringLiteral("/share/version.txt"), version.toUtf8())};
}

void makeApplicationFolder(const QString& path, const QString& version)
{
    const QDir folder(path);
    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("bin"))));
    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("share"))));
    const auto write = [&](const QString& name, const QByteArray& data) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    };
    write(QStringLiteral("Info.json"), infoJson(version));
    write(QStringLiteral("bin/ondral"), kQuietExecutable);
    write(QStringLiteral("share/version.txt"), version.toUtf8());
    QFile::setPermissions(folder.filePath(QStringLiteral("bin/ondral")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString installedVersion(const QString& path)
{
    QFile file(QDir(path).filePath(QStringLiteral("share/version.txt")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

}  // namespace ondral::test::update
