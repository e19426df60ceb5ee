#include "platform/Bundle.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace ondral::platform {

// Generated at configure time (BundleInfo.cpp in the build tree).
extern const char* const kBundleInfoJson;

Bundle::Bundle(QVariantMap info) : info_(std::move(info)) {}

const Bundle& Bundle::main()
{
    static const Bundle bundle(parseBundleInfo(QByteArray(kBundleInfoJson)));
    return bundle;
}

QVariant Bundle::infoValue(const QString& key) const
{
    return info_.value(key);
}

std::optional<QString> Bundle::identifier() const
{
    const QVariant value = info_.value(QStringLiteral("CFBundleIdentifier"));
    if (value.typeId() != QMetaType::QString || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

QVariantMap parseBundleInfo(const QByteArray& json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    return document.isObject() ? document.object().toVariantMap() : QVariantMap{};
}

}  // namespace ondral::platform
