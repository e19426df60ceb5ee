/*
 * Maps a section identifier to its page. The built-in identifiers are checked first, and each
 * builds a new page from the shared services. Any other identifier is looked up among the
 * factories registered with providePage. A placeholder widget stands in when nothing matches.
 * Pages are created without a parent, so the caller takes ownership of the result.
 */
#include "settings/SettingsSectionBuilder.h"

#include "settings/AboutSettingsSection.h"
#include "settings/AdvancedSettingsSection.h"
#include "settings/AppearanceSettingsSection.h"
#include "settings/AudioSettingsSection.h"
#include "settings/DevelopmentSettingsSection.h"
#include "settings/GeneralSettingsSection.h"
#include "settings/SettingsSections.h"
#include "settings/TranscriptionSettingsSection.h"

namespace ondral {

void SettingsSectionBuilder::providePage(const QString& id, PageFactory factory)
{
    // A second factory for the same id replaces the first. A factory for a built-in id is never
    // reached, because build tests those ids first.
    provided_.insert(id, std::move(factory));
}

QWidget* SettingsSectionBuilder::build(const QString& id) const
{
    namespace section = SettingsSectionID;
    // Each built-in page takes only the services it uses; the reset page, for example, receives
    // just the SettingsReset.
    const SettingsServices& s = services_;
    if (id == section::general)
        return new GeneralSettingsSection(s.settings, s.notifications);
    if (id == section::transcription)
        return new TranscriptionSettingsSection(s.settings);
    if (id == section::audio)
        return new AudioSettingsSection(s.settings, s.audioDevices);
    if (id == section::appearance)
        return new AppearanceSettingsSection(s.settings, s.notifications, s.scheduler);
    if (id == section::privacy)
        return new PrivacySettingsSection(s.settings);
    if (id == section::about)
        return new AboutSettingsSection(s.urls, s.scheduler, s.about);
    if (id == section::development)
        return new DevelopmentSettingsSection(s.settings, s.notifications);
    if (id == section::advanced)
        return new AdvancedSettingsSection(s.reset);
    // An empty std::function and a factory that returns null both fall through to the empty page.
    if (const auto factory = provided_.constFind(id); factory != provided_.cend() && *factory) {
        if (QWidget* page = (*factory)())
            return page;
    }
    auto* empty = new QWidget;
    // The object name lets tests and tools tell the placeholder apart from a real page.
    empty->setObjectName(QStringLiteral("emptySection"));
    return empty;
}

}  // namespace ondral
