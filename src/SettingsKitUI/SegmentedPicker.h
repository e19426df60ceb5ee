#pragma once

#include "SettingsKitUI/Choice.h"
#include "SettingsKitUI/SettingsControl.h"

#include <QRectF>

#include <optional>

namespace SettingsKitUI {

class AnimatedValue;
struct Motion;

// The arithmetic of the segmented control, for a control `width` wide with
// `count` segments.
namespace segmented {
// The segment under x: trunc(x / width * count), clamped to the segments.
int indexAt(qreal x, qreal width, int count);
// The selection indicator on segment `position` (fractional while it moves):
// 8 narrower than a segment and 32 tall, centred in the 40-tall control.
QRectF indicatorRect(qreal width, int count, qreal position);
// The symbol a case shows by default, from its text: whole-text, case-blind
// matches of a few keywords ("fast" is "hare", "top left" "arrow.up.left", ...).
std::optional<QString> defaultIcon(const QString& description);
}  // namespace segmented

// The horizontal segmented control: equal segments side by side, a springy
// indicator on the chosen one, hover that grows a segment a little and
// brightens it, and a press that selects the segment under the pointer and
// keeps selecting while dragged sideways (one write per change). Left and
// Right choose from the keyboard.
class SegmentedPickerCore : public SettingsControl {
    Q_OBJECT
public:
    SegmentedPickerCore(ChoiceTexts texts, Binding<int> selection, SymbolLookup symbols, QWidget* parent = nullptr);

    int count() const { return static_cast<int>(texts_.size()); }
    QStringList texts() const { return texts_; }
    // The position of the selection, 0 when the value is not a case.
    int selectedIndex() const;
    // The symbol segment `index` shows: the caller's, else the default, else none.
    std::optional<QString> symbolAt(int index) const;
    std::optional<int> hoveredIndex() const { return hovered_; }
    bool isDragging() const { return dragging_; }
    std::optional<int> dragStartIndex() const { return dragStart_; }
    // The indicator as drawn now, and the motion of its latest move.
    QRectF indicatorRect() const;
    Motion indicatorMotion() const;
    // Re-reads the cases and the selection.
    void refresh();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QAccessible::Role accessibleRole() const override { return QAccessible::PageTabList; }
    QString accessibleValue() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void select(int index);
    void setHovered(std::optional<int> index);
    void syncHoverAnimations();

    ChoiceTexts readTexts_;
    Binding<int> selection_;
    SymbolLookup symbols_;
    QStringList texts_;
    std::optional<int> hovered_;
    bool dragging_ = false;
    std::optional<int> dragStart_;
    AnimatedValue* indicator_;
    AnimatedValue* dragStroke_;
    QList<AnimatedValue*> hover_;
};

// The segmented control for an option type.
template <Choice T>
class SegmentedPicker : public SegmentedPickerCore {
public:
    explicit SegmentedPicker(Binding<T> selection, std::optional<SymbolMap<T>> icons = std::nullopt,
                             QWidget* parent = nullptr)
        : SegmentedPickerCore(choice::texts<T>(), choice::position(selection), choice::symbols<T>(icons), parent)
    {
    }

    static std::optional<QString> defaultIcon(const T& value)
    {
        return segmented::defaultIcon(ChoiceTraits<T>::description(value));
    }
};

}  // namespace SettingsKitUI
