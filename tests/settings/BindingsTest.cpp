// The page bindings that do more than store a value: what they store, what
// they post and when.
#include "SettingsFixture.h"

#include "settings/SectionBindings.h"

using namespace ondral;
using namespace std::chrono_literals;

namespace {

// Relies on the fixture's settings, defaults store, notifications, scheduler and a recorder of
// posted names; takePosted() returns what was posted since the previous take and starts afresh, as
// the empty lists after each take show.
class SectionBindingsTest : public test::SettingsFixture {};

TEST_F(SectionBindingsTest, ShowInMenuBarStoresThenPostsOnEveryWrite)
{
    const auto binding = showInMenuBarBinding(settings, notifications);
    EXPECT_TRUE(binding.value());  // the registered default
    // The shell reads the stored value when it hears the post.
    notifications.observe(QStringLiteral("menuBarVisibilityChanged"), &notifications,
                          [this](const platform::Notification&) { posted << QVariant(settings.showInMenuBar()).toString(); });
    // The repeated true checks that writing an unchanged value still stores and posts. The
    // observer adds the stored value after each name, so the expected name-then-value list proves
    // the value is stored before the post goes out.
    for (const bool value : {false, true, true}) {
        binding.setValue(value);
        // Checked after every write, including the repeated true, not just once at the end.
        EXPECT_EQ(defaults.storedObject(QStringLiteral("showInMenuBar")), QVariant(value));
    }
    EXPECT_EQ(takePosted(), (QStringList{"menuBarVisibilityChanged", "false", "menuBarVisibilityChanged", "true",
                                         "menuBarVisibilityChanged", "true"}));
}

TEST_F(SectionBindingsTest, LanguageReadsTheStoredCodeAndStoresTheChosenOne)
{
    // Made from settings alone: choosing a language stores a code and posts nothing.
    const auto binding = transcriptionLanguageBinding(settings);
    EXPECT_EQ(binding.value(), TranscriptionLanguage::Auto) << "nothing stored";
    const struct {
        const char* stored;
        TranscriptionLanguage shown;
    } reads[] = {{"ja", TranscriptionLanguage::Japanese}, {"ko", TranscriptionLanguage::Korean},
                 {"auto", TranscriptionLanguage::Auto},   {"JA", TranscriptionLanguage::Auto},
                 {"klingon", TranscriptionLanguage::Auto}, {"", TranscriptionLanguage::Auto}};
    // Matching is exact and case-sensitive: "JA", an unknown code and the empty string all read as
    // Auto, as does "auto" itself.
    for (const auto& r : reads) {
        SCOPED_TRACE(r.stored);
        settings.setTranscriptionLanguage(QString::fromLatin1(r.stored));
        EXPECT_EQ(binding.value(), r.shown);
        // Reading maps the stored code for display only; the stored text stays as it was, so an
        // unrecognised code survives the page reading it.
        EXPECT_EQ(settings.transcriptionLanguage(), QLatin1String(r.stored)) << "reading changes nothing";
    }
    binding.setValue(TranscriptionLanguage::Japanese);
    EXPECT_EQ(defaults.stringValue(QStringLiteral("transcriptionLanguage")), QStringLiteral("ja"));
    // Auto is written as the text "auto" rather than by clearing the key.
    binding.setValue(TranscriptionLanguage::Auto);
    EXPECT_EQ(defaults.stringValue(QStringLiteral("transcriptionLanguage")), QStringLiteral("auto"));
}

TEST_F(SectionBindingsTest, InterfaceStylePostsOnlyOnAChangeAndOpensTheCompactWindowLater)
{
    // Each case gives the stored state, the style chosen, the text stored afterwards, and the
    // posts expected at once and after the delay.
    const struct {
        const char* name;
        const char* stored;
        bool alwaysVisible;
        InterfaceStyle chosen;
        const char* stores;
        QStringList atOnce;
        QStringList later;
    } cases[] = {
        {"fresh, full", "full", false, InterfaceStyle::Hud, "hud", {"interfaceStyleChanged"}, {}},
        {"hud again", "hud", false, InterfaceStyle::Hud, "hud", {}, {}},
        {"compact", "hud", false, InterfaceStyle::Compact, "compact", {"interfaceStyleChanged"}, {}},
        {"compact, always visible", "hud", true, InterfaceStyle::Compact, "compact", {"interfaceStyleChanged"},
         {"openTranscriptionWindow"}},
        {"compact again", "compact", true, InterfaceStyle::Compact, "compact", {}, {}},
        {"back to full", "compact", true, InterfaceStyle::Hud, "hud", {"interfaceStyleChanged"}, {}},
        {"unknown text", "pill", false, InterfaceStyle::Hud, "hud", {"interfaceStyleChanged"}, {}},
    };
    const auto binding = interfaceStyleBinding(settings, notifications, scheduler);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings.setInterfaceStyle(QString::fromLatin1(c.stored));
        settings.setAlwaysVisibleInCompact(c.alwaysVisible);
        // Only the exact text "compact" reads as Compact; "full", "hud" and the unknown "pill" all
        // read as Hud.
        EXPECT_EQ(binding.value(), QLatin1String(c.stored) == QLatin1String("compact") ? InterfaceStyle::Compact
                                                                                      : InterfaceStyle::Hud);
        // Drops posts caused by setting up the case, so only the write's own posts are compared.
        takePosted();

        // Whether to post follows the stored text, not the shown value: "full" and "pill" already
        // read as Hud, yet choosing Hud rewrites them to "hud" and posts, while "hud" to Hud posts
        // nothing.
        binding.setValue(c.chosen);
        EXPECT_EQ(settings.interfaceStyle(), QLatin1String(c.stores));
        EXPECT_EQ(takePosted(), c.atOnce);
        // The window-opening post waits exactly 100 ms: nothing by 99 ms, and at 100 ms it comes
        // only when switching into compact with always-visible set; "compact again" schedules
        // nothing.
        scheduler.advance(99ms);
        EXPECT_EQ(takePosted(), QStringList());
        scheduler.advance(1ms);
        EXPECT_EQ(takePosted(), c.later);
        EXPECT_EQ(settings.alwaysVisibleInCompact(), c.alwaysVisible);
    }
}

TEST_F(SectionBindingsTest, AlwaysVisibleShowsOrHidesTheWindowOnEveryWrite)
{
    const auto binding = alwaysVisibleBinding(settings, notifications);
    // Unlike the style binding, this one posts on every write, repeats included: true opens the
    // window, false hides it.
    for (const bool value : {true, true, false, false})
        binding.setValue(value);
    EXPECT_EQ(takePosted(), (QStringList{"openTranscriptionWindow", "openTranscriptionWindow", "hideTranscriptionWindow",
                                         "hideTranscriptionWindow"}));
    // The last write, false, is what stays stored.
    EXPECT_FALSE(settings.alwaysVisibleInCompact());
}

}  // namespace
