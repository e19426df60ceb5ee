#pragma once

#include "SettingsKitUI/Choice.h"
#include "SettingsKitUI/SettingsControl.h"

#include <optional>

namespace SettingsKitUI {

class AnimatedValue;

// The drop-down presentation of a choice: a header with the selected case's
// text and a chevron; a click opens a list of every case below it (the
// picker grows and pushes what follows down), a click on a case selects it
// and closes the list, a click in the list's gaps closes it. From the
// keyboard: Space or Return opens, Up and Down move through the cases,
// Return chooses, Escape closes.
class MenuPickerCore : public SettingsControl {
    Q_OBJECT
public:
    MenuPickerCore(ChoiceTexts texts, Binding<int> selection, QWidget* parent = nullptr);

    bool isExpanded() const { return expanded_; }
    void setExpanded(bool expanded);
    int count() const { return static_cast<int>(texts_.size()); }
    // The text in the header: the selected case's, empty when the value is not a case.
    QString headerText() const;
    // The chevron's turn, 0 (down) to 180 degrees, as drawn now.
    qreal chevronAngle() const;
    // Where the header and the rows lie, in widget coordinates (rows only while open).
    QRectF headerRect() const;
    QRectF rowRect(int index) const;
    std::optional<int> hoveredRow() const { return hoveredRow_; }
    // Re-reads the cases and the selection.
    void refresh();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QAccessible::Role accessibleRole() const override { return QAccessible::ComboBox; }
    QString accessibleValue() const override { return headerText(); }
    QAccessible::State accessibleState() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    qreal headerHeight() const;
    qreal rowHeight() const;
    qreal listHeight() const;
    std::optional<int> rowAt(QPointF point) const;
    void choose(int index);

    ChoiceTexts readTexts_;
    Binding<int> selection_;
    QStringList texts_;
    bool expanded_ = false;
    std::optional<int> hoveredRow_;
    AnimatedValue* chevron_;
    AnimatedValue* presence_;
};

// The drop-down presentation for an option type.
template <Choice T>
class MenuPicker : public MenuPickerCore {
public:
    explicit MenuPicker(Binding<T> selection, QWidget* parent = nullptr)
        : MenuPickerCore(choice::texts<T>(), choice::position(selection), parent)
    {
    }
};

}  // namespace SettingsKitUI
