#pragma once

#include "SettingsKitUI/Binding.h"
#include "SettingsKitUI/SettingsControl.h"
#include "SettingsKitUI/SettingsTheme.h"
#include "SettingsKitUI/SettingsToggle.h"

#include <QMessageBox>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace SettingsKitUI {
class SettingsGroup;
}

namespace ondral {

// What every settings page shares: titled cards stacked 24 apart, from the
// top; the rows of a card 16 apart.
class SectionPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGroupSpacing = 24;
    static constexpr int kRowSpacing = 16;

    explicit SectionPage(const QString& objectName, QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
    // The theme where the page stands may have changed (the page was placed,
    // shown, or a theme was set above it): restyle what the library's
    // controls do not style themselves.
    virtual void themeChanged(const SettingsKitUI::SettingsTheme& theme) { Q_UNUSED(theme); }

    // Appends a card titled `title` holding `rows` (the card takes them).
    SettingsKitUI::SettingsGroup* addGroup(const QString& title, const QList<QWidget*>& rows, int spacing = kRowSpacing);
    QVBoxLayout* pageLayout() const { return layout_; }

private:
    QVBoxLayout* layout_;
};

// A switch row named `name` (the setting it shows, for tests and tools).
SettingsKitUI::SettingsToggle* settingsToggle(const QString& name, const QString& title, const QString& description,
                                              SettingsKitUI::Binding<bool> isOn);
// The row of a setting that does nothing yet: its switch off and disabled,
// why in `description`. The stored value stays as it is.
SettingsKitUI::SettingsToggle* unavailableToggle(const QString& name, const QString& title, const QString& description);

// A confirmation: `title` as its headline and `message` below it, a "Cancel"
// button that only closes it and the action's button. It does not block:
// `confirmed` runs when the action's button is chosen. An irreversible
// action is not the default button, so Return does not confirm it.
struct Confirmation {
    QString title;
    QString message;
    QString action;
    bool destructive = false;
};
QMessageBox* openConfirmation(QWidget* parent, const Confirmation& confirmation, std::function<void()> confirmed);

// A symbol of SymbolIcons in a colour, `side` pixels square, sharp at any
// device pixel ratio.
class SymbolView : public QWidget {
    Q_OBJECT
public:
    SymbolView(const QString& name, const QColor& color, int side, QWidget* parent = nullptr);

    QString name() const { return name_; }
    QColor color() const { return color_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
    QColor color_;
};

// A button drawn as its label alone (no bezel) in the theme's primary text,
// dimmed while pressed; the display scale shrinks the drawing, not its place.
class PlainButton : public SettingsKitUI::PaintedButton {
    Q_OBJECT
public:
    explicit PlainButton(const QString& text, QWidget* parent = nullptr);

    void setDisplayScale(qreal scale);
    qreal displayScale() const { return displayScale_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal displayScale_ = 1;
};

}  // namespace ondral
