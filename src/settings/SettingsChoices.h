/*
 * Specialises the picker library's ChoiceTraits for the transcription language and interface style
 * enums. Pickers then list the cases in the order the ondral tables give, show each case's
 * description, and map each case to its stored text.
 */
#pragma once

#include "core/InterfaceStyle.h"

#include "SettingsKitUI/Choice.h"

// The settings' enumerations as choices of the settings UI library's pickers.

template <>
struct SettingsKitUI::ChoiceTraits<ondral::TranscriptionLanguage> {
    static QList<ondral::TranscriptionLanguage> allCases()
    {
        const auto& all = ondral::allTranscriptionLanguages();
        // Copies the ondral table into a new QList on each call.
        return {all.begin(), all.end()};
    }
    static QString description(ondral::TranscriptionLanguage language) { return ondral::description(language); }
    // The raw value is the language code, the same text the language binding stores.
    static QString rawValue(ondral::TranscriptionLanguage language) { return ondral::code(language); }
};

template <>
struct SettingsKitUI::ChoiceTraits<ondral::InterfaceStyle> {
    static QList<ondral::InterfaceStyle> allCases()
    {
        const auto& all = ondral::allInterfaceStyles();
        return {all.begin(), all.end()};
    }
    static QString description(ondral::InterfaceStyle style) { return ondral::description(style); }
    // The raw value is the style's stored text ("hud" or "compact").
    static QString rawValue(ondral::InterfaceStyle style) { return ondral::rawValue(style); }
};
