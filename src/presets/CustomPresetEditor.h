#pragma once

#include "SettingsKitUI/SettingsControl.h"
#include "presets/CustomPresetDraft.h"
#include "presets/SymbolPicker.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace ondral {

class StyledButton;
class PaletteLabel;
class PlainSymbolButton;

namespace platform {
class Clock;
}

// A one-line text field of the settings pages' sheets: plain white text on a
// faint rounded fill with a thin line inside its edge.
class SettingsInputField : public QWidget {
    Q_OBJECT
public:
    explicit SettingsInputField(const QString& placeholder, QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return field_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLineEdit* field_;
};

// An example instruction text with its title and a "Use" link.
class ExamplePresetCard : public QWidget {
    Q_OBJECT
public:
    explicit ExamplePresetCard(const PresetExample& example, QWidget* parent = nullptr);

    QAbstractButton* useButton() const { return use_; }

signals:
    void used();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QAbstractButton* use_;
};

// The preset's symbol on the editor's header, painted in a blue-to-purple
// gradient; clicking it opens the icon picker.
class PresetIconButton : public SettingsKitUI::PaintedButton {
    Q_OBJECT
public:
    explicit PresetIconButton(QWidget* parent = nullptr);

    QString symbol() const { return symbol_; }
    void setSymbol(const QString& symbol);
    QSize sizeHint() const override { return {52, 52}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
};

// The dialog in which the user creates a custom preset or changes one: name,
// icon, optional description and instructions, each text with a live counter,
// two example instruction texts and an icon picker. The texts are never cut
// while typing; the save button is disabled while the draft is not valid.
// Saving hands the finished preset to `onSave`, then closes the dialog; the
// caller stores it. Cancel, the close button and Escape close it unsaved;
// Escape, which is easily pressed by mistake, asks first when the draft
// was changed. A counter over its limit shows in
// the theme's error colour, and beside a disabled save button stands why.
// Return saves while the save button is enabled (in the instructions it
// starts a new line).
class CustomPresetEditor : public QDialog {
    Q_OBJECT
public:
    using OnSave = std::function<void(const CustomPreset&)>;

    CustomPresetEditor(std::optional<CustomPreset> editing, OnSave onSave, const platform::Clock& clock,
                       QWidget* parent = nullptr);
    ~CustomPresetEditor() override;

    // Opens an editor window-modal over `parent`'s window without blocking;
    // it deletes itself once closed.
    static CustomPresetEditor* present(QWidget* parent, std::optional<CustomPreset> editing,
                                       const platform::Clock& clock, OnSave onSave);

    const CustomPresetDraft& draft() const { return draft_; }

    PresetIconButton* iconButton() const { return iconButton_; }
    QLabel* titleLabel() const { return title_; }
    QLineEdit* nameField() const { return name_; }
    QLineEdit* descriptionField() const { return description_; }
    QPlainTextEdit* instructionsEditor() const { return instructions_; }
    QLabel* nameCounter() const;
    QLabel* descriptionCounter() const;
    QLabel* instructionsCounter() const;
    // Why the draft cannot be saved; hidden when it can.
    QLabel* invalidReasonLabel() const;
    QList<ExamplePresetCard*> exampleCards() const { return examples_; }
    StyledButton* saveButton() const { return save_; }
    StyledButton* cancelButton() const { return cancel_; }
    PlainSymbolButton* closeButton() const { return close_; }
    // The icon picker while it is open.
    SymbolPicker* symbolPicker() const { return picker_; }
    // The question before a changed draft is discarded, while it is open.
    QMessageBox* discardConfirmation() const { return discardConfirmation_; }

    // The save button's action: does nothing while the draft is not valid.
    void save();
    // Opens the icon picker over the editor.
    void chooseIcon();
    // Escape's action: closes the editor unsaved; a changed draft only once
    // the user agrees to discard it.
    void escape();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void updateState();

    CustomPresetDraft draft_;
    OnSave onSave_;
    const platform::Clock& clock_;
    PresetIconButton* iconButton_;
    QLabel* title_;
    QLineEdit* name_;
    QLineEdit* description_;
    QPlainTextEdit* instructions_;
    PaletteLabel* nameCounter_;
    PaletteLabel* descriptionCounter_;
    PaletteLabel* instructionsCounter_;
    PaletteLabel* invalidReason_;
    QList<ExamplePresetCard*> examples_;
    StyledButton* save_;
    StyledButton* cancel_;
    PlainSymbolButton* close_;
    QPointer<SymbolPicker> picker_;
    QPointer<QMessageBox> discardConfirmation_;
};

}  // namespace ondral
