#pragma once

#include <QString>
#include <QUrl>

namespace ondral::platform {
class Bundle;
}

namespace ondral {

// Where this build looks for updates, written into the bundle information
// when the build is configured ("UPDATE_FEED_URL", "UPDATE_PUBLIC_KEY",
// "UPDATE_CHANGELOG_URL"). A build without a usable feed URL checks nothing.
struct UpdateFeed {
    static inline const QString kFeedURLKey = QStringLiteral("UPDATE_FEED_URL");
    static inline const QString kPublicKeyKey = QStringLiteral("UPDATE_PUBLIC_KEY");
    static inline const QString kChangelogURLKey = QStringLiteral("UPDATE_CHANGELOG_URL");

    QUrl feedURL;          // the update manifest; empty when not configured
    QString publicKey;     // PEM text of the packages' Ed25519 key; empty: signatures are not checked
    QString changelogURL;  // the release notes web page; empty when there is none

    bool isConfigured() const { return !feedURL.isEmpty(); }

    // The bundle's settings. A feed URL that is not https with a host, or a
    // changelog URL that is not http(s) with a host, is logged and left out.
    static UpdateFeed fromBundle(const platform::Bundle& bundle);
};

// The running application's version texts, "Unknown" where the bundle
// information lacks them or holds something other than a text.
struct ApplicationVersion {
    QString version;  // "CFBundleShortVersionString"
    QString build;    // "CFBundleVersion"

    static ApplicationVersion fromBundle(const platform::Bundle& bundle);
};

}  // namespace ondral
