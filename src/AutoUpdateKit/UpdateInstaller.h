#pragma once

#include "AutoUpdateKit/FileSystem.h"
#include "AutoUpdateKit/Limits.h"
#include "AutoUpdateKit/UpdateManifest.h"

#include <QFuture>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace AutoUpdateKit {

class UpdateInstallerProtocol {
public:
    virtual ~UpdateInstallerProtocol() = default;
    // Installs the package and starts the new application; fails with an UpdateError.
    virtual QFuture<void> install(const UpdateManifest& manifest, const QString& packagePath) = 0;
};

// Renames `from` to `to` (same volume); an empty text on success, else the reason.
QString renamePath(const QString& from, const QString& to);
// Starts a program that outlives this process; false when it cannot start.
bool startDetachedProcess(const QString& program, const QStringList& arguments);
// Asks the application to quit half a second from now, on the main thread.
void quitApplicationSoon();

struct UpdateInstallerOptions {
    // The folder to replace; without one, the running application's folder.
    std::optional<QString> applicationFolder;
    // An Ed25519 public key as PEM text; empty: signatures are not checked.
    QString publicKey;
    FreeSpaceProbe freeSpace = &availableBytes;
    QString unzipProgram = QStringLiteral("/usr/bin/unzip");
    // A package that unpacks to more is refused before anything is unpacked.
    qint64 maximumUnpackedSize = kMaximumUnpackedSize;
    std::function<QString(const QString& from, const QString& to)> rename = &renamePath;
    std::function<bool(const QString& program, const QStringList& arguments)> startDetached = &startDetachedProcess;
    // Seconds the relaunch waits before it starts the new executable.
    int relaunchDelay = 2;
    std::function<void()> requestQuit = &quitApplicationSoon;
};

// Replaces the installed application folder with the one in a verified zip
// package, then relaunches the application and asks the running one to quit.
//
// The package is copied into a fresh private folder beside the installed
// one; that copy is verified, its listing checked and its unpacked size
// counted, and only then unpacked there, so the bytes checked are the bytes
// installed. Nothing is deleted before its replacement is in place: the new
// folder is checked, the installed folder is renamed aside, the new one
// renamed into its place, and the aside copy removed only once the new
// application has been started. A failed step puts the previous folder back.
class UpdateInstaller : public UpdateInstallerProtocol {
public:
    using Options = UpdateInstallerOptions;

    explicit UpdateInstaller(Options options = {});

    // Runs on a worker thread. Cancelling stops it before the installed folder is touched.
    QFuture<void> install(const UpdateManifest& manifest, const QString& packagePath) override;

    // The command that starts `executable` after the relaunch delay; the path
    // is an argument, never part of the script text.
    static std::pair<QString, QStringList> relaunchCommand(const QString& executable, int delaySeconds);

private:

    Options options_;
};

}  // namespace AutoUpdateKit
