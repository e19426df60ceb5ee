#pragma once

#include "SettingsKitUI/SettingsTheme.h"

#include <QColor>
#include <QLabel>
#include <QString>

#include <functional>

class QDialog;
class QMessageBox;
class QScrollArea;
class QVBoxLayout;
class QWidget;

// Pieces the presets views share.
namespace ondral {

class PlainSymbolButton;

// Said wherever a custom preset is made or chosen.
inline const QString kCustomInstructionsNotApplied =
    QStringLiteral("Instructions of custom presets are not applied yet: dictations are pasted without them.");

// Asks before something is lost for good: a warning with `title` and
// `message` over `parent`'s window in its colours, and the buttons "Cancel"
// (the default, and Escape's) and `action` (named "confirmButton"). It does
// not block; `onConfirm` runs only when `action` is chosen. The box deletes
// itself once closed.
QMessageBox* askBeforeDestroying(QWidget* parent, const QString& title, const QString& message, const QString& action,
                                 std::function<void()> onConfirm);

// Asks before a custom preset is deleted: "Delete Preset", the name in the
// question, and the buttons "Cancel" and "Delete". The box is window-modal
// over `parent`'s window and does not block; `onDelete` runs only when
// "Delete" is chosen. The box deletes itself once closed.
QMessageBox* askToDeletePreset(QWidget* parent, const QString& name, std::function<void()> onDelete);

// Sets a sheet up: its title, its fixed size (less where its screen is
// smaller; a part of it must scroll then), centred over its parent's window,
// the application's window look whatever view opens it, and a column
// without margins or spacing for its parts, which is returned.
QVBoxLayout* setUpSheet(QDialog& sheet, const QString& title, const QSize& size);

// The round cross that closes a sheet or the chooser, `size` pixels.
PlainSymbolButton* makeCloseButton(int size, QWidget* parent);

// A line across a view, one pixel of `color`.
QWidget* makeDivider(const QColor& color, QWidget* parent);

// Keeps a scroll area as tall as its content, within `minimum` and
// `maximum` (beyond that the content scrolls): at once, whenever the content
// lays out again, and when fit() is called after a change of the content.
class ContentHeightFitter : public QObject {
public:
    ContentHeightFitter(QScrollArea& scrollArea, int minimum, int maximum);
    void fit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QScrollArea& scrollArea_;
    int minimum_;
    int maximum_;
};

// A label in a colour taken from the palette around it (by default the
// subdued text colour), kept in step when it moves to another parent or the
// colours around it change.
class PaletteLabel : public QLabel {
    Q_OBJECT
public:
    PaletteLabel(const QString& text, const QFont& font,
                 const SettingsKitUI::ThemeColor& color = SettingsKitUI::secondaryColor(), QWidget* parent = nullptr);

    void setColor(const SettingsKitUI::ThemeColor& color);

protected:
    bool event(QEvent* event) override;

private:
    void restyle();

    SettingsKitUI::ThemeColor color_;
};

}  // namespace ondral
