/*
 * Builds the Shortcuts settings page: three shortcut rows and a push-to-talk switch, each bound to
 * a getter and setter pair of AppSettings and read again whenever the settings object announces a
 * change. Every row sends a recorded hotkey through the ShortcutManager's check before keeping it,
 * and reports conflicts back through handleConflict, which keeps at most one alert open. Setting
 * changes arrive in settingChanged, which shows or hides the push-to-talk row and asks for the
 * shortcuts to be registered again. The manager's statesChanged makes every row read its state
 * again, and an event filter on the three recorders keeps their widths equal.
 */
#include "shortcuts/ShortcutsSettingsSection.h"

#include "shortcuts/SettingsShortcutRow.h"
#include "shortcuts/ShortcutConflictAlert.h"
#include "shortcuts/ShortcutEditing.h"
#include "shortcuts/ShortcutManager.h"

#include "core/AppSettings.h"

#include "platform/NotificationCenter.h"

#include "HotkeyKit/HotkeyRecorder.h"

#include "SettingsKitUI/Motion.h"
#include "SettingsKitUI/Reveal.h"
#include "SettingsKitUI/SettingsRows.h"
#include "SettingsKitUI/SettingsToggle.h"

#include <QMessageBox>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace ondral {

namespace {

// Keys that settingChanged compares with the key AppSettings::settingChanged reports, so a change
// goes unnoticed unless the two texts match exactly.
const QString kRecordShortcut = QStringLiteral("recordShortcut");
const QString kCyclePresetShortcut = QStringLiteral("cyclePresetShortcut");
const QString kPushToTalkShortcut = QStringLiteral("pushToTalkShortcut");
const QString kEnablePushToTalk = QStringLiteral("enablePushToTalk");

// Turns a member getter and setter of AppSettings into a binding that reads the value again on
// every settingChanged; settings is captured by reference, so it must outlive the binding.
SettingsKitUI::Binding<QString> textBinding(AppSettings& settings, QString (AppSettings::*get)() const,
                                            void (AppSettings::*set)(const QString&))
{
    return SettingsKitUI::Binding<QString>([&settings, get] { return (settings.*get)(); },
                                           [&settings, set](const QString& text) { (settings.*set)(text); })
        .observedBy(&settings, &AppSettings::settingChanged);
}

// Puts the widgets one below the other, 16 pixels apart and with no margins, in a new holder owned
// by parent; adding them to the layout reparents them into the holder.
QWidget* stack(std::initializer_list<QWidget*> widgets, QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    return holder;
}

}  // namespace

// Uses the shared ShortcutManager and the default notification centre, and writes the line for
// each registration to standard output.
ShortcutsSettingsSection::ShortcutsSettingsSection(AppSettings& settings, QWidget* parent)
    : ShortcutsSettingsSection(settings, ShortcutManager::shared(), platform::NotificationCenter::defaultCenter(),
                               HotkeyKit::writeToStandardOutput, parent)
{
}

ShortcutsSettingsSection::ShortcutsSettingsSection(AppSettings& settings, ShortcutManager& manager,
                                                   platform::NotificationCenter& notifications,
                                                   HotkeyKit::LineWriter writeLine, QWidget* parent)
    : QWidget(parent), settings_(settings), manager_(manager), notifications_(notifications), writeLine_(std::move(writeLine))
{
    setObjectName(QStringLiteral("ShortcutsSettingsSection"));
    // Builds one row: key is the name handleConflict receives for it, and identifier is what the
    // manager's check and state queries use for it.
    const auto row = [this](const QString& title, const QString& description, SettingsKitUI::Binding<QString> binding,
                            const QString& defaultText, const QString& key, const QString& identifier) {
        return new SettingsShortcutRow(
            title, description, std::move(binding), defaultText,
            [this, key](const QString& conflict, std::function<void()> useAnyway) {
                handleConflict(key, conflict, std::move(useAnyway));
            },
            [this, identifier](const HotkeyKit::Hotkey& hotkey) {
                // The check runs before a recorded hotkey is kept, and its result goes back to the
                // row.
                ShortcutCheck check = manager_.checkShortcut(hotkey, identifier);
                // Conflicts are warned of by this page's alert: registering the shortcut tells them no second time.
                if (!check.refusal)
                    manager_.conflictsShown(check.conflicts);
                return check;
            },
            [this, identifier] { return manager_.state(identifier); }, this);
    };

    recordRow_ = row(QStringLiteral("Toggle Recording"), QStringLiteral("Start/stop voice transcription"),
                     textBinding(settings_, &AppSettings::recordShortcut, &AppSettings::setRecordShortcut),
                     QStringLiteral("⇧ ⌘ R"), QStringLiteral("record"), ShortcutManager::toggleRecordingIdentifier);
    cyclePresetRow_ = row(QStringLiteral("Cycle Presets"), QStringLiteral("Switch between transcription presets"),
                          textBinding(settings_, &AppSettings::cyclePresetShortcut, &AppSettings::setCyclePresetShortcut),
                          QStringLiteral("⌥ ⌘ P"), QStringLiteral("cyclePreset"), ShortcutManager::cyclePresetsIdentifier);
    // The switch writes enablePushToTalk directly; that change comes back through settingChanged,
    // which animates the row below.
    pushToTalkToggle_ = new SettingsKitUI::SettingsToggle(
        QStringLiteral("Enable Push-to-Talk"), QStringLiteral("Hold a key to record, release to process transcription"),
        SettingsKitUI::Binding<bool>([this] { return settings_.enablePushToTalk(); },
                                     [this](bool on) { settings_.setEnablePushToTalk(on); })
            .observedBy(&settings_, &AppSettings::settingChanged),
        this);
    pushToTalkRow_ = row(QStringLiteral("Push-to-Talk Shortcut"), QStringLiteral("Hold this key combination to record"),
                         textBinding(settings_, &AppSettings::pushToTalkShortcut, &AppSettings::setPushToTalkShortcut),
                         QStringLiteral("⌘ Space"), QStringLiteral("pushToTalk"), ShortcutManager::pushToTalkIdentifier);

    // The push-to-talk row fades in and slides down from the top edge as it appears.
    pushToTalkHolder_ = new QWidget(this);
    pushToTalkHolder_->setObjectName(QStringLiteral("pushToTalkHolder"));
    auto* holderLayout = new QVBoxLayout(pushToTalkHolder_);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    holderLayout->addWidget(pushToTalkRow_, 0, Qt::AlignTop);
    // The Reveal works on the holder wrapping the row, not on the row itself.
    pushToTalkReveal_ = new SettingsKitUI::Reveal(*pushToTalkHolder_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(24);
    // The page holds two groups, 24 pixels apart: the two plain shortcuts, then the push-to-talk
    // switch above its row.
    layout->addWidget(new SettingsKitUI::SettingsGroup(QStringLiteral("Keyboard Shortcuts"),
                                                       stack({recordRow_, cyclePresetRow_}, this), this));
    layout->addWidget(new SettingsKitUI::SettingsGroup(QStringLiteral("Push-to-Talk"),
                                                       stack({pushToTalkToggle_, pushToTalkHolder_}, this), this));
    // The stretch keeps the groups at the top when the page is taller than they need.
    layout->addStretch(1);

    // The boxes share one width, so they line up down the page whatever keys
    // they show: set again whenever one's content asks for another size.
    for (SettingsShortcutRow* shortcutRow : {recordRow_, cyclePresetRow_, pushToTalkRow_})
        shortcutRow->recorder()->installEventFilter(this);
    // Aligned once here, before any layout request has arrived.
    alignRecorders();

    // The first state is set without animation, so the page opens with the row already shown or
    // hidden.
    showPushToTalkRow(settings_.enablePushToTalk(), false);
    // Every row reads its state again, the push-to-talk row as well while it is hidden.
    connect(&manager_, &ShortcutManager::statesChanged, this, [this] {
        for (SettingsShortcutRow* shortcutRow : {recordRow_, cyclePresetRow_, pushToTalkRow_})
            shortcutRow->stateChanged();
    });
    connect(&settings_, &AppSettings::settingChanged, this, &ShortcutsSettingsSection::settingChanged);
}

bool ShortcutsSettingsSection::showsPushToTalkRow() const
{
    return pushToTalkReveal_->isShown();
}

void ShortcutsSettingsSection::showPushToTalkRow(bool shown, bool animated)
{
    // Animated, the row takes 0.2 with an ease-in-out curve; otherwise nullopt is passed and the
    // change is immediate.
    pushToTalkReveal_->setShown(shown, animated ? std::optional(SettingsKitUI::Motion::easeInOut(0.2)) : std::nullopt);
}

void ShortcutsSettingsSection::settingChanged(const QString& key)
{
    // Switching push-to-talk both animates the row and registers the shortcuts again, whatever the
    // new value.
    if (key == kEnablePushToTalk) {
        showPushToTalkRow(settings_.enablePushToTalk(), true);
        scheduleRefresh();
        return;
    }
    // The push-to-talk shortcut is watched only while its row is shown.
    if (key == kRecordShortcut || key == kCyclePresetShortcut ||
        (key == kPushToTalkShortcut && settings_.enablePushToTalk()))
        scheduleRefresh();
}

bool ShortcutsSettingsSection::eventFilter(QObject* watched, QEvent* event)
{
    // A recorder asks for a layout when its content wants another size, for example after new keys
    // are recorded. Every event still goes on to the base filter, so none is swallowed here.
    if (event->type() == QEvent::LayoutRequest)
        alignRecorders();
    return QWidget::eventFilter(watched, event);
}

void ShortcutsSettingsSection::alignRecorders()
{
    // With size hints 90, 120 and 100 wide, all three recorders get a minimum width of 120.
    const std::array recorders{recordRow_->recorder(), cyclePresetRow_->recorder(), pushToTalkRow_->recorder()};
    int widest = 0;
    for (const HotkeyKit::HotkeyRecorder* recorder : recorders)
        widest = std::max(widest, recorder->sizeHint().width());
    for (HotkeyKit::HotkeyRecorder* recorder : recorders)
        recorder->setMinimumWidth(widest);
}

void ShortcutsSettingsSection::scheduleRefresh()
{
    // Registration is left to refreshShortcutsLater, with this page's manager, notification centre
    // and line writer.
    refreshShortcutsLater(manager_, notifications_, writeLine_);
}

void ShortcutsSettingsSection::handleConflict(const QString& key, const QString& description,
                                              std::function<void()> useAnyway)
{
    // The key and description stay after the alert closes, so the last conflict can still be read.
    conflictedShortcut_ = key;
    conflictDescription_ = description;
    // Any alert still open is deleted first, so only one exists at a time; alert_ is a QPointer,
    // so once the old alert is destroyed it reads null and the delete does nothing.
    delete alert_;
    alert_ = openShortcutConflictAlert(this, description, std::move(useAnyway));
    // Clearing alert_ on finished makes showingConflictAlert false as soon as the user answers,
    // even before the box is destroyed.
    connect(alert_, &QMessageBox::finished, this, [this] { alert_ = nullptr; });
}

}  // namespace ondral
