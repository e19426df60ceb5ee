/*
 * Builds the Updates settings page and keeps it in step with the update manager. Without a
 * configured feed, the constructor adds only the version and a not-configured row and returns
 * early, leaving the button pointers null, so refresh does nothing. Otherwise it builds the
 * preference toggles, the version row with its two buttons, the last-error row and the update
 * status group with its reveal animation. It then connects every relevant manager signal to
 * refresh, which recomputes each row's visibility and text from the manager's current state.
 */
#include "update/UpdatesSettingsSection.h"

#include "update/UpdateManager.h"
#include "update/UpdateTexts.h"
#include "update/UpdateWindow.h"

#include "SettingsKitUI/Environment.h"
#include "SettingsKitUI/Reveal.h"
#include "SettingsKitUI/SettingsRows.h"
#include "SettingsKitUI/SettingsToggle.h"
#include "core/AppSettings.h"
#include "core/FutureWatch.h"
#include "overlay/CustomButtonStyle.h"
#include "overlay/DesignSystem.h"
#include "settings/SectionBindings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ondral {

namespace {

// The setting keys the two toggles are bound to, also compared in the settingChanged handler to
// decide whether updates restart.
const QString kAutomaticUpdateCheck = QStringLiteral("automaticUpdateCheck");
const QString kAutomaticUpdateDownload = QStringLiteral("automaticUpdateDownload");

StyledButton* button(const QString& text, CustomButtonStyle::Style style, const QString& name)
{
    auto* result = new StyledButton(text, CustomButtonStyle{style});
    result->setObjectName(name);
    return result;
}

// Plain-text format keeps the text from being read as rich text; the color is set through the
// palette's WindowText role, which QLabel uses for its text.
QLabel* label(const QString& text, const QString& name, const QFont& font, const QColor& color)
{
    auto* result = new QLabel(text);
    result->setTextFormat(Qt::PlainText);
    result->setObjectName(name);
    result->setFont(font);
    QPalette palette = result->palette();
    palette.setColor(QPalette::WindowText, color);
    result->setPalette(palette);
    return result;
}

}  // namespace

// A thin linear progress bar: the fraction done in the theme's accent over a faint track.
class ProgressTrack final : public SettingsKitUI::SettingsControl {
public:
    // A fixed height of 6 pixels with an expanding width makes the bar span its row.
    ProgressTrack()
    {
        setObjectName(QStringLiteral("downloadProgress"));
        setFixedHeight(6);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    double fraction() const { return fraction_; }
    void setFraction(double fraction)
    {
        // Values outside 0 to 1 are clamped, so 1.3 draws a full bar and -0.2 an empty one.
        fraction_ = std::clamp(fraction, 0.0, 1.0);
        update();
    }

    QAccessible::Role accessibleRole() const override { return QAccessible::ProgressBar; }
    // The accessible value is the floored percentage: a fraction of 0.456 reads as "45%".
    QString accessibleValue() const override { return QStringLiteral("%1%").arg(std::floor(fraction_ * 100)); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QRectF track = QRectF(rect());
        // A radius of half the height makes both ends fully round.
        const qreal radius = track.height() / 2;
        painter.setBrush(DesignSystem::Colors::white10());
        painter.drawRoundedRect(track, radius, radius);
        // Nothing is drawn at exactly 0. Otherwise the filled part is at least as wide as the
        // track is tall, so a tiny fraction still shows a round dot: with a 6 px height and a 300
        // px width, 1% (3 px) is widened to 6 px.
        if (fraction_ > 0) {
            painter.setBrush(color(theme().accentColor));
            painter.drawRoundedRect(QRectF(track.topLeft(), QSizeF(std::max(track.height(), track.width() * fraction_),
                                                                   track.height())),
                                    radius, radius);
        }
    }

private:
    double fraction_ = 0;
};

UpdatesSettingsSection::UpdatesSettingsSection(AppSettings& settings, UpdateManager& manager, QWidget* parent)
    : SectionPage(QStringLiteral("UpdatesSettingsSection"), parent), settings_(settings), manager_(manager)
{
    // The same version text is used in both the configured and the unconfigured layouts.
    const QString versionText = QStringLiteral("Ondral %1 (%2)").arg(manager.currentVersion(), manager.currentBuild());

    // Without configuration the page stays static: checkButton_ remains null, and refresh treats
    // that as its cue to return at once.
    if (!manager.isConfigured()) {
        auto* version = new SettingsKitUI::SettingsRow(QStringLiteral("Version"), versionText, nullptr);
        version->setObjectName(QStringLiteral("versionRow"));
        auto* notConfigured = new SettingsKitUI::SettingsRow(
            QStringLiteral("Updates"), QStringLiteral("Updates are not configured for this build."), nullptr);
        notConfigured->setObjectName(QStringLiteral("notConfiguredRow"));
        addGroup(QStringLiteral("Current Version"), {version, notConfigured});
        pageLayout()->addStretch(1);
        return;
    }

    addGroup(QStringLiteral("Update Preferences"),
             {settingsToggle(kAutomaticUpdateCheck, QStringLiteral("Automatic Update Check"),
                             QStringLiteral("Automatically check for updates in the background"),
                             settingBinding(settings, &AppSettings::automaticUpdateCheck,
                                            &AppSettings::setAutomaticUpdateCheck)),
              settingsToggle(kAutomaticUpdateDownload, QStringLiteral("Automatic Download"),
                             QStringLiteral("Download updates automatically when available"),
                             settingBinding(settings, &AppSettings::automaticUpdateDownload,
                                            &AppSettings::setAutomaticUpdateDownload))});

    // The version, with the button that fits what is known.
    auto* versionButtons = new QWidget;
    auto* buttons = new QHBoxLayout(versionButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    // Both buttons share one row, and refresh shows exactly one of them, depending on whether an
    // update is known.
    availableButton_ = button(QStringLiteral("Update Available"), CustomButtonStyle::Style::Primary,
                              QStringLiteral("updateAvailableButton"));
    checkButton_ = button(QStringLiteral("Check for Updates"), CustomButtonStyle::Style::Secondary,
                          QStringLiteral("checkForUpdatesButton"));
    buttons->addWidget(availableButton_);
    buttons->addWidget(checkButton_);
    auto* version = new SettingsKitUI::SettingsRow(QStringLiteral("Version"), versionText, versionButtons);
    version->setObjectName(QStringLiteral("versionRow"));
    // The error row starts with an empty description; refresh fills it and shows it only while the
    // manager holds an error.
    lastErrorRow_ = new SettingsKitUI::SettingsRow(QStringLiteral("Last Error"), QString(), nullptr);
    lastErrorRow_->setObjectName(QStringLiteral("lastErrorRow"));
    addGroup(QStringLiteral("Current Version"), {version, lastErrorRow_});

    // The available update and a running download.
    StyledButton* details =
        button(QStringLiteral("View Details"), CustomButtonStyle::Style::Secondary, QStringLiteral("viewDetailsButton"));
    availableRow_ = new SettingsKitUI::SettingsRow(QStringLiteral("Available Update"), QString(), details);
    availableRow_->setObjectName(QStringLiteral("availableUpdateRow"));
    // The download row stacks a heading, made of the title and the percent label, above the
    // progress track.
    downloadRow_ = new QWidget;
    downloadRow_->setObjectName(QStringLiteral("downloadRow"));
    auto* download = new QVBoxLayout(downloadRow_);
    download->setContentsMargins(0, 0, 0, 0);
    download->setSpacing(8);
    auto* heading = new QHBoxLayout;
    heading->addWidget(label(QStringLiteral("Downloading Update"), QStringLiteral("downloadingTitle"),
                             DesignSystem::Fonts::systemFont(14, QFont::Medium), DesignSystem::Colors::white()));
    heading->addStretch();
    percent_ = label(QString(), QStringLiteral("downloadPercent"), DesignSystem::Fonts::systemFont(12, QFont::Medium),
                     SettingsKitUI::withOpacity(DesignSystem::Colors::white(), 0.8));
    heading->addWidget(percent_);
    download->addLayout(heading);
    progress_ = new ProgressTrack;
    download->addWidget(progress_);
    // statusGroup_ is kept so the reveal can animate the whole group in and out.
    statusGroup_ = addGroup(QStringLiteral("Update Status"), {availableRow_, downloadRow_});
    statusGroup_->setObjectName(QStringLiteral("updateStatusGroup"));
    pageLayout()->addStretch(1);

    // The group fades in and slides down from the top edge as it appears, and back as it goes.
    statusReveal_ = new SettingsKitUI::Reveal(*statusGroup_);

    connect(checkButton_, &StyledButton::clicked, this, &UpdatesSettingsSection::checkNow);
    connect(availableButton_, &StyledButton::clicked, this, &UpdatesSettingsSection::showUpdateView);
    connect(details, &StyledButton::clicked, this, &UpdatesSettingsSection::showUpdateView);

    // A changed switch applies to the updates at once (not the first showing).
    connect(&settings_, &AppSettings::settingChanged, this, [this](const QString& key) {
        // Only the two update switches restart the manager; changes to other settings are ignored
        // here.
        if (key == kAutomaticUpdateCheck || key == kAutomaticUpdateDownload)
            manager_.restartUpdates();
    });
    // Any of these manager signals reruns refresh, which rebuilds the whole page state rather than
    // patching a single row.
    for (auto signal : {&UpdateManager::availableUpdateChanged, &UpdateManager::isDownloadingChanged,
                        &UpdateManager::downloadProgressChanged, &UpdateManager::lastErrorChanged,
                        &UpdateManager::isCheckingForUpdatesChanged, &UpdateManager::updaterChanged})
        connect(&manager_, signal, this, &UpdatesSettingsSection::refresh);
    // An initial refresh makes the page show the manager's state as it is at construction.
    refresh();
}

bool UpdatesSettingsSection::showsUpdateStatus() const
{
    return statusReveal_ && statusReveal_->isShown();
}

void UpdatesSettingsSection::checkNow()
{
    // The flag is set before the check starts, so the button is disabled at once, even before the
    // manager reports that it is checking.
    isCheckingForUpdates_ = true;
    refresh();
    // It runs to its end even when the page goes first.
    QPointer<UpdatesSettingsSection> self(this);
    // The callback holds only a guarded pointer to the page. If the page is destroyed while the
    // check runs, the callback returns without touching it.
    whenEnded(manager_.checkForUpdates(false), &manager_, [self](const QFuture<void>&) {
        if (!self)
            return;
        self->isCheckingForUpdates_ = false;
        self->refresh();
    });
}

void UpdatesSettingsSection::showUpdateView()
{
    // Only one sheet is open at a time; sheet_ is a QPointer that goes null when the sheet is
    // deleted on close, which allows a new one. Nothing opens without both a facade and a known
    // update.
    if (sheet_ || !manager_.updater() || !manager_.availableUpdate())
        return;
    sheet_ = openUpdateSheet(this, *manager_.updater(), *manager_.availableUpdate(), manager_.currentVersion(),
                             settings_.userDefaults());
}

void UpdatesSettingsSection::refresh()
{
    if (!checkButton_)
        return;  // not configured: nothing changes
    const auto& available = manager_.availableUpdate();
    availableButton_->setVisible(available.has_value());
    checkButton_->setVisible(!available);
    // The check button stays disabled while either this page's own check or any check in the
    // manager is running.
    checkButton_->setEnabled(!isCheckingForUpdates_ && !manager_.isCheckingForUpdates());

    const auto& error = manager_.lastError();
    lastErrorRow_->setVisible(error.has_value());
    if (error)
        lastErrorRow_->descriptionLabel()->setText(updateErrorText(*error));

    availableRow_->setVisible(available.has_value());
    if (available)
        availableRow_->descriptionLabel()->setText(QStringLiteral("Version %1 is ready to install").arg(available->version));
    const auto& progress = manager_.downloadProgress();
    // The download row needs both a running download and progress figures, so a download that has
    // not reported progress yet keeps the row hidden while the status group already shows.
    const bool downloading = manager_.isDownloading() && progress.has_value();
    downloadRow_->setVisible(downloading);
    if (downloading) {
        // The percent is truncated, not rounded: a percentComplete of 0.456 shows "45%", the same
        // as the track's accessible value.
        percent_->setText(QStringLiteral("%1%").arg(static_cast<int>(std::floor(progress->percentComplete * 100))));
        progress_->setFraction(progress->percentComplete);
    }

    // The status group shows while an update is known or a download runs. setShown is called only
    // when the wanted state differs from the current one, so repeated refreshes during a download
    // do not call it again.
    const bool status = available || manager_.isDownloading();
    if (status != statusReveal_->isShown())
        statusReveal_->setShown(status, SettingsKitUI::Motion::easeInOut(0.2));

    // The sheet has nothing to show once the update or the facade is gone.
    if (sheet_ && (!available || !manager_.updater()))
        sheet_->close();
}

}  // namespace ondral
