/*
 * Paints controls in the theme and gives plain Qt widgets a themed look. ThemedButton and
 * ThemedTextField read the theme each time they paint. The apply functions attach a ThemeFollower,
 * which runs a setter again whenever affectsEnvironment reports an event that may change the
 * environment. Theme colours are resolved against the parent's palette, because the widget's own
 * palette is what the setter overwrites. setColour and the style-sheet check write only when
 * something differs, and applying_ keeps the follower from running inside its own write.
 */
#include "SettingsKitUI/ThemedStyles.h"

#include "SettingsKitUI/Environment.h"
#include "SettingsKitUI/Motion.h"

#include <QAbstractScrollArea>
#include <QBoxLayout>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>

namespace SettingsKitUI {

namespace {

struct ButtonColours {
    QColor rest, pressed, border;
};

// Returns the resting fill, the pressed fill and the border for a style. Primary uses the accent
// with a 30% accent border. Secondary rests on the primary background. Preset rests on the
// secondary background but presses toward the primary one at 80%.
ButtonColours buttonColours(ThemedButton::Style style, const SettingsTheme& theme, const QPalette& palette)
{
    const QColor accent = theme.accentColor.resolve(palette);
    const QColor primary = theme.primaryBackground.resolve(palette);
    const QColor border = theme.borderColor.resolve(palette);
    switch (style) {
    case ThemedButton::Style::primary:
        return {accent, withOpacity(accent, 0.8), withOpacity(accent, 0.3)};
    case ThemedButton::Style::secondary:
        return {primary, withOpacity(primary, 0.8), border};
    case ThemedButton::Style::preset:
        return {theme.secondaryBackground.resolve(palette), withOpacity(primary, 0.8), border};
    }
    // Reached only outside the three styles; it gives default-constructed colours.
    return {};
}

// Re-applies a theme-dependent look to a plain Qt widget whenever the
// environment it stands in may have changed.
class ThemeFollower final : public QObject {
public:
    using Apply = std::function<void(QWidget&, const SettingsTheme&)>;
    // Parented to the widget, so it is deleted with it. It installs the filter and applies the
    // look once straight away.
    ThemeFollower(QWidget& widget, Apply apply) : QObject(&widget), apply_(std::move(apply))
    {
        widget.installEventFilter(this);
        apply_(widget, settingsTheme(widget));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // applying_ drops the event that the setter's own palette or style-sheet write sends back
        // while apply_ is running.
        if (affectsEnvironment(*event) && !applying_) {
            applying_ = true;  // the palette change made here comes back as an event
            auto& widget = static_cast<QWidget&>(*watched);
            apply_(widget, settingsTheme(widget));
            applying_ = false;
        }
        // Events are never consumed; the widget still handles each one.
        return false;
    }

private:
    Apply apply_;
    bool applying_ = false;
};

void setColour(QWidget& widget, std::initializer_list<QPalette::ColorRole> roles, const QColor& colour)
{
    QPalette palette = widget.palette();
    bool changed = false;
    for (QPalette::ColorRole role : roles) {
        // Only the Active and Inactive groups are set; Disabled keeps the widget's own colours.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            if (palette.color(group, role) != colour) {
                palette.setColor(group, role, colour);
                changed = true;
            }
        }
    }
    // An unchanged palette is not written again, so a run that finds nothing to change sends no
    // palette event.
    if (changed)
        widget.setPalette(palette);
}

// The palette around a plain Qt widget, which its themed look is resolved
// against: the widget's own palette is the one that look writes.
const QPalette& surroundingPalette(const QWidget& widget)
{
    // A widget with no parent resolves against its own palette.
    return widget.parentWidget() ? widget.parentWidget()->palette() : widget.palette();
}

QString styleSheetColour(const QColor& colour)
{
    // Channels are written as 0 to 255 integers, for example a half-transparent red gives
    // rgba(255, 0, 0, 128).
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alpha());
}

QString scrollBarStyleSheet(const QColor& text)
{
    // The handle uses the text colour at 30% opacity at rest, 45% under the pointer and 60% while
    // dragged. The arrow buttons are sized to nothing.
    return QStringLiteral(
               "QScrollBar { background: transparent; border: none; margin: 0; }"
               "QScrollBar:vertical { width: 8px; }"
               "QScrollBar:horizontal { height: 8px; }"
               "QScrollBar::handle { background: %1; border-radius: 3px; }"
               "QScrollBar::handle:vertical { margin: 1px 1px; min-height: 24px; }"
               "QScrollBar::handle:horizontal { margin: 1px 1px; min-width: 24px; }"
               "QScrollBar::handle:hover { background: %2; }"
               "QScrollBar::handle:pressed { background: %3; }"
               "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }"
               "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
        .arg(styleSheetColour(withOpacity(text, 0.3)), styleSheetColour(withOpacity(text, 0.45)),
             styleSheetColour(withOpacity(text, 0.6)));
}

}  // namespace

// press_ is parented to the button, so it lives exactly as long as the button.
ThemedButton::ThemedButton(Style style, QWidget* parent)
    : PaintedButton(parent), style_(style), press_(new AnimatedValue(0, this))
{
    setObjectName(QStringLiteral("ThemedButton"));
    setFocusPolicy(Qt::StrongFocus);
    // A fixed policy keeps the button at its size hint, which is the label's size.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(press_, &AnimatedValue::changed, this, qOverload<>(&QWidget::update));
    const auto animatePress = [this](bool down) {
        // The duration is read from the theme in force at each press and release, not at
        // construction.
        press_->moveTo(down ? 1 : 0, Motion::easeInOut(settingsTheme(*this).animationDuration));
    };
    connect(this, &QAbstractButton::pressed, this, [animatePress] { animatePress(true); });
    connect(this, &QAbstractButton::released, this, [animatePress] { animatePress(false); });
}

void ThemedButton::setLabel(const QSize& size, LabelPainter painter)
{
    labelSize_ = size;
    label_ = std::move(painter);
    updateGeometry();
    update();
}

qreal ThemedButton::scale() const
{
    // A press value of 0 to 1 maps to a scale of 1 to 0.95; halfway through, it is 0.975.
    return 1 - 0.05 * press_->value();
}

QSize ThemedButton::sizeHint() const
{
    // A set label decides the size; otherwise it is the text's bare size with no padding.
    if (label_)
        return labelSize_;
    return fontMetrics().size(Qt::TextSingleLine, text());
}

void ThemedButton::paintEvent(QPaintEvent*)
{
    const SettingsTheme theme = settingsTheme(*this);
    const ButtonColours colours = buttonColours(style_, theme, palette());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    // The scaling is applied before anything is drawn, so the fill, label, border and focus ring
    // shrink together.
    scaleAbout(p, bounds.center(), scale());

    p.setPen(Qt::NoPen);
    p.setBrush(mix(colours.rest, colours.pressed, press_->value()));
    p.drawRoundedRect(bounds, theme.cornerRadius, theme.cornerRadius);
    if (label_) {
        // The label's own size is centred in the bounds; a label as large as the button covers it
        // exactly.
        const QRectF labelRect(QPointF(bounds.center().x() - labelSize_.width() / 2.0,
                                       bounds.center().y() - labelSize_.height() / 2.0),
                               QSizeF(labelSize_));
        label_(p, labelRect, theme);
    } else {
        p.setPen(palette().color(QPalette::ButtonText));
        p.drawText(bounds, Qt::AlignCenter, text());
    }
    // The border is drawn after the label, so it lies over any label that reaches the edge.
    strokeInside(p, bounds, theme.cornerRadius, QPen(colours.border, theme.borderWidth));
    if (showsFocusRing())
        paintFocusRing(p, bounds, theme.cornerRadius, theme.accentColor.resolve(palette()));
}

QSize snugTextSize(const SettingsTheme& theme, const QString& text)
{
    const QFontMetricsF metrics(theme.bodyFont);
    // With padding 12, a text 40 wide and 16 high gives 40 + 16.08 by 16 + 7.92, which rounds to
    // 56 by 24.
    return QSizeF(metrics.horizontalAdvance(text) + 2 * theme.padding * 0.67,
                  metrics.height() + 2 * theme.padding * 0.33)
        .toSize();
}

ThemedTextField::ThemedTextField(QWidget* parent) : SettingsControl(parent), field_(new QLineEdit(this))
{
    setObjectName(QStringLiteral("ThemedTextField"));
    field_->setObjectName(QStringLiteral("field"));
    field_->setFrame(false);
    field_->setAutoFillBackground(false);
    field_->setFont(systemFont(13));
    setFocusProxy(field_);
    // The layout must exist before environmentChanged, which sets its margins through layout().
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(field_);
    // Called here so margins and colours are set before the first environment change arrives.
    environmentChanged();
}

void ThemedTextField::setPaddingScale(qreal horizontal, qreal vertical)
{
    horizontalScale_ = horizontal;
    verticalScale_ = vertical;
    environmentChanged();
}

void ThemedTextField::environmentChanged()
{
    const SettingsTheme t = theme();
    // With padding 12 and a horizontal scale of 0.5, the left and right margins are 6.
    const int h = qRound(t.padding * horizontalScale_);
    const int v = qRound(t.padding * verticalScale_);
    layout()->setContentsMargins(h, v, h, v);
    setColour(*field_, {QPalette::Text}, color(t.primaryText));
    // The field is left transparent so the rounded fill from paintEvent shows through it.
    setColour(*field_, {QPalette::Base, QPalette::Window}, Qt::transparent);
    // The base class runs last, after this control's margins and colours are in place.
    SettingsControl::environmentChanged();
}

void ThemedTextField::paintEvent(QPaintEvent*)
{
    const SettingsTheme t = theme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    p.setPen(Qt::NoPen);
    p.setBrush(color(t.primaryBackground));
    p.drawRoundedRect(bounds, t.cornerRadius, t.cornerRadius);
    strokeInside(p, bounds, t.cornerRadius, QPen(color(t.borderColor), t.borderWidth));
}

void applyThemedPickerStyle(QComboBox& comboBox)
{
    comboBox.setEditable(false);  // a menu, not a field
    // The follower is parented to the combo box, and it runs once now and again on each
    // environment change.
    new ThemeFollower(comboBox, [](QWidget& widget, const SettingsTheme& theme) {
        setColour(widget, {QPalette::ButtonText, QPalette::Text, QPalette::WindowText},
                  theme.secondaryText.resolve(surroundingPalette(widget)));
    });
}

void applyThemedSliderStyle(QSlider& slider)
{
    new ThemeFollower(slider, [](QWidget& widget, const SettingsTheme& theme) {
        setColour(widget, {QPalette::Highlight}, theme.accentColor.resolve(surroundingPalette(widget)));
    });
}

void applyThemedScrollBarStyle(QAbstractScrollArea& area)
{
    // Both bars are styled, including a horizontal bar the area may keep hidden.
    for (QScrollBar* bar : {area.verticalScrollBar(), area.horizontalScrollBar()}) {
        new ThemeFollower(*bar, [](QWidget& widget, const SettingsTheme& theme) {
            // A style sheet gives the bar a palette of its own.
            const QString sheet = scrollBarStyleSheet(theme.primaryText.resolve(surroundingPalette(widget)));
            // Comparing first means setting the same sheet again is skipped.
            if (widget.styleSheet() != sheet)
                widget.setStyleSheet(sheet);
        });
    }
}

QScrollArea* themedScrollArea(QWidget* content, const QString& objectName, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(objectName);
    scroll->setFrameShape(QFrame::NoFrame);
    // Resizable content follows the area's width, so with the horizontal bar off it scrolls only
    // up and down.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    applyThemedScrollBarStyle(*scroll);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(content);
    content->setAutoFillBackground(false);  // setWidget() turned it on
    return scroll;
}

}  // namespace SettingsKitUI
