#pragma once

#include "SettingsKitUI/Choice.h"
#include "SettingsKitUI/SettingsControl.h"

#include <optional>

namespace SettingsKitUI {

class AnimatedValue;

// One card of the vertical segmented control: its title and its symbol.
struct SegmentCard {
    QString title;
    std::optional<QString> symbol;
};

// A row of equally wide cards, each a rounded tile with a symbol above a
// title of at most two lines (cut with an ellipsis). A click selects the
// card's case; the card under the pointer grows slightly and its tile
// brightens. Fixed colours (white at low opacities, the desktop's accent);
// only the outer margin comes from the theme. Left and Right choose from
// the keyboard.
class VerticalSegmentedControlCore : public SettingsControl {
    Q_OBJECT
public:
    // `selection`: the position of the selected card, -1 when none is selected.
    VerticalSegmentedControlCore(QList<SegmentCard> cards, Binding<int> selection, QWidget* parent = nullptr);

    QList<SegmentCard> cards() const { return cards_; }
    std::optional<int> selectedCard() const;
    std::optional<int> hoveredCard() const { return hovered_; }
    QRectF cardRect(int index) const;
    QRectF tileRect(int index) const;
    // The title's lines as drawn at the current width (at most two).
    QStringList titleLines(int index) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QAccessible::Role accessibleRole() const override { return QAccessible::PageTabList; }
    QString accessibleValue() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    qreal cardWidth(qreal width) const;
    int cardHeight(qreal width) const;
    std::optional<int> cardAt(QPointF point) const;
    void choose(int index);
    void refresh();
    void setHovered(std::optional<int> index);

    QList<SegmentCard> cards_;
    Binding<int> selection_;
    std::optional<int> hovered_;
    QList<AnimatedValue*> hover_;
    QList<AnimatedValue*> selected_;
};

// The vertical segmented control for an option type: all its cases (or the
// given ones, in their order), titled by `titles` or else by the raw value.
template <Choice T>
class VerticalSegmentedControl : public VerticalSegmentedControlCore {
public:
    VerticalSegmentedControl(Binding<T> selection, std::optional<QList<T>> options, const SymbolMap<T>& icons,
                             const SymbolMap<T>& titles, QWidget* parent = nullptr)
        : VerticalSegmentedControl(selection, options ? *options : ChoiceTraits<T>::allCases(), icons, titles,
                                   parent)
    {
    }

private:
    VerticalSegmentedControl(Binding<T> selection, const QList<T>& options, const SymbolMap<T>& icons,
                             const SymbolMap<T>& titles, QWidget* parent)
        : VerticalSegmentedControlCore(cardsFor(options, icons, titles), choice::positionIn(options, selection),
                                       parent)
    {
    }

    static std::optional<QString> entry(const SymbolMap<T>& map, const T& value)
    {
        for (const auto& [key, text] : map) {
            if (key == value)
                return text;
        }
        return std::nullopt;
    }

    static QList<SegmentCard> cardsFor(const QList<T>& options, const SymbolMap<T>& icons, const SymbolMap<T>& titles)
    {
        QList<SegmentCard> cards;
        for (const T& option : options)
            cards << SegmentCard{entry(titles, option).value_or(ChoiceTraits<T>::rawValue(option)), entry(icons, option)};
        return cards;
    }
};

}  // namespace SettingsKitUI
