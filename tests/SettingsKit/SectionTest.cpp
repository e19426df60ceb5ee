/*
 * Checks that SettingsConfiguration supplies a default window title and size unless a subclass
 * overrides them. It also checks that AnySettingsSection can hold sections of different types in
 * one list while keeping each type's own equality and hashing. The two local section types differ
 * on purpose: PageSection compares and hashes all three strings, while LinkSection uses only its
 * target.
 */
#include "SettingsKit/SettingsSection.h"

#include <QSet>

#include <gtest/gtest.h>

using SettingsKit::AnySettingsSection;
using SettingsKit::SettingsConfiguration;

namespace {

// The defaulted operator== compares id_, title_ and icon_, and qHash mixes the same three fields,
// so equal values always hash equally.
struct PageSection {
    QString id_, title_, icon_;
    QString id() const { return id_; }
    QString title() const { return title_; }
    QString icon() const { return icon_; }
    friend bool operator==(const PageSection&, const PageSection&) = default;
    friend size_t qHash(const PageSection& s, size_t seed = 0) { return qHashMulti(seed, s.id_, s.title_, s.icon_); }
};

// A second type whose equality looks at the id only.
struct LinkSection {
    QString target;
    QString id() const { return target; }
    QString title() const { return QStringLiteral("Link"); }
    QString icon() const { return QStringLiteral("link"); }
    friend bool operator==(const LinkSection& a, const LinkSection& b) { return a.target == b.target; }
    friend size_t qHash(const LinkSection& s, size_t seed = 0) { return qHash(s.target, seed); }
};

// Overrides only sections(), so the title and size come from the base class defaults.
struct SectionsOnly : SettingsConfiguration {
    QList<AnySettingsSection> sections() const override
    {
        return {PageSection{QStringLiteral("general"), QStringLiteral("General"), QStringLiteral("gear")},
                LinkSection{QStringLiteral("help")},
                PageSection{QStringLiteral("audio"), QStringLiteral("Audio"), QStringLiteral("mic")}};
    }
};

// Overrides every member, so none of the defaults apply.
struct Empty : SettingsConfiguration {
    QList<AnySettingsSection> sections() const override { return {}; }
    QString windowTitle() const override { return QStringLiteral("Own"); }
    QSizeF initialWindowSize() const override { return {640, 480}; }
};

TEST(SettingsConfiguration, DefaultsApplyOnlyWhereTheTypeSuppliesNothing)
{
    const SectionsOnly defaults;
    EXPECT_EQ(defaults.windowTitle(), QStringLiteral("Settings"));
    EXPECT_EQ(defaults.initialWindowSize(), QSizeF(800, 500));
    const Empty own;
    EXPECT_TRUE(own.sections().isEmpty());
    EXPECT_EQ(own.windowTitle(), QStringLiteral("Own"));
    EXPECT_EQ(own.initialWindowSize(), QSizeF(640, 480));
}

TEST(SettingsConfiguration, MixedSectionTypesKeepOrderAndTheirOwnEqualityAndHashing)
{
    const QList<AnySettingsSection> sections = SectionsOnly().sections();
    ASSERT_EQ(sections.size(), 3);
    EXPECT_EQ(sections[0].id(), QStringLiteral("general"));
    EXPECT_EQ(sections[1].title(), QStringLiteral("Link"));
    EXPECT_EQ(sections[2].icon(), QStringLiteral("mic"));
    // Each read builds an equal list.
    EXPECT_EQ(sections, SectionsOnly().sections());

    // LinkSection compares by id only; PageSection by all three strings.
    EXPECT_EQ(AnySettingsSection(LinkSection{QStringLiteral("x")}), AnySettingsSection(LinkSection{QStringLiteral("x")}));
    EXPECT_NE(AnySettingsSection(PageSection{QStringLiteral("x"), QStringLiteral("A"), QStringLiteral("i")}),
              AnySettingsSection(PageSection{QStringLiteral("x"), QStringLiteral("B"), QStringLiteral("i")}));
    // Same id, different types: not equal.
    EXPECT_NE(AnySettingsSection(LinkSection{QStringLiteral("help")}),
              AnySettingsSection(PageSection{QStringLiteral("help"), QStringLiteral("Link"), QStringLiteral("link")}));

    // sections[0] is given twice; the set keeps two entries because the wrapper's equality and
    // hash treat the copies as one.
    const QSet<AnySettingsSection> set{sections[0], sections[1], sections[0]};
    EXPECT_EQ(set.size(), 2);
    // The wrapper's hash with seed 7 equals the wrapped LinkSection's own qHash with the same
    // seed.
    EXPECT_EQ(qHash(sections[1], 7), qHash(LinkSection{QStringLiteral("help")}, 7));
    // as<T>() gives a pointer to the wrapped value when T matches the held type, and null
    // otherwise.
    ASSERT_NE(sections[1].as<LinkSection>(), nullptr);
    EXPECT_EQ(sections[1].as<PageSection>(), nullptr);
}

}  // namespace
