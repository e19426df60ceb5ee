#pragma once

#include "core/UnreadableData.h"
#include "dictation/CustomPreset.h"
#include "dictation/TranscriptionPreset.h"

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QVariantMap>

#include <optional>

namespace ondral::platform {
class Clock;
class NotificationCenter;
class UserDefaults;
}  // namespace ondral::platform

namespace ondral {

using OptionalCustomPreset = std::optional<CustomPreset>;
using DismissedSuggestions = QMap<QString, QDateTime>;

// Which preset is selected and the user's custom presets, kept in user
// defaults. Confined to the main thread. Each property's signal fires only
// when its value changes; writing a property directly notifies but saves
// nothing, only the operations below save. The custom selection is stored
// by its id and comes back after a restart while that preset is kept.
class PresetManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(ondral::TranscriptionPreset selectedPreset READ selectedPreset WRITE setSelectedPreset NOTIFY selectedPresetChanged)
    Q_PROPERTY(ondral::OptionalCustomPreset selectedCustomPreset READ selectedCustomPreset WRITE setSelectedCustomPreset NOTIFY selectedCustomPresetChanged)
    Q_PROPERTY(bool cloudProcessingEnabled READ cloudProcessingEnabled WRITE setCloudProcessingEnabled NOTIFY cloudProcessingEnabledChanged)
    Q_PROPERTY(bool hasShownPrivacyConsent READ hasShownPrivacyConsent WRITE setHasShownPrivacyConsent NOTIFY hasShownPrivacyConsentChanged)
    Q_PROPERTY(bool grammarCorrectionEnabled READ grammarCorrectionEnabled WRITE setGrammarCorrectionEnabled NOTIFY grammarCorrectionEnabledChanged)
    Q_PROPERTY(bool contextSuggestionsEnabled READ contextSuggestionsEnabled WRITE setContextSuggestionsEnabled NOTIFY contextSuggestionsEnabledChanged)
    Q_PROPERTY(ondral::CustomPresets customPresets READ customPresets WRITE setCustomPresets NOTIFY customPresetsChanged)
    Q_PROPERTY(ondral::DismissedSuggestions dismissedSuggestions READ dismissedSuggestions WRITE setDismissedSuggestions NOTIFY dismissedSuggestionsChanged)

public:
    // Adding stops at this many custom presets; loading takes what is stored.
    static constexpr qsizetype kMaxCustomPresets = 20;

    static constexpr auto selectedPresetKey = "selectedTranscriptionPreset";
    static constexpr auto selectedCustomPresetKey = "selectedCustomPresetID";
    static constexpr auto cloudProcessingKey = "cloudProcessingEnabled";
    static constexpr auto privacyConsentKey = "hasShownPresetPrivacyConsent";
    static constexpr auto grammarCorrectionKey = "grammarCorrectionEnabled";
    static constexpr auto contextSuggestionsKey = "contextSuggestionsEnabled";
    static constexpr auto customPresetsKey = "customPresets";
    static constexpr auto dismissedSuggestionsKey = "dismissedSuggestions";

    // The process-wide instance over the standard user defaults and the
    // default notification centre, made (and loaded) on first use.
    static PresetManager& shared();

    // Starts from the initial values and loads what `defaults` hold.
    PresetManager(platform::UserDefaults& defaults, platform::NotificationCenter& notifications,
                  const platform::Clock& clock, QObject* parent = nullptr);

    TranscriptionPreset selectedPreset() const { return selectedPreset_; }
    const OptionalCustomPreset& selectedCustomPreset() const { return selectedCustomPreset_; }
    bool cloudProcessingEnabled() const { return cloudProcessingEnabled_; }
    bool hasShownPrivacyConsent() const { return hasShownPrivacyConsent_; }
    // Copies read at creation. The settings object owns these two keys, so
    // the manager never writes them back: a stale copy must not undo a change.
    bool grammarCorrectionEnabled() const { return grammarCorrectionEnabled_; }
    bool contextSuggestionsEnabled() const { return contextSuggestionsEnabled_; }
    const CustomPresets& customPresets() const { return customPresets_; }
    // The first custom preset with `id`, if there is one.
    std::optional<CustomPreset> customPreset(const QUuid& id) const;
    const DismissedSuggestions& dismissedSuggestions() const { return dismissedSuggestions_; }

    void setSelectedPreset(TranscriptionPreset value);
    void setSelectedCustomPreset(const OptionalCustomPreset& value);
    void setCloudProcessingEnabled(bool value);
    void setHasShownPrivacyConsent(bool value);
    void setGrammarCorrectionEnabled(bool value);
    void setContextSuggestionsEnabled(bool value);
    void setCustomPresets(const CustomPresets& value);
    void setDismissedSuggestions(const DismissedSuggestions& value);

    // The built-in preset the preset step applies: the selected one, or Raw
    // while a custom preset is selected, so that a built-in selection left
    // over from cycling never rewrites the text behind a custom preset.
    TranscriptionPreset builtInPresetToApply() const;

    // Reads the stored keys; what is missing or unreadable leaves a property
    // as it is. A custom preset or dismissed suggestion that cannot be read is
    // skipped, and the stored value is kept under a backup key before the
    // first save overwrites it.
    void loadSettings();
    // Writes every property the manager owns.
    void saveSettings();
    // After the store was cleared but for the custom presets: every property
    // but those back to its initial value, then what the store still holds is
    // loaded over it (the custom presets, the settings' registered defaults).
    // Saves nothing.
    void restoreDefaults();

    // Selects a built-in preset and clears the custom selection.
    void selectPreset(TranscriptionPreset preset);
    // Selects `preset` as passed and stamps the list's copy with the current time.
    void selectCustomPreset(const CustomPreset& preset);
    // Appends while fewer than kMaxCustomPresets are kept; otherwise does nothing.
    void addCustomPreset(const CustomPreset& preset);
    // Replaces the first preset with the same id, and the custom selection
    // when it has that id, so the active preset shows its new name and
    // instructions; does nothing when there is none.
    void updateCustomPreset(const CustomPreset& preset);
    // Removes every preset with `id` (and the custom selection when it has that id).
    void deleteCustomPreset(const QUuid& id);
    // Moves on: raw, grammar, email, meeting, the custom presets in order, raw
    // again; posts "presetChanged" on the notification centre every time.
    void cyclePreset();

signals:
    void selectedPresetChanged();
    void selectedCustomPresetChanged();
    void cloudProcessingEnabledChanged();
    void hasShownPrivacyConsentChanged();
    void grammarCorrectionEnabledChanged();
    void contextSuggestionsEnabledChanged();
    void customPresetsChanged();
    void dismissedSuggestionsChanged();

private:
    platform::UserDefaults& defaults_;
    platform::NotificationCenter& notifications_;
    const platform::Clock& clock_;
    // Stored values loading could not read in full, until overwritten.
    UnreadStoredValues unread_;

    TranscriptionPreset selectedPreset_ = TranscriptionPreset::Raw;
    OptionalCustomPreset selectedCustomPreset_;
    bool cloudProcessingEnabled_ = true;
    bool hasShownPrivacyConsent_ = false;
    bool grammarCorrectionEnabled_ = false;
    bool contextSuggestionsEnabled_ = true;
    CustomPresets customPresets_;
    DismissedSuggestions dismissedSuggestions_;
};

}  // namespace ondral
