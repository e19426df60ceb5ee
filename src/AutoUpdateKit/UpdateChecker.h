#pragma once

#include "AutoUpdateKit/Release.h"
#include "AutoUpdateKit/UpdateConfiguration.h"
#include "AutoUpdateKit/UpdateManifest.h"

#include <QFuture>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace AutoUpdateKit {

class UpdateCheckerProtocol {
public:
    virtual ~UpdateCheckerProtocol() = default;
    // The manifest when it offers an update, nothing when it does not; fails
    // with an UpdateError. Cancelling the future stops the request.
    virtual QFuture<std::optional<UpdateManifest>> checkForUpdates() = 0;
};

// The running system's version: dotted numbers and a text for people.
struct SystemVersion {
    qint64 major = 0;
    qint64 minor = 0;
    qint64 patch = 0;
    QString description;
    // False where the distribution reports no version number (a rolling
    // release): there is then nothing to compare a minimum version with.
    bool known = true;

    // The distribution's version (for example 12 on Debian 12) and its pretty name.
    static SystemVersion current();
    // The numbers of a version text such as "22.04"; unknown when it holds none ("unknown", "rolling").
    static SystemVersion fromText(const QString& version, const QString& description);
};

struct UpdateCheckerOptions {
    std::chrono::milliseconds requestTimeout{30'000};
    // Lets a test server on a loopback host speak plain http.
    bool allowPlainHttpToLoopback = false;
    std::function<SystemVersion()> systemVersion = &SystemVersion::current;
};

// Fetches the update manifest and decides whether it offers an update for
// this system, channel and installed release. Keeps nothing between checks.
// Confined to the thread that made it (the main thread).
class UpdateChecker : public UpdateCheckerProtocol {
public:
    using Options = UpdateCheckerOptions;

    // Without a release, the installed one (Release::current) is read once,
    // here; when there is none, every check fails with applicationNotFound.
    // Without a network manager the checker makes its own.
    UpdateChecker(UpdateConfiguration configuration, QNetworkAccessManager* network = nullptr,
                  std::optional<Release> currentRelease = std::nullopt, Options options = {});
    ~UpdateChecker() override;

    QFuture<std::optional<UpdateManifest>> checkForUpdates() override;
    // The manifest, decoded and found fit for this system and channel.
    QFuture<UpdateManifest> fetchManifest();

    bool isUpdateAvailable(const Release& current, const UpdateManifest& manifest) const;
    bool isSystemVersionSupported(const QString& minimumSystemVersion) const;

    const UpdateConfiguration& configuration() const { return rules_->configuration; }
    const std::optional<Release>& currentRelease() const { return rules_->currentRelease; }

private:
    // What a check decides by; shared with the replies in flight, which may outlive the checker.
    struct Rules {
        UpdateConfiguration configuration;
        std::optional<Release> currentRelease;
        Options options;

        bool isUpdateAvailable(const Release& current, const UpdateManifest& manifest) const;
        bool isSystemVersionSupported(const QString& minimumSystemVersion) const;
        // The reply's manifest after the status, decoding, system and channel tests.
        UpdateManifest manifestFrom(QNetworkReply& reply) const;
    };

    template <typename T>
    QFuture<T> fetch(std::function<T(const Rules&, UpdateManifest)> conclude);

    std::shared_ptr<const Rules> rules_;
    std::unique_ptr<QNetworkAccessManager> ownNetwork_;
    QNetworkAccessManager* network_;
};

}  // namespace AutoUpdateKit
