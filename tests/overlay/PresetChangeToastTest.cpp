/*
 * Checks presetToastContent, which turns an optional built-in preset, an optional custom preset
 * and a grammar flag into the symbol, title and grammar flag the preset-change toast shows. It
 * also checks that PresetChangeToast narrows its card when a custom symbol cannot be found.
 */
#include "overlay/PresetChangeToast.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ondral;

namespace {

TEST(PresetChangeToastTest, ShowsThePresetsSymbolAndName)
{
    CustomPreset star;
    star.name = QStringLiteral("Poems");
    star.icon = QStringLiteral("star");
    struct Case {
        std::optional<TranscriptionPreset> preset;
        std::optional<CustomPreset> custom;
        bool grammar;
        PresetToastContent expected;
    };
    // With no preset of either kind the symbol is text.bubble and the title None. The grammar flag
    // passes through unchanged in every row.
    const Case cases[] = {
        {TranscriptionPreset::Raw, std::nullopt, false, {"text.alignleft", "None", false}},
        {TranscriptionPreset::Grammar, std::nullopt, false, {"checkmark.circle", "Correct Grammar", false}},
        {TranscriptionPreset::Email, std::nullopt, true, {"envelope", "Professional Email", true}},
        {TranscriptionPreset::Meeting, std::nullopt, false, {"person.3", "Meeting Notes", false}},
        {std::nullopt, std::nullopt, false, {"text.bubble", "None", false}},
        {TranscriptionPreset::Email, star, true, {"star", "Poems", true}},  // the custom preset wins
    };
    for (const Case& c : cases)
        EXPECT_EQ(presetToastContent(c.preset, c.custom, c.grammar), c.expected) << c.expected.name.toStdString();
}

TEST(PresetChangeToastTest, AnUnknownCustomSymbolLeavesNoGap)
{
    CustomPreset known, unknown;
    known.name = unknown.name = QStringLiteral("Notes");
    known.icon = QStringLiteral("star");
    unknown.icon = QStringLiteral("no.such.symbol");
    const PresetChangeToast withSymbol(std::nullopt, known, false);
    const PresetChangeToast withoutSymbol(std::nullopt, unknown, false);
    // An unknown symbol must leave the card exactly 16 + 12 = 28 narrower, not keep an empty
    // space.
    EXPECT_EQ(withSymbol.cardRect().width() - withoutSymbol.cardRect().width(), 16 + 12);
}

}  // namespace
