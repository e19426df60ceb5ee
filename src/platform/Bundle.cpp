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

}  // namespace

// Generated at configure time (BundleInfo.cpp in the build tree).
extern const char* const kBundleInfoJson;

Bundle::Bundle(QVariantMap info) : info_(std::move(info)) {}

const Bundle& Bundle::main()
{
    static const Bundle bundle = [] {
        if (const std::optional<QString> folder = mainFolder())
            return fromFolder(*folder);
        return Bundle(parseBundleInfo(QByteArray(kBundleInfoJson)));
    }();
    return bundle;
}

std::optional<QString> Bundle::applicationFolder(const QString& executablePath)
{
    const QString executable = QFileInfo(executablePath).canonicalFilePath();
    if (executable.isEmpty())
        return std::nullopt;
    QDir folder = QFileInfo(executable).dir();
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
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcBundle) << "Cannot read" << file.fileName() << ":" << file.errorString();
        return Bundle({});
    }
    QVariantMap info = parseBundleInfo(file.readAll());
    if (info.isEmpty())
        qCWarning(lcBundle) << file.fileName() << "holds no JSON object";
    return Bundle(std::move(info));
}

QVariant Bundle::infoValue(const QString& key) const
{
    return info_.value(key);
}

QString Bundle::infoText(const QString& key) const
{
    const QVariant value = info_.value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QStringLiteral("Unknown");
}

std::optional<QString> Bundle::identifier() const
{
    const QVariant value = info_.value(QStringLiteral("CFBundleIdentifier"));
    if (value.typeId() != QMetaType::QString || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

std::optional<QString> Bundle::buildSetting(const QString& key) const
{
    const QVariant value = info_.value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = value.toString();
    if (text.isEmpty() || text == QStringLiteral("$(%1)").arg(key))
        return std::nullopt;
    return text;
}

QVariantMap parseBundleInfo(const QByteArray& json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    return document.isObject() ? document.object().toVariantMap() : QVariantMap{};
}

}  // namespace ondral::platform
