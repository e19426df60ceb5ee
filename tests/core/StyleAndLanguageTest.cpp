/*
 * Checks the string forms of InterfaceStyle and TranscriptionLanguage. Reading a stored style
 * gives Hud for anything but the exact text "compact", while interfaceStyleFromRawValue gives
 * nothing for unknown text. Hud is listed first and described as "Full". The twelve languages keep
 * a fixed order, each with a code, display name and icon name. Lookup by code is case-sensitive.
 */
#include "core/InterfaceStyle.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace ondral;

TEST(InterfaceStyle, OnlyTheExactTextCompactSelectsTheCompactWindow)
{
    const std::vector<std::pair<const char*, InterfaceStyle>> table{
        {"compact", InterfaceStyle::Compact}, {"hud", InterfaceStyle::Hud},   {"full", InterfaceStyle::Hud},
        {"Compact", InterfaceStyle::Hud},     {" compact", InterfaceStyle::Hud}, {"", InterfaceStyle::Hud},
    };
    for (const auto& [stored, style] : table)
        EXPECT_EQ(interfaceStyleFromStored(QString::fromLatin1(stored)), style) << stored;
    // Stored "full" reads as Hud only through the fallback; it is not a raw value of either style.
    EXPECT_EQ(interfaceStyleFromRawValue(QStringLiteral("full")), std::nullopt);
    ASSERT_EQ(allInterfaceStyles().size(), 2u);
    EXPECT_EQ(allInterfaceStyles()[0], InterfaceStyle::Hud);
    EXPECT_EQ(rawValue(InterfaceStyle::Hud), QStringLiteral("hud"));
    EXPECT_EQ(description(InterfaceStyle::Hud), QStringLiteral("Full"));
    EXPECT_EQ(rawValue(InterfaceStyle::Compact), QStringLiteral("compact"));
    EXPECT_EQ(description(InterfaceStyle::Compact), QStringLiteral("Compact"));
}

TEST(TranscriptionLanguage, TheTwelveLanguagesInOrder)
{
    QStringList rows;
    for (TranscriptionLanguage l : allTranscriptionLanguages())
        rows << code(l) + QLatin1Char('|') + displayName(l) + QLatin1Char('|') + icon(l);
    // Icon names group the languages: a globe for auto-detect, one icon shared by the Latin-script
    // languages, one for Russian, and one shared by Chinese, Japanese and Korean.
    EXPECT_EQ(rows, (QStringList{
                        "auto|Auto-detect|globe",
                        "en|English|textformat.abc",
                        "es|Spanish|textformat.abc",
                        "fr|French|textformat.abc",
                        "de|German|textformat.abc",
                        "it|Italian|textformat.abc",
                        "pt|Portuguese|textformat.abc",
                        "nl|Dutch|textformat.abc",
                        "ru|Russian|character.cyrillic",
                        "zh|Chinese|character.textbox",
                        "ja|Japanese|character.textbox",
                        "ko|Korean|character.textbox",
                    }));
    EXPECT_EQ(description(TranscriptionLanguage::German), QStringLiteral("German"));
    EXPECT_EQ(transcriptionLanguageFromCode(QStringLiteral("ja")), TranscriptionLanguage::Japanese);
    EXPECT_EQ(transcriptionLanguageFromCode(QStringLiteral("EN")), std::nullopt);
}
