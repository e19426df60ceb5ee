#include "dictation/PresetManager.h"

#include "core/AppNotifications.h"
#include "core/DecodingError.h"
#include "core/JsonDecoding.h"
#include "core/Logging.h"
#include "core/OrderedJson.h"
#include "core/ReferenceDate.h"
#include "core/UnreadableData.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/linux/JsonFileUserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace ondral {

namespace {

template <typename T>
struct Decoded {
    T value{};
    bool complete = true;  // false when anything stored was skipped
};

// Every element that can be read; the rest is skipped.
Decoded<CustomPresets> decodeCustomPresets(const QByteArray& data)
{
    const QJsonDocument document = QJsonDocument::fromJson(data);
    if (!document.isArray())
        return {{}, false};
    Decoded<CustomPresets> result;
    for (const QJsonValue& element : document.array()) {
        try {
            result.value.append(CustomPreset::fromJson(json::asObject(element, QStringLiteral("preset"))));
        } catch (const DecodingError&) {
            result.complete = false;
        }
    }
    return result;
}

Decoded<DismissedSuggestions> decodeDismissedSuggestions(const QByteArray& data)
{
    const QJsonDocument document = QJsonDocument::fromJson(data);
    if (!document.isObject())
        return {{}, false};
    Decoded<DismissedSuggestions> result;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.value().isDouble())
            result.value.insert(it.key(), dateFromReferenceSeconds(it.value().toDouble()));
        else
            result.complete = false;
    }
    return result;
}

// What is stored under `key` as far as it can be read; nothing when the key
// holds nothing (or empty data). A value that is not data reads as nothing readable.
template <typename T>
std::optional<Decoded<T>> readStored(const platform::UserDefaults& defaults, const QString& key,
                                     Decoded<T> (*decode)(const QByteArray&))
{
    if (!defaults.storedObject(key).isValid())
        return std::nullopt;
    const auto data = defaults.dataValue(key);
    if (!data)
        return Decoded<T>{{}, false};
    if (data->isEmpty())
        return std::nullopt;
    return decode(*data);
}

QByteArray encodeCustomPresets(const CustomPresets& presets)
{
    QList<QByteArray> elements;
    for (const CustomPreset& preset : presets)
        elements.append(preset.toJson());
    return json::arrayOfJson(elements);
}

QByteArray encodeDismissedSuggestions(const DismissedSuggestions& suggestions)
{
    json::OrderedObject object;
    for (auto it = suggestions.cbegin(); it != suggestions.cend(); ++it)
        object.add(it.key(), secondsSinceReferenceDate(it.value()));
    return object.toJson();
}

template <typename T>
bool assign(T& field, const T& value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

qsizetype indexOfPreset(const CustomPresets& presets, const QUuid& id)
{
    const auto it = std::find_if(presets.cbegin(), presets.cend(), [&](const CustomPreset& p) { return p.id == id; });
    return it == presets.cend() ? -1 : it - presets.cbegin();
}

}  // namespace

PresetManager& PresetManager::shared()
{
    static PresetManager* manager = new PresetManager(platform::JsonFileUserDefaults::standard(),
                                                      platform::NotificationCenter::defaultCenter(),
                                                      platform::Clock::system());
    return *manager;
}

PresetManager::PresetManager(platform::UserDefaults& defaults, platform::NotificationCenter& notifications,
                             const platform::Clock& clock, QObject* parent)
    : QObject(parent), defaults_(defaults), notifications_(notifications), clock_(clock)
{
    loadSettings();
}

#define ONDRAL_PRESET_SETTER(Type, name, setter)     \
    void PresetManager::setter(Type value)           \
    {                                                \
        if (assign(name##_, value))                  \
            emit name##Changed();                    \
    }
ONDRAL_PRESET_SETTER(TranscriptionPreset, selectedPreset, setSelectedPreset)
ONDRAL_PRESET_SETTER(const OptionalCustomPreset&, selectedCustomPreset, setSelectedCustomPreset)
ONDRAL_PRESET_SETTER(bool, cloudProcessingEnabled, setCloudProcessingEnabled)
ONDRAL_PRESET_SETTER(bool, hasShownPrivacyConsent, setHasShownPrivacyConsent)
ONDRAL_PRESET_SETTER(bool, grammarCorrectionEnabled, setGrammarCorrectionEnabled)
ONDRAL_PRESET_SETTER(bool, contextSuggestionsEnabled, setContextSuggestionsEnabled)
ONDRAL_PRESET_SETTER(const CustomPresets&, customPresets, setCustomPresets)
ONDRAL_PRESET_SETTER(const DismissedSuggestions&, dismissedSuggestions, setDismissedSuggestions)
#undef ONDRAL_PRESET_SETTER

TranscriptionPreset PresetManager::builtInPresetToApply() const
{
    return selectedCustomPreset_ ? TranscriptionPreset::Raw : selectedPreset_;
}

void PresetManager::loadSettings()
{
    if (const auto raw = defaults_.stringValue(QString::fromLatin1(selectedPresetKey))) {
        if (const auto preset = transcriptionPresetFromRawValue(*raw))
            setSelectedPreset(*preset);
    }

    const auto loadBool = [this](const char* key, void (PresetManager::*setter)(bool)) {
        const QString k = QString::fromLatin1(key);
        if (defaults_.object(k).isValid())
            (this->*setter)(defaults_.boolValue(k));
    };
    loadBool(cloudProcessingKey, &PresetManager::setCloudProcessingEnabled);
    loadBool(privacyConsentKey, &PresetManager::setHasShownPrivacyConsent);
    loadBool(grammarCorrectionKey, &PresetManager::setGrammarCorrectionEnabled);
    loadBool(contextSuggestionsKey, &PresetManager::setContextSuggestionsEnabled);

    const auto loadStored = [this](const char* key, auto decode, auto setter) {
        const QString k = QString::fromLatin1(key);
        if (const auto decoded = readStored(defaults_, k, decode)) {
            if (decoded->complete || !decoded->value.isEmpty())
                (this->*setter)(decoded->value);
            if (!decoded->complete)
                rememberUnread(k);
        }
    };
    loadStored(customPresetsKey, decodeCustomPresets, &PresetManager::setCustomPresets);
    loadStored(dismissedSuggestionsKey, decodeDismissedSuggestions, &PresetManager::setDismissedSuggestions);
}

void PresetManager::rememberUnread(const QString& key)
{
    // Kept aside before the first save overwrites it, so a bad record never costs the others.
    unread_.insert(key, defaults_.storedObject(key));
    AppLogger::log(LogLevel::Warning, LogCategory::Settings,
                   QStringLiteral("Some entries under \"%1\" could not be read").arg(key));
}

void PresetManager::storeOverwriting(const QString& key, const QVariant& value)
{
    const auto it = unread_.constFind(key);
    if (it != unread_.cend()) {
        keepUnreadableValue(defaults_, key, it.value());
        unread_.erase(it);
    }
    defaults_.setObject(key, value);
}

void PresetManager::saveSettings()
{
    defaults_.setObject(QString::fromLatin1(selectedPresetKey), rawValue(selectedPreset_));
    defaults_.setObject(QString::fromLatin1(cloudProcessingKey), cloudProcessingEnabled_);
    defaults_.setObject(QString::fromLatin1(privacyConsentKey), hasShownPrivacyConsent_);
    storeOverwriting(QString::fromLatin1(customPresetsKey), encodeCustomPresets(customPresets_));
    storeOverwriting(QString::fromLatin1(dismissedSuggestionsKey), encodeDismissedSuggestions(dismissedSuggestions_));
}

void PresetManager::selectPreset(TranscriptionPreset preset)
{
    setSelectedPreset(preset);
    setSelectedCustomPreset(std::nullopt);
    saveSettings();
}

void PresetManager::selectCustomPreset(const CustomPreset& preset)
{
    setSelectedCustomPreset(preset);
    const qsizetype index = indexOfPreset(customPresets_, preset.id);
    if (index >= 0) {
        CustomPreset stamped = preset;
        stamped.lastUsedAt = clock_.now();
        customPresets_[index] = stamped;
        emit customPresetsChanged();
    }
    saveSettings();
}

void PresetManager::addCustomPreset(const CustomPreset& preset)
{
    if (customPresets_.size() >= kMaxCustomPresets)
        return;
    customPresets_.append(preset);
    emit customPresetsChanged();
    saveSettings();
}

void PresetManager::updateCustomPreset(const CustomPreset& preset)
{
    const qsizetype index = indexOfPreset(customPresets_, preset.id);
    if (index < 0)
        return;
    customPresets_[index] = preset;
    emit customPresetsChanged();
    saveSettings();
}

void PresetManager::deleteCustomPreset(const QUuid& id)
{
    customPresets_.removeIf([&](const CustomPreset& p) { return p.id == id; });
    emit customPresetsChanged();
    if (selectedCustomPreset_ && selectedCustomPreset_->id == id)
        setSelectedCustomPreset(std::nullopt);
    saveSettings();
}

void PresetManager::cyclePreset()
{
    if (selectedCustomPreset_) {
        const qsizetype index = indexOfPreset(customPresets_, selectedCustomPreset_->id);
        if (index >= 0 && index + 1 < customPresets_.size()) {
            selectCustomPreset(customPresets_[index + 1]);
        } else if (index >= 0) {
            setSelectedCustomPreset(std::nullopt);
            selectPreset(TranscriptionPreset::Raw);
        }
    } else {
        const auto& all = allTranscriptionPresets();
        const auto next = std::find(all.cbegin(), all.cend(), selectedPreset_) + 1;
        if (next != all.cend())
            selectPreset(*next);
        else if (!customPresets_.isEmpty())
            selectCustomPreset(customPresets_.first());
        else
            selectPreset(TranscriptionPreset::Raw);
    }
    notifications_.post(QString::fromLatin1(notifications::presetChanged));
}

}  // namespace ondral
