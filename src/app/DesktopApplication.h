#pragma once

#include "platform/SharedApplication.h"

#include <QPointer>

class QMessageBox;
class QWidget;

namespace ondral {

// The running application on the desktop. The prohibited policy keeps the
// application's windows out of the taskbar (the floating panels stay out of
// it anyway); the about panel is a small non-modal box with the name,
// version and build from the bundle information.
class DesktopApplication final : public platform::SharedApplication {
    Q_OBJECT
public:
    explicit DesktopApplication(QObject* parent = nullptr);

    platform::ActivationPolicy activationPolicy() const override { return policy_; }
    void setActivationPolicy(platform::ActivationPolicy policy) override;
    void activate() override;
    void orderFrontAboutPanel() override;
    void terminate() override;

    // "Version <short version> (<build>)" from the bundle information, under
    // the name in the about panel.
    static QString versionText();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A window the policy is about: a top-level window of the application's
    // own, not a floating panel, menu or tooltip.
    static bool isApplicationWindow(const QWidget& widget);
    void apply(QWidget& window) const;

    platform::ActivationPolicy policy_ = platform::ActivationPolicy::Regular;
    QPointer<QMessageBox> about_;
};

}  // namespace ondral
