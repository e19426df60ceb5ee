#pragma once

#include "SettingsKitUI/SettingsControl.h"
#include "dictation/CustomPreset.h"
#include "dictation/TranscriptionPreset.h"
#include "platform/Scheduler.h"

#include <QHash>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <memory>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace SettingsKitUI {
class AnimatedValue;
}

namespace ondral {

class ContentHeightFitter;
class CustomPresetEditor;
class PresetManager;
class PresetsPageModel;
class StyledButton;
class PlainSymbolButton;

namespace platform {
class Clock;
}

// How long ago `then` was, as of `now`, in a few words ("5 min ago").
QString elapsedTimeText(const QDateTime& then, const QDateTime& now);

// A built-in preset as a selectable card: a coloured tile with its symbol,
// its name and description, a cloud for the presets the backend rewrites, and
// a green check while it is the active preset. A click or Space selects it.
class SystemPresetCard : public SettingsKitUI::PaintedButton {
    Q_OBJECT
public:
    explicit SystemPresetCard(TranscriptionPreset preset, QWidget* parent = nullptr);

    TranscriptionPreset preset() const { return preset_; }
    bool isActive() const { return active_; }
    void setActive(bool active);
    // Where the check mark stands while the preset is active.
    QRectF checkmarkRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TranscriptionPreset preset_;
    bool active_ = false;
};

// One custom preset in the list: an orange tile with its symbol, the name
// and the description on one line, and at the trailing edge a green check
// while it is active, else how long ago it was last used, which gives way to
// the edit and duplicate buttons as they fade in while the pointer is over
// the row. The texts take the rest of the row. A single click (or Space)
// makes it active; a double click (or Return) picks it in the list; a picked
// row is tinted blue.
class CustomPresetRow : public QWidget {
    Q_OBJECT
public:
    explicit CustomPresetRow(const CustomPreset& preset, QWidget* parent = nullptr);

    const CustomPreset& preset() const { return preset_; }
    void setPreset(const CustomPreset& preset);
    bool isSelected() const { return selected_; }
    bool isActive() const { return active_; }
    void setState(bool selected, bool active);
    // Where the check mark stands while the preset is active: where the
    // built-in presets' cards have theirs.
    QRectF checkmarkRect() const;
    // The name as drawn: shortened only where the row has no room for it.
    QString shownName() const;
    // Shown while the row is not active; empty shows nothing.
    QString lastUsedText() const { return lastUsed_; }
    void setLastUsedText(const QString& text);
    // Duplicating is offered only below the limit.
    void setDuplicateEnabled(bool enabled);

    bool isHovered() const { return hovered_; }
    // The edit buttons' opacity as drawn now.
    qreal buttonsOpacity() const;
    PlainSymbolButton* editButton() const { return edit_; }
    PlainSymbolButton* duplicateButton() const { return duplicate_; }

    QSize sizeHint() const override;

signals:
    void tapped();
    void selected();
    void editRequested();
    void duplicateRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateButtons();
    QRectF lastUsedRect() const;
    QRectF textsRect() const;

    CustomPreset preset_;
    bool selected_ = false;
    bool active_ = false;
    bool hovered_ = false;
    bool afterDoubleClick_ = false;
    QString lastUsed_;
    SettingsKitUI::FocusRing focusRing_;
    PlainSymbolButton* edit_;
    PlainSymbolButton* duplicate_;
    SettingsKitUI::AnimatedValue* buttons_;
};

// The framed bar under the custom presets: "Add Preset", "Delete" while a
// preset is picked, and the count against the limit.
class PresetsToolbar : public QWidget {
    Q_OBJECT
public:
    explicit PresetsToolbar(QWidget* parent = nullptr);

    StyledButton* addButton() const { return add_; }
    StyledButton* deleteButton() const { return delete_; }
    QLabel* counter() const { return counter_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StyledButton* add_;
    StyledButton* delete_;
    QLabel* counter_;
};

// The Presets page of the settings window: the four built-in presets as
// cards, the user's custom presets as rows with create, edit, duplicate and
// delete (under a note that their instructions are not applied yet), over a
// PresetsPageModel. The editor opens as a window-modal dialog
// over the page; "Delete" asks first.
class PresetsSettingsSection : public QWidget {
    Q_OBJECT
public:
    // The application's page: the shared preset manager, the system clock and
    // the main thread's timers.
    explicit PresetsSettingsSection(QWidget* parent = nullptr);
    PresetsSettingsSection(PresetManager& manager, const platform::Clock& clock, platform::Scheduler& scheduler,
                           QWidget* parent = nullptr);
    ~PresetsSettingsSection() override;

    PresetsPageModel& model() const { return *model_; }

    QList<SystemPresetCard*> cards() const { return cards_; }
    SystemPresetCard* card(TranscriptionPreset preset) const;
    // The rows shown, in list order.
    QList<CustomPresetRow*> rows() const;
    CustomPresetRow* row(const QUuid& id) const { return rows_.value(id); }
    QWidget* emptyView() const { return empty_; }
    QScrollArea* presetList() const { return list_; }
    PresetsToolbar* toolbar() const { return toolbar_; }
    // The editor while it is open.
    CustomPresetEditor* editor() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateCards();
    void updateRows();
    void updateViewState();
    void updateLastUsed();
    void openEditor();
    void askToDelete();

    std::unique_ptr<PresetsPageModel> model_;
    platform::Scheduler& scheduler_;
    platform::ScheduledTaskHandle clockTick_;
    QList<SystemPresetCard*> cards_;
    QWidget* empty_;
    QScrollArea* list_;
    ContentHeightFitter* listHeight_;
    QVBoxLayout* rowsLayout_;
    QHash<QUuid, CustomPresetRow*> rows_;
    PresetsToolbar* toolbar_;
    QPointer<CustomPresetEditor> editor_;
};

}  // namespace ondral
