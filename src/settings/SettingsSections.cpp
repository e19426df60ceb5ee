/*
 * Defines the sidebar's section table and the configuration the settings libraries read. Each row
 * pairs an identifier with a title and a symbol name. The configuration rebuilds the table and
 * converts its rows to the library's section type on each call. The Development section is defined
 * apart from the table, so it has a header but no sidebar row.
 */
#include "settings/SettingsSections.h"

namespace ondral {

size_t qHash(const OndralSettingsSection& section, size_t seed)
{
    // Hashes the same three fields that the defaulted operator== compares, so equal sections hash
    // equally.
    return qHashMulti(seed, section.id(), section.title(), section.icon());
}

QList<OndralSettingsSection> settingsSectionTable()
{
    namespace id = SettingsSectionID;
    // The order here is the sidebar's order, top to bottom.
    return {
        {id::general, QStringLiteral("General"), QStringLiteral("gear")},
        {id::vocabulary, QStringLiteral("Vocabulary"), QStringLiteral("textformat.alt")},
        {id::transcription, QStringLiteral("Transcription"), QStringLiteral("waveform")},
        {id::presets, QStringLiteral("Presets"), QStringLiteral("wand.and.stars")},
        {id::audio, QStringLiteral("Audio"), QStringLiteral("mic")},
        {id::appearance, QStringLiteral("Appearance"), QStringLiteral("paintbrush")},
        {id::shortcuts, QStringLiteral("Shortcuts"), QStringLiteral("keyboard")},
        {id::updates, QStringLiteral("Updates"), QStringLiteral("arrow.down.circle")},
        {id::privacy, QStringLiteral("Privacy"), QStringLiteral("lock.shield")},
        {id::about, QStringLiteral("About"), QStringLiteral("info.circle")},
        {id::advanced, QStringLiteral("Advanced"), QStringLiteral("wrench.and.screwdriver")},
    };
}

OndralSettingsSection developmentSection()
{
    // It uses the same symbol as the Advanced row.
    return {SettingsSectionID::development, QStringLiteral("Development"), QStringLiteral("wrench.and.screwdriver")};
}

QList<SettingsKit::AnySettingsSection> OndralSettingsConfiguration::sections() const
{
    const QList<OndralSettingsSection> table = settingsSectionTable();
    // Each row is converted into an AnySettingsSection through the range constructor.
    return {table.begin(), table.end()};
}

QString OndralSettingsConfiguration::windowTitle() const
{
    return QStringLiteral("Ondral Settings");
}

QSizeF OndralSettingsConfiguration::initialWindowSize() const
{
    return {800.0, 600.0};
}

}  // namespace ondral
