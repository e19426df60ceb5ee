/*
 * Locates an installed application folder, reads its Info.json into a map, and derives the
 * executable path under bin from it. running() goes from the running executable up to the parent
 * of its directory and hands that folder to at(), which resolves links and parses the file.
 * executablePath() reads the CFBundleExecutable entry from that map. isValidApplicationFolder
 * chains at() and executablePath() with file checks on both the folder and the executable.
 */
#include "AutoUpdateKit/ApplicationFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace AutoUpdateKit {

namespace {

const QString kInfoFile = QStringLiteral("Info.json");

}  // namespace

std::optional<ApplicationFolder> ApplicationFolder::running()
{
    // canonicalFilePath is empty when the file cannot be found; otherwise links are resolved. For
    // example, an executable at <folder>/bin/app gives the directory <folder>/bin, and cdUp then
    // gives <folder>.
    const QString executable = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    if (executable.isEmpty())
        return std::nullopt;
    QDir folder = QFileInfo(executable).dir();
    // cdUp fails when there is no parent to move to. The Info.json test keeps a build tree from
    // being taken for an installed folder.
    if (!folder.cdUp() || !QFileInfo::exists(folder.filePath(kInfoFile)))
        return std::nullopt;
    return at(folder.absolutePath());
}

std::optional<ApplicationFolder> ApplicationFolder::at(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return std::nullopt;
    QFile file(QDir(canonical).filePath(kInfoFile));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    // Unparsable text gives a null document, which is refused here just as a top-level array is.
    if (!document.isObject())
        return std::nullopt;
    return ApplicationFolder{canonical, document.object().toVariantMap()};
}

std::optional<QString> ApplicationFolder::executablePath() const
{
    const QVariant name = info.value(QStringLiteral("CFBundleExecutable"));
    if (name.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = name.toString();
    // Refuses any name that could leave bin or end the path early, such as "..", "a/b" or one with
    // an embedded NUL. A name like "App" yields <folder>/bin/App.
    if (text.isEmpty() || text == u"." || text == u".." || text.contains(u'/') || text.contains(QChar(0)))
        return std::nullopt;
    return QDir(path).filePath(QStringLiteral("bin/") + text);
}

bool isValidApplicationFolder(const QString& path)
{
    const QFileInfo folder(path);
    // The folder itself must not be a link, even though at() would resolve one.
    if (folder.isSymLink() || !folder.isDir())
        return false;
    const auto application = ApplicationFolder::at(path);
    if (!application)
        return false;
    const auto executable = application->executablePath();
    if (!executable)
        return false;
    const QFileInfo file(*executable);
    // The executable must be a regular file with execute permission and must not be a link.
    return !file.isSymLink() && file.isFile() && file.isExecutable();
}

}  // namespace AutoUpdateKit
