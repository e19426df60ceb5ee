#pragma once

#include "SettingsKit/SettingsSection.h"

#include <QList>
#include <QString>

namespace ondral {

// The identifiers of the settings window's sections.
namespace SettingsSectionID {
inline const QString general = QStringLiteral("general");
inline const QString vocabulary = QStringLiteral("vocabulary");
inline const QString transcription = QStringLiteral("transcription");
inline const QString presets = QStringLiteral("presets");
inline const QString audio = QStringLiteral("audio");
inline const QString appearance = QStringLiteral("appearance");
inline const QString shortcuts = QStringLiteral("shortcuts");
inline const QString updates = QStringLiteral("updates");
inline const QString privacy = QStringLiteral("privacy");
inline const QString about = QStringLiteral("about");
// A page for developers and testers; no sidebar row leads to it.
inline const QString development = QStringLiteral("development");
inline const QString advanced = QStringLiteral("advanced");
}  // namespace SettingsSectionID

// One row of the settings window's sidebar: the section's identifier (a
// lower-case word), the row's title and the name of its symbol. Equal when
// all three are.
class OndralSettingsSection {
public:
    OndralSettingsSection(QString id, QString title, QString icon)
        : id_(std::move(id)), title_(std::move(title)), icon_(std::move(icon))
    {
    }

    QString id() const { return id_; }
    QString title() const { return title_; }
    QString icon() const { return icon_; }

    friend bool operator==(const OndralSettingsSection&, const OndralSettingsSection&) = default;

private:
    QString id_;
    QString title_;
    QString icon_;
};

size_t qHash(const OndralSettingsSection& section, size_t seed = 0);

// The sidebar's rows, top to bottom.
QList<OndralSettingsSection> settingsSectionTable();
// The Development page's header; it has no row.
OndralSettingsSection developmentSection();

// The settings window as the settings libraries see it: the table's rows,
// made afresh on every read, the title "Ondral Settings" and a first size of
// 800 by 600 (the application shell sizes the real window).
class OndralSettingsConfiguration final : public SettingsKit::SettingsConfiguration {
public:
    QList<SettingsKit::AnySettingsSection> sections() const override;
    QString windowTitle() const override;
    QSizeF initialWindowSize() const override;
};

}  // namespace ondral
