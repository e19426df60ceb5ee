/*
 * Loads the application's information dictionary and answers lookups on it. The dictionary comes
 * from "Info.json" in the application folder when the executable runs from one, and otherwise from
 * the JSON compiled into the build. main() works this out once, through mainFolder,
 * applicationFolder and fromFolder, and parseBundleInfo turns JSON text into a dictionary or a
 * problem text. The getters check an entry's type and content before handing it out. Problems are
 * logged under the bundle category and kept in the Bundle, never thrown.
 */
#include "platform/Bundle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

namespace ondral::platform {

namespace {

Q_LOGGING_CATEGORY(lcBundle, "app.ondral.platform.bundle")

// Long enough for any real identifier; short enough that the file names made
// of it ("<identifier>.desktop") stay within a file system's limit.
constexpr qsizetype kMaxIdentifierLength = 200;

// Serves as the source of the embedded information, both in log lines and in the Bundle built from
// it.
const QString kBuiltInSource = QStringLiteral("the information built into Ondral");

}  // namespace

// Generated at configure time (BundleInfo.cpp in the build tree).
extern const char* const kBundleInfoJson;

Bundle::Bundle(QVariantMap info, QString source, std::optional<QString> problem)
    : info_(std::move(info)), source_(std::move(source)), problem_(std::move(problem))
{
}

const Bundle& Bundle::main()
{
    // The lambda runs once, on the first call, and later calls get the same object, so a file
    // changed on disk afterwards is not read again.
    static const Bundle bundle = [] {
        // A folder with an information file is always used, even when that file fails to parse
        // (the bundle is then empty and carries the problem); the embedded JSON is used only when
        // no such folder is found.
        if (const std::optional<QString> folder = mainFolder())
            return fromFolder(*folder);
        // An installed executable lives in "<folder>/bin"; its information
        // file missing there is worth a line, a build tree's is not.
        const QFileInfo executable(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")));
        if (executable.dir().dirName() == QStringLiteral("bin")) {
            qCWarning(lcBundle).noquote() << QDir::cleanPath(executable.absolutePath() + QStringLiteral("/../") + kInfoFileName)
                                          << "is missing; using" << kBuiltInSource;
        }
        // Any problem in the embedded JSON is dropped here; only its dictionary is kept.
        return Bundle(parseBundleInfo(QByteArray(kBundleInfoJson)).info, kBuiltInSource);
    }();
    return bundle;
}

std::optional<QString> Bundle::applicationFolder(const QString& executablePath)
{
    // canonicalFilePath resolves symbolic links and gives an empty string for a path that does not
    // exist, which ends the search.
    const QString executable = QFileInfo(executablePath).canonicalFilePath();
    if (executable.isEmpty())
        return std::nullopt;
    QDir folder = QFileInfo(executable).dir();
    // cdUp fails at the root. For example, "/opt/Ondral/bin/ondral" gives "/opt/Ondral" when
    // "/opt/Ondral/Info.json" is a file; the directory's name is not checked.
    if (!folder.cdUp() || !QFileInfo(folder.filePath(kInfoFileName)).isFile())
        return std::nullopt;
    return folder.absolutePath();
}

std::optional<QString> Bundle::mainFolder()
{
    // The kernel's link names the running executable, resolved, even before
    // (or without) a Qt application object.
    return applicationFolder(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")));
}

Bundle Bundle::fromFolder(const QString& folder)
{
    QFile file(QDir(folder).filePath(kInfoFileName));
    const QString path = QDir::cleanPath(file.fileName());
    // An unreadable file gives an empty dictionary, with the cleaned path as source and the reason
    // as problem.
    if (!file.open(QIODevice::ReadOnly)) {
        const QString problem = QStringLiteral("cannot be read (%1)").arg(file.errorString());
        qCWarning(lcBundle).noquote() << path << problem;
        return Bundle({}, path, problem);
    }
    ParsedBundleInfo parsed = parseBundleInfo(file.readAll());
    if (parsed.problem)
        qCWarning(lcBundle).noquote() << path << *parsed.problem;
    return Bundle(std::move(parsed.info), path, std::move(parsed.problem));
}

QVariant Bundle::infoValue(const QString& key) const
{
    return info_.value(key);
}

QString Bundle::infoText(const QString& key) const
{
    const QVariant value = info_.value(key);
    // A value of any other type, a number say, reads "Unknown" rather than being converted.
    return value.typeId() == QMetaType::QString ? value.toString() : QStringLiteral("Unknown");
}

std::optional<QString> Bundle::identifier() const
{
    const QVariant value = info_.value(QStringLiteral("CFBundleIdentifier"));
    // A missing, non-text or empty entry quietly gives nothing; only a text that fails the check
    // is logged, cut to its first 80 characters.
    if (value.typeId() != QMetaType::QString || value.toString().isEmpty())
        return std::nullopt;
    if (!isReverseDNSIdentifier(value.toString())) {
        qCWarning(lcBundle) << "CFBundleIdentifier in" << source_
                            << "is not a reverse-DNS identifier; it is not used:" << value.toString().left(80);
        return std::nullopt;
    }
    return value.toString();
}

std::optional<QString> Bundle::buildSetting(const QString& key) const
{
    // buildSetting takes its answer from buildSettingProblem, so the two always agree.
    if (buildSettingProblem(key))
        return std::nullopt;
    return info_.value(key).toString();
}

std::optional<QString> Bundle::buildSettingProblem(const QString& key) const
{
    const QVariant value = info_.value(key);
    if (!value.isValid())
        return QStringLiteral("is missing");
    if (value.typeId() != QMetaType::QString)
        return QStringLiteral("is not a text");
    const QString text = value.toString();
    if (text.isEmpty())
        return QStringLiteral("is empty");
    // Only an exact match is refused: the key "SUPABASE_URL" holding "$(SUPABASE_URL)" gives this
    // problem, but "x$(SUPABASE_URL)" passes.
    if (text == QStringLiteral("$(%1)").arg(key))
        return QStringLiteral("was not filled in when Ondral was built");
    return std::nullopt;
}

ParsedBundleInfo parseBundleInfo(const QByteArray& json)
{
    // Input that is only whitespace counts as empty, not as invalid JSON.
    if (json.trimmed().isEmpty())
        return {{}, QStringLiteral("is empty")};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return {{}, QStringLiteral("is not valid JSON (%1 at offset %2)").arg(error.errorString()).arg(error.offset)};
    if (!document.isObject())
        return {{}, QStringLiteral("holds no JSON object")};
    // A top-level array or scalar was refused above, so toVariantMap always gets an object here.
    return {document.object().toVariantMap(), std::nullopt};
}

bool isReverseDNSIdentifier(const QString& text)
{
    // The length cap is checked before any character is looked at.
    if (text.isEmpty() || text.size() > kMaxIdentifierLength)
        return false;
    // labelStarted records whether the current label has a character yet. A dot with none rejects
    // ".a" and "a..b", and ending with it false rejects "a.". A single label such as "abc" passes,
    // since no dot is required.
    bool labelStarted = false;
    for (const QChar c : text) {
        if (c == u'.') {
            if (!labelStarted)
                return false;
            labelStarted = false;
        } else if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-') {
            labelStarted = true;
        } else {
            return false;
        }
    }
    return labelStarted;
}

}  // namespace ondral::platform
