#pragma once

#include "platform/InstalledApplications.h"

#include <QStringList>

namespace ondral::platform {

// The installed applications as their desktop entries describe them
// ("applications" under $XDG_DATA_HOME and each of $XDG_DATA_DIRS, the first
// entry of a desktop-file id winning). An application's identifier is its
// entry's StartupWMClass, else its desktop-file id without ".desktop"; its
// name is the entry's Name in the user's language; its icon the entry's
// Icon, a file or a name in the icon theme. Entries that are hidden, are no
// application or say they are not to be displayed are left out. The folders
// are read once, on first use.
class DesktopEntryApplications final : public InstalledApplications {
public:
    // `dataDirectories`: the folders holding "applications", most important
    // first; `locale` as in LC_MESSAGES ("de_DE", "sr@latin").
    DesktopEntryApplications(QStringList dataDirectories, QString locale);
    // The user's folders and language.
    DesktopEntryApplications();

    QList<InstalledApplication> applications() const override;

    // The XDG data folders of the session: $XDG_DATA_HOME, then $XDG_DATA_DIRS.
    static QStringList standardDataDirectories();

private:
    void load() const;

    QStringList dataDirectories_;
    QString locale_;
    mutable bool loaded_ = false;
    mutable QList<InstalledApplication> applications_;
};

}  // namespace ondral::platform
