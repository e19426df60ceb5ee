/*
 * Builds the Transcription settings page as three groups of controls under SectionPage. The first
 * group holds a language picker in menu style, bound to AppSettings through
 * transcriptionLanguageBinding. The second holds two toggles marked unavailable, each with the
 * reason shown. The third holds one toggle bound to grammar correction and one more unavailable
 * toggle.
 */
#include "settings/TranscriptionSettingsSection.h"

#include "settings/SectionBindings.h"
#include "settings/SettingsChoices.h"

#include "SettingsKitUI/SettingsPicker.h"

namespace ondral {

TranscriptionSettingsSection::TranscriptionSettingsSection(AppSettings& settings, QWidget* parent)
    : SectionPage(QStringLiteral("TranscriptionSettingsSection"), parent)
{
    // The menu shows the choices as text; the symbols go with them all the same.
    SettingsKitUI::SymbolMap<TranscriptionLanguage> symbols;
    // Pairs each language that allTranscriptionLanguages yields with its icon, in the order given,
    // so the picker has one symbol entry per language.
    for (TranscriptionLanguage language : allTranscriptionLanguages())
        symbols.append({language, icon(language)});
    auto* language = new SettingsKitUI::SettingsPicker<TranscriptionLanguage>(
        QStringLiteral("Language"), QStringLiteral("Transcription language"), transcriptionLanguageBinding(settings),
        SettingsKitUI::PickerStyle::menu, symbols);
    // Gives the picker a fixed object name, as the toggles below get through their first argument.
    language->setObjectName(QStringLiteral("transcriptionLanguage"));
    addGroup(QStringLiteral("Language & Quality"), {language});

    // These toggles carry no binding, only an identifier, a title and the sentence that says why
    // they cannot be changed, so nothing in AppSettings is read or written for them.
    addGroup(QStringLiteral("Options"),
             {unavailableToggle(QStringLiteral("enablePunctuation"), QStringLiteral("Enable Punctuation"),
                                QStringLiteral("Not available: the transcription service punctuates the text itself")),
              unavailableToggle(QStringLiteral("enableCapitalization"), QStringLiteral("Enable Capitalization"),
                                QStringLiteral("Not available: the transcription service capitalizes sentences itself"))});
    // Only grammar correction is bound to a stored setting: settingBinding pairs AppSettings's
    // getter and setter, so the toggle reads and writes that value directly.
    addGroup(QStringLiteral("Processing"),
             {settingsToggle(QStringLiteral("grammarCorrectionEnabled"), QStringLiteral("Correct Grammar Automatically"),
                             QStringLiteral("Fix spelling and grammar errors in all transcriptions. Requires cloud "
                                            "processing (~0.5s)"),
                             settingBinding(settings, &AppSettings::grammarCorrectionEnabled,
                                            &AppSettings::setGrammarCorrectionEnabled)),
              unavailableToggle(QStringLiteral("contextSuggestionsEnabled"), QStringLiteral("Context-Aware Preset Suggestions"),
                                QStringLiteral("Not available: Ondral makes no preset suggestions"))});
}

}  // namespace ondral
