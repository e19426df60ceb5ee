/*
 * Manages one XDG autostart desktop entry for the application. registerItem writes the entry file
 * atomically into the autostart directory, unregisterItem deletes it, and status reads it back to
 * decide whether it is enabled. The directory, id and executable path are fixed at construction
 * and determine both the entry path and the Exec line. standard() builds one shared instance from
 * the user's config location, the bundle identifier and the running executable's path.
 */
#include "platform/linux/XdgAutostartLoginItems.h"

#include "platform/Bundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace ondral::platform {

namespace {

// Quotes one argument of an Exec line: inside double quotes, the characters
// `"`, `` ` ``, `$` and `\` take a backslash. The line is then a desktop-entry
// string, in which a backslash is itself escaped.
QString execArgument(const QString& argument)
{
    // Each special character first gets its own backslash, and then the whole quoted text is
    // escaped again for the desktop-entry string layer. Example: `a$b` becomes `"a\$b"` here and
    // `"a\\$b"` after the doubling below.
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    // Backslashes must be doubled before the newline and carriage-return escapes are added.
    // Otherwise the backslashes those escapes insert would be doubled too.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    quoted.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    // A literal percent sign is written twice in Exec (field codes start with %).
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return quoted;
}

// Trims and ignores case, so ` FALSE` matches. Any other value, including an empty one, is not
// false.
bool isFalse(const QString& value)
{
    return value.trimmed().compare(QLatin1String("false"), Qt::CaseInsensitive) == 0;
}

bool isTrue(const QString& value)
{
    return value.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

}  // namespace

XdgAutostartLoginItems::XdgAutostartLoginItems(QString autostartDirectory, QString applicationId, QString executablePath)
    : directory_(std::move(autostartDirectory)), applicationId_(std::move(applicationId)),
      executablePath_(std::move(executablePath))
{
}

XdgAutostartLoginItems& XdgAutostartLoginItems::standard()
{
    // Built on the first call and shared afterwards. When the bundle has no identifier, a fixed id
    // is used, so the entry file name is still defined.
    static XdgAutostartLoginItems items(
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart"),
        Bundle::main().identifier().value_or(QStringLiteral("com.tessaro.Ondral")),
        QCoreApplication::applicationFilePath());
    return items;
}

QString XdgAutostartLoginItems::entryPath() const
{
    return directory_ + QLatin1Char('/') + applicationId_ + QStringLiteral(".desktop");
}

LoginItems::Status XdgAutostartLoginItems::status() const
{
    QFile file(entryPath());
    // A missing or unreadable entry counts as not registered.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return Status::NotRegistered;
    bool inDesktopEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // A group header switches key checking on or off. Only keys inside [Desktop Entry] count,
        // so the same keys in any other group are ignored.
        if (line.startsWith(QLatin1Char('['))) {
            inDesktopEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inDesktopEntry)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        // The value is not trimmed here; isTrue and isFalse trim it. Example: `Hidden = TRUE`
        // gives the key Hidden and the value ` TRUE`, which isTrue accepts.
        const QString value = line.mid(eq + 1);
        if ((key == QLatin1String("Hidden") && isTrue(value))
            || (key == QLatin1String("X-GNOME-Autostart-enabled") && isFalse(value)))
            return Status::NotRegistered;
    }
    // Also reached for an empty file or for one with no [Desktop Entry] group.
    return Status::Enabled;
}

QByteArray XdgAutostartLoginItems::desktopEntry(const QString& executablePath)
{
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Ondral\n"
                                        "Comment=Dictation in any application\n"
                                        "Exec=%1\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(execArgument(executablePath));
    return text.toUtf8();
}

void XdgAutostartLoginItems::registerItem()
{
    // mkpath also creates missing parent folders, and it succeeds when the directory already
    // exists.
    if (!QDir().mkpath(directory_))
        throw Error(QStringLiteral("Cannot create the folder %1").arg(directory_).toStdString());
    // QSaveFile writes to a temporary file and replaces the entry only on commit, so a failed
    // write leaves any previous entry in place.
    QSaveFile file(entryPath());
    if (!file.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("Cannot write %1: %2").arg(entryPath(), file.errorString()).toStdString());
    file.write(desktopEntry(executablePath_));
    if (!file.commit())
        throw Error(QStringLiteral("Cannot write %1: %2").arg(entryPath(), file.errorString()).toStdString());
}

void XdgAutostartLoginItems::unregisterItem()
{
    QFile file(entryPath());
    // Removing an entry that is absent is not an error, so unregistering twice does not throw.
    if (file.exists() && !file.remove())
        throw Error(QStringLiteral("Cannot remove %1: %2").arg(entryPath(), file.errorString()).toStdString());
}

}  // namespace ondral::platform
