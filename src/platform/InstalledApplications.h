#pragma once

#include <QIcon>
#include <QList>
#include <QString>

#include <optional>

namespace ondral::platform {

// One application the desktop offers to start.
struct InstalledApplication {
    // What the application's windows are known by: the X11 window class
    // (the identifier per-application settings are kept under).
    QString identifier;
    // Its name in the user's language.
    QString name;
    // Its icon; null when it names none that can be found.
    QIcon icon;
};

// The applications installed for the user.
class InstalledApplications {
public:
    virtual ~InstalledApplications() = default;

    // Every application, by name.
    virtual QList<InstalledApplication> applications() const = 0;
    // The application with `identifier`: the same text, else the same text
    // ignoring case (window classes are often capitalised, file names not).
    std::optional<InstalledApplication> application(const QString& identifier) const;
};

}  // namespace ondral::platform
