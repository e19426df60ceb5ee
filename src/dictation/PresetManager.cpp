/*
 * Keeps the preset selection, a few flags, the custom presets and the dismissed suggestions in
 * memory, loaded from user defaults at construction. Macro-made setters emit a field's signal only
 * when its value differs. The operations at the end change fields, then call saveSettings. The two
 * lists are read through unread_, which keeps a value that decodes only in part aside until its
 * first overwrite.
 */
#include "dictation/PresetManager.h"

#include "core/AppNotifications.h"
#include "core/OrderedJson.h"
#include "core/ReferenceDate.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/linux/JsonFileUserDefaults.h"

#include <QJsonDocument>

#include <algorithm>

namespace ondral {

namespace {

PartialDecode<CustomPresets> decodeCustomPresets(const QByteArray& data)
{
    return decodeReadableElements<CustomPreset>(data, QStringLiteral("preset"));
}

// A document that is not a JSON object yields an empty, incomplete result. Otherwise each numeric
// value becomes a date from seconds since the reference date, and any other value is skipped and
// marks the result incomplete: {"a": 12.5, "b": "x"} gives only "a", with complete false.
PartialDecode<DismissedSuggestions> decodeDismissedSuggestions(const QByteArray& data)
{
    const QJsonDocument document = QJsonDocument::fromJson(data);
    if (!document.isObject())
        return {{}, false};
    PartialDecode<DismissedSuggestions> result;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.value().isDouble())
            result.value.insert(it.key(), dateFromReferenceSeconds(it.value().toDouble()));
        else
            result.complete = false;
    }
    return result;
}

// The inverse of the decoder: keys in the map's sorted order, each date as seconds since the
// reference date.
QByteArray encodeDismissedSuggestions(const DismissedSuggestions& suggestions)
{
    json::OrderedObject object;
    for (auto it = suggestions.cbegin(); it != suggestions.cend(); ++it)
        object.add(it.key(), secondsSinceReferenceDate(it.value()));
    return object.toJson();
}

// Returns whether the field changed, so the setters emit only then.
template <typename T>
bool assign(T& field, const T& value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

// The index of the first preset with `id`, or -1.
qsizetype indexOfPreset(const CustomPresets& presets, const QUuid& id)
{
    const auto it = std::find_if(presets.cbegin(), presets.cend(), [&](const CustomPreset& p) { return p.id == id; });
    return it == presets.cend() ? -1 : it - presets.cbegin();
}

}  // namespace

PresetManager& PresetManager::shared()
{
    // Made on the first call and never deleted, so it stays valid for the rest of the process.
    static PresetManager* manager = new PresetManager(platform::JsonFileUserDefaults::standard(),
                                                      platform::NotificationCenter::defaultCenter(),
                                                      platform::Clock::system());
    return *manager;
}

PresetManager::PresetManager(platform::UserDefaults& defaults, platform::NotificationCenter& notifications,
                             const platform::Clock& clock, QObject* parent)
    : QObject(parent), defaults_(defaults), notifications_(notifications), clock_(clock), unread_(defaults)
{
    // Every field holds its initial value by now, so loading emits a signal only for a stored
    // value that differs.
    loadSettings();
}

// Each setter emits its property's Changed signal only on a real change, and saves nothing.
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

std::optional<CustomPreset> PresetManager::customPreset(const QUuid& id) const
{
    const qsizetype index = indexOfPreset(customPresets_, id);
    return index < 0 ? std::nullopt : std::optional<CustomPreset>(customPresets_[index]);
}

TranscriptionPreset PresetManager::builtInPresetToApply() const
{
    return selectedCustomPreset_ ? TranscriptionPreset::Raw : selectedPreset_;
}

void PresetManager::loadSettings()
{
    // A raw value that matches no preset leaves the selection as it is.
    if (const auto raw = defaults_.stringValue(QString::fromLatin1(selectedPresetKey))) {
        if (const auto preset = transcriptionPresetFromRawValue(*raw))
            setSelectedPreset(*preset);
    }

    const auto loadBool = [this](const char* key, void (PresetManager::*setter)(bool)) {
        const QString k = QString::fromLatin1(key);
        // Only a key that is present is read, so a missing one keeps the current value instead of
        // becoming false.
        if (defaults_.object(k).isValid())
            (this->*setter)(defaults_.boolValue(k));
    };
    loadBool(cloudProcessingKey, &PresetManager::setCloudProcessingEnabled);
    loadBool(privacyConsentKey, &PresetManager::setHasShownPrivacyConsent);
    loadBool(grammarCorrectionKey, &PresetManager::setGrammarCorrectionEnabled);
    loadBool(contextSuggestionsKey, &PresetManager::setContextSuggestionsEnabled);

    // A stored value read only in part is kept aside before the first save
    // overwrites it, so a bad record never costs the others.
    const auto loadStored = [this](const char* key, auto decode, auto setter) {
        const QString k = QString::fromLatin1(key);
        const QString warning = QStringLiteral("Some entries under \"%1\" could not be read").arg(k);
        if (const auto decoded = unread_.read(k, decode, warning)) {
            // A partial decode is applied only if it read at least one entry. With three stored
            // presets, one of them unreadable, the other two are applied.
            if (decoded->complete || !decoded->value.isEmpty())
                (this->*setter)(decoded->value);
        }
    };
    loadStored(customPresetsKey, decodeCustomPresets, &PresetManager::setCustomPresets);
    loadStored(dismissedSuggestionsKey, decodeDismissedSuggestions, &PresetManager::setDismissedSuggestions);

    // The custom selection, while its preset is still in the list.
    if (const auto stored = defaults_.stringValue(QString::fromLatin1(selectedCustomPresetKey))) {
        // This runs after the custom presets are loaded, since the id is looked up in that list. A
        // string that does not parse gives a null id and is skipped, and the selection becomes the
        // list's copy.
        const QUuid id(*stored);
        if (const std::optional<CustomPreset> selected = id.isNull() ? std::nullopt : customPreset(id))
            setSelectedCustomPreset(selected);
    }
}

void PresetManager::restoreDefaults()
{
    // The custom presets are not reset here: loadSettings below reads them back from the store.
    setSelectedPreset(TranscriptionPreset::Raw);
    setSelectedCustomPreset(std::nullopt);
    setCloudProcessingEnabled(true);
    setHasShownPrivacyConsent(false);
    setGrammarCorrectionEnabled(false);
    setContextSuggestionsEnabled(true);
    setDismissedSuggestions({});
    loadSettings();
}

void PresetManager::saveSettings()
{
    defaults_.setObject(QString::fromLatin1(selectedPresetKey), rawValue(selectedPreset_));
    const QString customKey = QString::fromLatin1(selectedCustomPresetKey);
    // With no custom selection its key is removed, so the next load does not restore an old one.
    if (selectedCustomPreset_)
        defaults_.setObject(customKey, selectedCustomPreset_->id.toString(QUuid::WithoutBraces));
    else
        defaults_.removeObject(customKey);
    defaults_.setObject(QString::fromLatin1(cloudProcessingKey), cloudProcessingEnabled_);
    defaults_.setObject(QString::fromLatin1(privacyConsentKey), hasShownPrivacyConsent_);
    unread_.overwrite(QString::fromLatin1(customPresetsKey), encodeElements(customPresets_));
    unread_.overwrite(QString::fromLatin1(dismissedSuggestionsKey), encodeDismissedSuggestions(dismissedSuggestions_));
}

void PresetManager::selectPreset(TranscriptionPreset preset)
{
    // Clearing the custom selection makes builtInPresetToApply return this preset.
    setSelectedPreset(preset);
    setSelectedCustomPreset(std::nullopt);
    saveSettings();
}

void PresetManager::selectCustomPreset(const CustomPreset& preset)
{
    // The selection keeps the preset without the new lastUsedAt. A preset not in the list is still
    // selected but not stamped, and its id does not come back at the next load.
    setSelectedCustomPreset(preset);
    const qsizetype index = indexOfPreset(customPresets_, preset.id);
    if (index >= 0) {
        CustomPreset stamped = preset;
        stamped.lastUsedAt = clock_.now();
        // Written directly rather than through the setter, so the signal is emitted by hand.
        customPresets_[index] = stamped;
        emit customPresetsChanged();
    }
    saveSettings();
}

void PresetManager::addCustomPreset(const CustomPreset& preset)
{
    // At 20 presets the call is ignored and nothing is saved.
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
    if (selectedCustomPreset_ && selectedCustomPreset_->id == preset.id)
        setSelectedCustomPreset(preset);
    saveSettings();
}

void PresetManager::deleteCustomPreset(const QUuid& id)
{
    customPresets_.removeIf([&](const CustomPreset& p) { return p.id == id; });
    // Emitted even when no preset had this id.
    emit customPresetsChanged();
    if (selectedCustomPreset_ && selectedCustomPreset_->id == id)
        setSelectedCustomPreset(std::nullopt);
    saveSettings();
}

void PresetManager::cyclePreset()
{
    // From a custom preset the cycle goes to the next one in the list, or to Raw after the last
    // (index 2 of 3 gives Raw). An id no longer in the list changes nothing.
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
        // From a built-in preset it goes to the next built-in; after the last one, to the first
        // custom preset, or to Raw when there are none.
        const auto next = std::find(all.cbegin(), all.cend(), selectedPreset_) + 1;
        if (next != all.cend())
            selectPreset(*next);
        else if (!customPresets_.isEmpty())
            selectCustomPreset(customPresets_.first());
        else
            selectPreset(TranscriptionPreset::Raw);
    }
    // Posted after every branch, even when the selection did not change.
    notifications_.post(QString::fromLatin1(notifications::presetChanged));
}

}  // namespace ondral
