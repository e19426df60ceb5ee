#pragma once

#include "platform/LoginItems.h"

namespace ondral::platform {

// The XDG autostart entry `<autostart directory>/<application id>.desktop`.
// Enabled means the entry exists and is neither hidden nor disabled.
class XdgAutostartLoginItems final : public LoginItems {
public:
    XdgAutostartLoginItems(QString autostartDirectory, QString applicationId, QString executablePath);

    // `$XDG_CONFIG_HOME/autostart` for the running executable.
    static XdgAutostartLoginItems& standard();

    Status status() const override;
    void registerItem() override;
    void unregisterItem() override;

    QString entryPath() const;
    // The desktop entry text that launches `executablePath`.
    static QByteArray desktopEntry(const QString& executablePath);

private:
    QString directory_;
    QString applicationId_;
    QString executablePath_;
};

}  // namespace ondral::platform
