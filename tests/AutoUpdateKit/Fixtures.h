#pragma once

#include "AutoUpdateKit/UpdateManifest.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <ostream>

namespace AutoUpdateKit {
class UpdateError;
// Readable test output for the library's error.
void PrintTo(const UpdateError& error, std::ostream* out);
}  // namespace AutoUpdateKit

namespace ondral::test::update {

// A valid manifest document; tests change or remove members.
QJsonObject manifestJson();
QByteArray text(const QJsonObject& object);

// A manifest for `version` and `build` whose package is `package` at `url`.
AutoUpdateKit::UpdateManifest manifestFor(const QString& version, qint64 build, const QUrl& url,
                                          const QByteArray& package);

QString sha256(const QByteArray& data);

// An Ed25519 key pair made for the test.
class SigningKey {
public:
    SigningKey();
    ~SigningKey();
    SigningKey(const SigningKey&) = delete;
    SigningKey& operator=(const SigningKey&) = delete;

    // The public key as PEM text (three lines, no final line feed).
    QString publicKeyPem() const;
    // Base64 of the 64-byte signature of `data`.
    QString sign(const QByteArray& data) const;

private:
    struct Key;
    std::unique_ptr<Key> key_;
};

// One entry of a test archive: a file (with a Unix mode), a link or a folder ("name/").
struct ZipEntry {
    QString name;
    QByteArray data;
    int mode = 0644;
    QString linkTarget;  // set: a symbolic link
    qint64 statedSize = -1;  // >= 0: the headers state this unpacked size, whatever the data holds

    static ZipEntry file(QString name, QByteArray data, int mode = 0644) { return {std::move(name), std::move(data), mode, {}, -1}; }
    static ZipEntry link(QString name, QString target) { return {std::move(name), {}, 0777, std::move(target), -1}; }
    static ZipEntry folder(QString name) { return {std::move(name), {}, 0755, {}, -1}; }
};

// Writes a real zip archive (Unix modes, deflated data); false when it could not.
bool writeZip(const QString& path, const QList<ZipEntry>& entries);
QByteArray zipBytes(const QList<ZipEntry>& entries);

// A shell script that only exits.
inline const QByteArray kQuietExecutable = "#!/bin/sh\nexit 0\n";

// The entries of an application folder named `folder` holding `version`:
// Info.json, an executable bin/ondral and share/version.txt.
QList<ZipEntry> applicationEntries(const QString& folder, const QString& version,
                                   const QByteArray& executable = kQuietExecutable);
// Lays the same application folder out at `path`.
void makeApplicationFolder(const QString& path, const QString& version);
// The version text in share/version.txt of the folder at `path`, empty when there is none.
QString installedVersion(const QString& path);

}  // namespace ondral::test::update
