/*
 * Lists installed applications from desktop entry files. load() walks each data directory's
 * applications folder in the given order and reads the [Desktop Entry] group of each file. It
 * skips entries that are hidden or not of type Application, and picks a localised name. The first
 * file with a given desktop-file id wins, so earlier directories take precedence. The list is
 * built on the first applications() call, then sorted by name case-insensitively with the system
 * locale's collation.
 */
#include "platform/linux/DesktopEntryApplications.h"

#include <QCollator>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>

namespace ondral::platform {

namespace {

// A value with its escapes (\s \n \t \r \\) resolved.
QString unescaped(const QString& raw)
{
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        // A backslash at the very end is kept as it stands.
        if (c != QLatin1Char('\\') || i + 1 == raw.size()) {
            out += c;
            continue;
        }
        switch (raw.at(++i).unicode()) {
        case 's': out += QLatin1Char(' '); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'r': out += QLatin1Char('\r'); break;
        // Any other escaped character is kept without its backslash, so "\;" gives ";".
        default: out += raw.at(i); break;
        }
    }
    return out;
}

// The keys of the [Desktop Entry] group, localised keys under "Key[locale]".
QHash<QString, QString> desktopEntryGroup(const QString& path)
{
    QHash<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return keys;
    bool inGroup = false;
    // A CRLF line keeps its '\r' after the split; trimmed() removes it.
    for (const QByteArray& rawLine : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Reading stops at the first group header after [Desktop Entry]; headers seen before
            // it only keep inGroup false.
            if (inGroup)
                break;
            inGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // equals > 0 skips lines without '=' and lines with an empty key.
        if (inGroup && equals > 0) {
            const QString key = line.left(equals).trimmed();
            // The first value of a repeated key wins.
            if (!keys.contains(key))
                keys.insert(key, unescaped(line.mid(equals + 1).trimmed()));
        }
    }
    return keys;
}

// The locale forms to try, most specific first: lang_COUNTRY@MODIFIER,
// lang_COUNTRY, lang@MODIFIER, lang (an encoding is ignored).
QStringList localeCandidates(const QString& locale)
{
    QString name = locale;
    QString modifier;
    // Example: "sr_RS.UTF-8@latin" gives modifier "@latin" and name "sr_RS" once the encoding is
    // cut, so the candidates are sr_RS@latin, sr_RS, sr@latin, sr.
    if (const qsizetype at = name.indexOf(QLatin1Char('@')); at >= 0) {
        modifier = name.mid(at);
        name.truncate(at);
    }
    if (const qsizetype dot = name.indexOf(QLatin1Char('.')); dot >= 0)
        name.truncate(dot);
    const QString language = name.section(QLatin1Char('_'), 0, 0);
    QStringList candidates;
    const auto add = [&](const QString& candidate) {
        // Duplicates are skipped, so "C" yields the single candidate "C".
        if (!candidate.isEmpty() && !candidates.contains(candidate))
            candidates << candidate;
    };
    if (!modifier.isEmpty())
        add(name + modifier);
    add(name);
    if (!modifier.isEmpty())
        add(language + modifier);
    add(language);
    return candidates;
}

bool isTrue(const QString& value)
{
    // Only the exact lowercase "true" counts.
    return value == QLatin1String("true");
}

QIcon iconFor(const QString& icon)
{
    if (icon.isEmpty())
        return {};
    // An absolute path to a missing file gives a null icon; other names are looked up in the icon
    // theme.
    if (QDir::isAbsolutePath(icon))
        return QFileInfo::exists(icon) ? QIcon(icon) : QIcon();
    return QIcon::fromTheme(icon);
}

}  // namespace

DesktopEntryApplications::DesktopEntryApplications(QStringList dataDirectories, QString locale)
    : dataDirectories_(std::move(dataDirectories)), locale_(std::move(locale))
{
}

DesktopEntryApplications::DesktopEntryApplications()
    : DesktopEntryApplications(standardDataDirectories(), QLocale::system().name())
{
}

QStringList DesktopEntryApplications::standardDataDirectories()
{
    return QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
}

void DesktopEntryApplications::load() const
{
    // Set before loading, so later calls reuse the first result even if a directory appears
    // afterwards.
    loaded_ = true;
    const QStringList locales = localeCandidates(locale_);
    QSet<QString> seenIds;
    for (const QString& dataDirectory : dataDirectories_) {
        const QDir root(dataDirectory + QStringLiteral("/applications"));
        if (!root.exists())
            continue;
        QStringList paths;
        QDirIterator it(root.path(), {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            paths << it.next();
        // Sorting fixes which file wins when two map to one id: "a-b.desktop" sorts before
        // "a/b.desktop" because '-' precedes '/', so both give "a-b.desktop" and the first is
        // kept.
        paths.sort();
        for (const QString& path : paths) {
            // The desktop-file id: the path below "applications", '/' made '-'.
            QString id = root.relativeFilePath(path);
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            if (seenIds.contains(id))
                continue;
            seenIds.insert(id);

            const QHash<QString, QString> keys = desktopEntryGroup(path);
            if (keys.value(QStringLiteral("Type")) != QLatin1String("Application")
                || isTrue(keys.value(QStringLiteral("Hidden"))) || isTrue(keys.value(QStringLiteral("NoDisplay"))))
                continue;
            QString name = keys.value(QStringLiteral("Name"));
            // Locale forms are tried most specific first; with no localised match the plain Name
            // stays.
            for (const QString& locale : locales) {
                if (const auto localized = keys.find(QStringLiteral("Name[%1]").arg(locale)); localized != keys.end()) {
                    name = *localized;
                    break;
                }
            }
            const QString windowClass = keys.value(QStringLiteral("StartupWMClass"));
            // The identifier is StartupWMClass when present, otherwise the id without ".desktop",
            // such as "kde-foo"; an empty name falls back to the identifier.
            const QString identifier = windowClass.isEmpty() ? id.chopped(int(qstrlen(".desktop"))) : windowClass;
            applications_.append(InstalledApplication{identifier, name.isEmpty() ? identifier : name,
                                                      iconFor(keys.value(QStringLiteral("Icon")))});
        }
    }
    // stable_sort keeps discovery order among names the collator finds equal.
    QCollator collator(QLocale::system());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(applications_.begin(), applications_.end(),
                     [&](const InstalledApplication& a, const InstalledApplication& b) {
                         return collator.compare(a.name, b.name) < 0;
                     });
}

QList<InstalledApplication> DesktopEntryApplications::applications() const
{
    // Later calls return the cached list; files added after the first call are not seen.
    if (!loaded_)
        load();
    return applications_;
}

}  // namespace ondral::platform
