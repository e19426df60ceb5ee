/*
 * Builds and runs the settings row for one global shortcut. The constructor lays out a column of
 * four labels beside a hotkey recorder. The recorder asks hotkey() what to display and hands each
 * recording to setHotkey, which checks it and stores its display text through the binding, either
 * directly or later through the conflict handler's use-anyway callback. Each change of the stored
 * text runs stateChanged, which refreshes the recorder and the problem label from the registration
 * state. showRefusal merges the recorder's own refusal with the last check's, and
 * environmentChanged restyles labels and spacing from the theme.
 */
#include "shortcuts/SettingsShortcutRow.h"

#include "shortcuts/ShortcutConflictAlert.h"
#include "shortcuts/ShortcutEditing.h"

#include "HotkeyKit/HotkeyRecorder.h"

#include "SettingsKitUI/SettingsRows.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>

namespace ondral {

namespace {

QLabel* label(const QString& text, QWidget* parent, const char* objectName)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(objectName));
    label->setTextFormat(Qt::PlainText);  // shown verbatim
    return label;
}

}  // namespace

SettingsShortcutRow::SettingsShortcutRow(const QString& title, const QString& description,
                                         SettingsKitUI::Binding<QString> shortcut, QString defaultShortcut,
                                         ConflictHandler onConflict, Checker check, StateReader state, QWidget* parent)
    : SettingsControl(parent),
      shortcut_(std::move(shortcut)),
      defaultShortcut_(std::move(defaultShortcut)),
      onConflict_(std::move(onConflict)),
      check_(std::move(check)),
      state_(std::move(state))
{
    setObjectName(QStringLiteral("SettingsShortcutRow"));
    // A margin-free column holding the across row; its spacing comes from the theme in
    // environmentChanged.
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);
    auto* across = new QHBoxLayout;
    outer_->addLayout(across);

    texts_ = new QVBoxLayout;
    title_ = label(title, this, "title");
    description_ = label(description, this, "description");
    description_->setWordWrap(true);
    // The refusal and problem labels start empty and hidden; showRefusal and stateChanged show
    // them only while they hold text.
    refusal_ = label(QString(), this, "refusal");
    refusal_->setWordWrap(true);
    refusal_->hide();
    problem_ = label(QString(), this, "problem");
    problem_->setWordWrap(true);
    problem_->hide();
    texts_->addWidget(title_);
    texts_->addWidget(description_);
    texts_->addWidget(refusal_);
    texts_->addWidget(problem_);
    // Stretch 1 gives the texts all spare width, so the recorder keeps its own size at the
    // trailing edge.
    across->addLayout(texts_, 1);
    across->setAlignment(texts_, Qt::AlignVCenter);

    // The recorder keeps no hotkey of its own here: it reads through hotkey() and writes through
    // setHotkey, so the check and the binding decide what it shows.
    recorder_ = new HotkeyKit::HotkeyRecorder([this] { return hotkey(); },
                                              [this](const HotkeyKit::Hotkey& recorded) { setHotkey(recorded); },
                                              QStringLiteral("Click to set"), true, HotkeyKit::HotkeyDisplayMode::physicalKeys,
                                              this);
    recorder_->setAccessibleName(title);
    // In the box, a sentence would widen the row past the page: it wraps
    // under the description instead.
    recorder_->setShowsRefusal(false);
    across->addWidget(recorder_, 0, Qt::AlignVCenter);
    // Each change of the recorder's model may bring or clear a refusal for a pressed key, so the
    // refusal label is recomputed then.
    connect(&recorder_->model(), &HotkeyKit::HotkeyRecorderModel::changed, this, &SettingsShortcutRow::showRefusal);

    // What the row shows always follows the stored text.
    shortcut_.observe(this, [this] { stateChanged(); });
    // Applies the theme and shows the current state once at construction, so the row is complete
    // before any change arrives.
    environmentChanged();
    stateChanged();
}

std::optional<HotkeyKit::Hotkey> SettingsShortcutRow::hotkey() const
{
    // With no state reader every call counts as no registration yet, so the row falls back to the
    // stored text or the default.
    return shownHotkey(state_ ? state_() : std::nullopt, shortcut_.value(), defaultShortcut_);
}

void SettingsShortcutRow::stateChanged()
{
    // Makes the recorder read hotkey() again. The problem label shows only when shownProblem
    // returns text, which needs a registration made from the current stored text.
    recorder_->hotkeyChanged();
    const QString problem = shownProblem(state_ ? state_() : std::nullopt, shortcut_.value());
    problem_->setText(problem);
    problem_->setVisible(!problem.isEmpty());
}

void SettingsShortcutRow::setHotkey(const HotkeyKit::Hotkey& hotkey)
{
    // No checker gives an empty ShortcutCheck: no refusal and no conflicts, so the hotkey is
    // stored directly. checkRefusal_ is set or cleared on every recording, so an old refusal
    // disappears once an acceptable combination arrives.
    const ShortcutCheck check = check_ ? check_(hotkey) : ShortcutCheck{};
    checkRefusal_ = check.refusal ? refusalText(hotkey, *check.refusal) : QString();
    showRefusal();
    if (check.refusal)
        return;
    const QString text = hotkey.displayString();
    // Only the first conflict is worded. With no handler, a conflicting combination is stored as
    // if it had none.
    if (!check.conflicts.empty() && onConflict_) {
        // Stored, and so grabbed, only once the user chose to use it anyway.
        onConflict_(conflictSentence(hotkey, check.conflicts.front()), [row = QPointer(this), text] {
            // The QPointer drops the answer when the row has been destroyed before the user chose.
            if (row)
                row->shortcut_.setValue(text);
        });
        return;
    }
    // Storing fires the observer set in the constructor, which refreshes the recorder and the
    // problem label.
    shortcut_.setValue(text);
}

void SettingsShortcutRow::showRefusal()
{
    // The key refused while recording, else the combination refused last.
    const QString& pressed = recorder_->model().refusal();
    // The recorder's refusal wins while it is non-empty; otherwise the last check's refusal is
    // shown, and when both are empty the label hides.
    const QString& text = pressed.isEmpty() ? checkRefusal_ : pressed;
    refusal_->setText(text);
    refusal_->setVisible(!text.isEmpty());
}

void SettingsShortcutRow::environmentChanged()
{
    const SettingsKitUI::SettingsTheme t = theme();
    // Spacing is a fraction of the theme's: for spacing 16, the outer column gets qRound(4.0) = 4
    // and the text column qRound(2.0) = 2.
    outer_->setSpacing(qRound(t.spacing * 0.25));
    texts_->setSpacing(qRound(t.spacing * 0.125));
    SettingsKitUI::styleLabel(*title_, t.bodyFont, color(t.primaryText));
    SettingsKitUI::styleLabel(*description_, t.captionFont, color(t.secondaryText));
    // Both the refusal and the problem use the theme's error color in caption size, below the
    // secondary-colored description.
    SettingsKitUI::styleLabel(*refusal_, t.captionFont, color(t.errorColor));
    SettingsKitUI::styleLabel(*problem_, t.captionFont, color(t.errorColor));
    // The base class runs after the labels are styled.
    SettingsControl::environmentChanged();
}

}  // namespace ondral
