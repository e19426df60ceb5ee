#pragma once

#include "SettingsKitUI/SettingsTheme.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QWidget>

class QPainter;

namespace SettingsKitUI {

class AnimatedValue;

// Remembers whether a widget's focus came from the keyboard, so it shows a
// focus ring then and not after a click.
class FocusRing {
public:
    void focusIn(const QFocusEvent& event);
    void focusOut() { keyboard_ = false; }
    bool shows(const QWidget& widget) const { return widget.hasFocus() && keyboard_; }

private:
    bool keyboard_ = false;
};

// The base of the library's widgets: it resolves the environment (theme and
// configurations) where the widget stands, re-reads it when that may have
// changed, remembers whether focus came from the keyboard (for the focus
// ring) and gives painted controls an accessible face (role, value, state).
class SettingsControl : public QWidget {
    Q_OBJECT
public:
    explicit SettingsControl(QWidget* parent = nullptr);

    // The theme in force here, resolved now.
    SettingsTheme theme() const;
    // A theme colour resolved against this widget's palette.
    QColor color(const ThemeColor& color) const { return color.resolve(palette()); }

    // What assistive tools read; painted controls override these.
    virtual QAccessible::Role accessibleRole() const { return QAccessible::Client; }
    virtual QString accessibleValue() const { return {}; }
    virtual QAccessible::State accessibleState() const { return {}; }

protected:
    // The environment may have changed (a value set above, a new parent, a
    // palette change, first show). The default lays out and repaints again.
    virtual void environmentChanged();

    // Announces a new accessible value (call after the value changed).
    void announceValueChange();
    // Whether focus came from the keyboard, so a focus ring shows.
    bool showsFocusRing() const { return focusRing_.shows(*this); }

    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    FocusRing focusRing_;
};

// The base of the library's painted buttons (keyboard, click and accessible
// button behaviour from Qt): it repaints when the environment may have
// changed, tracks keyboard focus for the focus ring and the pointer for a
// hover look.
class PaintedButton : public QAbstractButton {
    Q_OBJECT
public:
    using QAbstractButton::QAbstractButton;

    bool isHovered() const { return hovered_; }

protected:
    bool showsFocusRing() const { return focusRing_.shows(*this); }
    // How far a hover look has come: 0 away from the pointer, 1 under it,
    // eased over 0.15 s.
    qreal hoverProgress() const;

    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setHovered(bool hovered);

    FocusRing focusRing_;
    bool hovered_ = false;
    AnimatedValue* hover_ = nullptr;  // made on the first hover
};

// Drawing helpers shared by the painted controls.

// A rounded rectangle's outline drawn inside its bounds.
void strokeInside(QPainter& painter, const QRectF& rect, qreal radius, const QPen& pen);
// A rounded rectangle's outline drawn on its edge, half inside and half outside.
void strokeCentred(QPainter& painter, const QRectF& rect, qreal radius, const QPen& pen);
// Scales what the painter draws next by `scale` about `centre`.
void scaleAbout(QPainter& painter, const QPointF& centre, qreal scale);
// The keyboard focus ring around `rect`.
void paintFocusRing(QPainter& painter, const QRectF& rect, qreal radius, const QColor& accent);
// `from` blended towards `to` by `t` (0..1), alpha included.
QColor mix(const QColor& from, const QColor& to, qreal t);

}  // namespace SettingsKitUI
