#pragma once

#include "SettingsKitUI/SettingsControl.h"
#include "dictation/CustomPreset.h"
#include "dictation/TranscriptionPreset.h"

#include <QHash>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <memory>

class QDialog;
class QLabel;
class QMenu;
class QScrollArea;
class QVBoxLayout;

namespace ondral {

class ContentHeightFitter;
class CustomPresetEditor;
class PresetChooserModel;
class PresetManager;
class PlainSymbolButton;

namespace platform {
class Clock;
}

// A compact row of the chooser: the preset's symbol, its name, a check in
// the system blue while it is selected (the symbol turns blue and the name
// bold too) and, for presets the backend rewrites, a small cloud. The row is
// tinted while the pointer is over it. A click or Space chooses it.
class CompactPresetMenuItem : public SettingsKitUI::PaintedButton {
    Q_OBJECT
public:
    CompactPresetMenuItem(const QString& symbol, const QString& name, bool showsCloud, QWidget* parent = nullptr);
    explicit CompactPresetMenuItem(TranscriptionPreset preset, QWidget* parent = nullptr);

    QString symbol() const { return symbol_; }
    bool showsCloud() const { return cloud_; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void setSymbol(const QString& symbol);
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    bool cloud_;
    bool selected_ = false;
};

// A custom preset's row: the same look, never a cloud, the name cut to one
// line, and a context menu with "Edit" and "Delete".
class CompactCustomPresetMenuItem : public CompactPresetMenuItem {
    Q_OBJECT
public:
    explicit CompactCustomPresetMenuItem(const CustomPreset& preset, QWidget* parent = nullptr);

    void setPreset(const CustomPreset& preset);
    // The context menu's entries; built when it opens.
    QMenu* makeContextMenu();

signals:
    void editRequested();
    void deleteRequested();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};

// "Create Custom Preset" at the foot of the chooser, on a faint blue fill.
class CreatePresetButton : public SettingsKitUI::PaintedButton {
    Q_OBJECT
public:
    explicit CreatePresetButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The compact preset chooser, 220 wide: a header with a close button, then
// (scrolling beyond 300) the built-in presets under "SYSTEM", the custom ones
// under "CUSTOM" when there are any (with a note that their instructions are
// not applied yet), and "Create Custom Preset". Choosing a row selects that
// preset and asks to be closed; creating, editing (a custom row's context
// menu) and deleting (the same menu, after a confirmation) keep the chooser
// open. Drawn in the desktop's own colours.
class PresetChooser : public QWidget {
    Q_OBJECT
public:
    PresetChooser(std::unique_ptr<PresetChooserModel> model, const platform::Clock& clock, QWidget* parent = nullptr);
    ~PresetChooser() override;

    PresetChooserModel& model() const { return *model_; }

    QList<CompactPresetMenuItem*> systemRows() const { return systemRows_; }
    // The custom rows shown, in list order.
    QList<CompactCustomPresetMenuItem*> customRows() const;
    CompactCustomPresetMenuItem* customRow(const QUuid& id) const { return customRows_.value(id); }
    // The "CUSTOM" title and the note that their instructions are not
    // applied, shown with the custom rows.
    QLabel* customTitle() const { return customTitle_; }
    QLabel* customNote() const { return customNote_; }
    CreatePresetButton* createButton() const { return create_; }
    PlainSymbolButton* closeButton() const { return close_; }
    QScrollArea* scrollArea() const { return scroll_; }
    // The editor while it is open.
    CustomPresetEditor* editor() const;
    // Whether a window of the chooser (the editor, a confirmation, a context menu) is open.
    bool hasOpenDialog() const;

private:
    void updateRows();
    void updateSelection();
    void openEditor();
    void askToDelete(const QUuid& id);
    void returnFocusAfter(QDialog* dialog);

    std::unique_ptr<PresetChooserModel> model_;
    const platform::Clock& clock_;
    QList<CompactPresetMenuItem*> systemRows_;
    QVBoxLayout* contentLayout_;
    QWidget* customDivider_;
    QLabel* customTitle_;
    QLabel* customNote_;
    QWidget* createDivider_;
    QHash<QUuid, CompactCustomPresetMenuItem*> customRows_;
    CreatePresetButton* create_;
    PlainSymbolButton* close_;
    QScrollArea* scroll_;
    ContentHeightFitter* listHeight_;
    QWidget* content_;
    QPointer<CustomPresetEditor> editor_;
};

// The chooser in a small frameless window of its own, shown at a point (the
// tray icon, the overlay's preset label) like a popover: choosing a preset,
// the close button or Escape closes it, and so does switching to another
// window while none of its dialogs is open. It deletes itself once closed.
class PresetChooserPopover : public QWidget {
    Q_OBJECT
public:
    // Shows a chooser over `manager` with its top left at `globalPosition`,
    // moved as needed to lie wholly on that screen.
    static PresetChooserPopover* popUp(PresetManager& manager, const QPoint& globalPosition);

    PresetChooserPopover(PresetManager& manager, const platform::Clock& clock, QWidget* parent = nullptr);

    PresetChooser* chooser() const { return chooser_; }
    void showAt(const QPoint& globalPosition);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    PresetChooser* chooser_;
};

}  // namespace ondral
