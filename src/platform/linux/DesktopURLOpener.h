#pragma once

#include "platform/URLOpener.h"

#include <QString>

#include <chrono>

namespace ondral::platform {

// The desktop's opener, xdg-open, run without a shell; its exit status tells
// whether an application took the URL (it fails when nothing handles the
// scheme). An opener still running after `patience` is waiting on the
// application it started, which has taken the URL.
class DesktopURLOpener final : public URLOpener {
public:
    static constexpr std::chrono::milliseconds kPatience{3000};

    explicit DesktopURLOpener(QString program = QStringLiteral("xdg-open"), std::chrono::milliseconds patience = kPatience);
    using URLOpener::open;
    void open(const QUrl& url, Outcome done) override;

private:
    const QString program_;
    const std::chrono::milliseconds patience_;
};

}  // namespace ondral::platform
