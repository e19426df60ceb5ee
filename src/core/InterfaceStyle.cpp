/*
 * Maps the two interface styles and the twelve transcription languages to and from their stored
 * text. Styles use small conditionals and a fixed list. Languages read one constant table: lookups
 * by language index it by the enum's value, and lookups by code scan it in order. The parsing
 * functions return nothing for unknown text, and interfaceStyleFromStored turns that into the Hud
 * default.
 */
#include "core/InterfaceStyle.h"

namespace ondral {

namespace {

// One language's code, English display name and symbol name, kept together so that every accessor
// reads the same row.
struct LanguageRow {
    TranscriptionLanguage language;
    const char* code;
    const char* displayName;
    const char* icon;
};

// Rows must stay in the enum's declaration order, with Auto first, because row() indexes this
// table by the enum's numeric value. This order is also the order of allTranscriptionLanguages().
constexpr std::array<LanguageRow, 12> kLanguages{{
    {TranscriptionLanguage::Auto, "auto", "Auto-detect", "globe"},
    {TranscriptionLanguage::English, "en", "English", "textformat.abc"},
    {TranscriptionLanguage::Spanish, "es", "Spanish", "textformat.abc"},
    {TranscriptionLanguage::French, "fr", "French", "textformat.abc"},
    {TranscriptionLanguage::German, "de", "German", "textformat.abc"},
    {TranscriptionLanguage::Italian, "it", "Italian", "textformat.abc"},
    {TranscriptionLanguage::Portuguese, "pt", "Portuguese", "textformat.abc"},
    {TranscriptionLanguage::Dutch, "nl", "Dutch", "textformat.abc"},
    {TranscriptionLanguage::Russian, "ru", "Russian", "character.cyrillic"},
    {TranscriptionLanguage::Chinese, "zh", "Chinese", "character.textbox"},
    {TranscriptionLanguage::Japanese, "ja", "Japanese", "character.textbox"},
    {TranscriptionLanguage::Korean, "ko", "Korean", "character.textbox"},
}};

const LanguageRow& row(TranscriptionLanguage language)
{
    // at() throws std::out_of_range for a value outside the twelve rows instead of reading past
    // the array.
    return kLanguages.at(static_cast<std::size_t>(language));
}

}  // namespace

QString rawValue(InterfaceStyle style)
{
    return style == InterfaceStyle::Compact ? QStringLiteral("compact") : QStringLiteral("hud");
}

QString description(InterfaceStyle style)
{
    return style == InterfaceStyle::Compact ? QStringLiteral("Compact") : QStringLiteral("Full");
}

std::optional<InterfaceStyle> interfaceStyleFromRawValue(const QString& raw)
{
    for (InterfaceStyle style : allInterfaceStyles()) {
        if (rawValue(style) == raw)
            return style;
    }
    return std::nullopt;
}

const std::array<InterfaceStyle, 2>& allInterfaceStyles()
{
    static const std::array<InterfaceStyle, 2> all{InterfaceStyle::Hud, InterfaceStyle::Compact};
    return all;
}

InterfaceStyle interfaceStyleFromStored(const QString& stored)
{
    // Unknown or empty text falls back to Hud, and so does "Compact" in any other case, because
    // the raw match is exact.
    return interfaceStyleFromRawValue(stored).value_or(InterfaceStyle::Hud);
}

QString code(TranscriptionLanguage language)
{
    return QString::fromLatin1(row(language).code);
}

QString displayName(TranscriptionLanguage language)
{
    return QString::fromLatin1(row(language).displayName);
}

QString description(TranscriptionLanguage language)
{
    return displayName(language);
}

QString icon(TranscriptionLanguage language)
{
    return QString::fromLatin1(row(language).icon);
}

std::optional<TranscriptionLanguage> transcriptionLanguageFromCode(const QString& code)
{
    for (const LanguageRow& r : kLanguages) {
        if (code == QLatin1String(r.code))
            return r.language;
    }
    return std::nullopt;
}

const std::array<TranscriptionLanguage, 12>& allTranscriptionLanguages()
{
    static const std::array<TranscriptionLanguage, 12> all = [] {
        std::array<TranscriptionLanguage, 12> languages{};
        for (std::size_t i = 0; i < kLanguages.size(); ++i)
            languages[i] = kLanguages[i].language;
        return languages;
    }();
    return all;
}

}  // namespace ondral
