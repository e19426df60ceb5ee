/*
 * Provides the shared pieces of the settings pages. SectionPage is a base widget that stacks
 * titled cards in a vertical layout and passes environment changes to a themeChanged hook. Free
 * helpers build switch rows and a non-blocking confirmation box. SymbolView paints a named symbol,
 * and PlainButton is a button drawn as its label alone. Theme values are looked up from
 * SettingsKitUI each time they are painted or measured rather than stored, so the widgets follow
 * the theme of wherever they stand.
 */
#include "settings/SectionPage.h"

#include "SettingsKitUI/Environment.h"
#include "SettingsKitUI/SettingsRows.h"
#include "SettingsKitUI/SettingsToggle.h"
#include "SettingsKitUI/ThemedMessageBox.h"

#include "platform/SymbolIcons.h"

#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace ondral {

SectionPage::SectionPage(const QString& objectName, QWidget* parent) : QWidget(parent)
{
    // The object name passed in identifies the page, for example "GeneralSettingsSection".
    setObjectName(objectName);
    layout_ = new QVBoxLayout(this);
    // No margins: the cards reach the page's edges, and only kGroupSpacing separates them.
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(kGroupSpacing);
}

bool SectionPage::event(QEvent* event)
{
    // QWidget::event runs first and its result is returned unchanged. The themeChanged call is an
    // extra effect and never consumes the event.
    const bool handled = QWidget::event(event);
    if (SettingsKitUI::affectsEnvironment(*event))
        themeChanged(SettingsKitUI::settingsTheme(*this));
    return handled;
}

// The rows are reparented into `content`, and `content` goes to a SettingsGroup whose parent is
// the page, so the page owns all of them. An empty `rows` gives a card with an empty body.
SettingsKitUI::SettingsGroup* SectionPage::addGroup(const QString& title, const QList<QWidget*>& rows, int spacing)
{
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(spacing);
    for (QWidget* row : rows)
        stack->addWidget(row);
    auto* group = new SettingsKitUI::SettingsGroup(title, content, this);
    layout_->addWidget(group);
    return group;
}

SettingsKitUI::SettingsToggle* settingsToggle(const QString& name, const QString& title, const QString& description,
                                              SettingsKitUI::Binding<bool> isOn)
{
    // The binding is moved into the toggle, which reads it and writes through it.
    auto* row = new SettingsKitUI::SettingsToggle(title, description, std::move(isOn));
    row->setObjectName(name);
    return row;
}

SettingsKitUI::SettingsToggle* unavailableToggle(const QString& name, const QString& title, const QString& description)
{
    SettingsKitUI::SettingsToggle* row =
        settingsToggle(name, title, description, SettingsKitUI::Binding<bool>([] { return false; }, [](const bool&) {}));
    row->toggleSwitch()->setEnabled(false);
    return row;
}

QMessageBox* openConfirmation(QWidget* parent, const Confirmation& confirmation, std::function<void()> confirmed)
{
    // A destructive action gets the warning icon; any other action gets the question icon.
    auto* alert = SettingsKitUI::themedMessageBox(parent, confirmation.destructive ? QMessageBox::Warning : QMessageBox::Question,
                                                  confirmation.title, confirmation.message);
    alert->setObjectName(QStringLiteral("confirmation"));
    QPushButton* cancel = alert->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    QPushButton* action = alert->addButton(confirmation.action, QMessageBox::AcceptRole);
    action->setObjectName(QStringLiteral("action"));
    cancel->setObjectName(QStringLiteral("cancel"));
    // Escape presses Cancel, which emits buttonClicked with `cancel`, so `confirmed` does not run.
    alert->setEscapeButton(cancel);
    // Return presses the default button, so for a destructive action it cancels.
    alert->setDefaultButton(confirmation.destructive ? cancel : action);
    // The connection's context is the alert, so the lambda and the `confirmed` moved into it go
    // away with the box. Only a click on `action` runs it.
    QObject::connect(alert, &QMessageBox::buttonClicked, alert, [action, confirmed = std::move(confirmed)](QAbstractButton* button) {
        if (button == action)
            confirmed();
    });
    // open() returns at once and leaves the box window-modal; the caller gets the box back, for
    // example to close it or to find its buttons.
    alert->open();
    return alert;
}

SymbolView::SymbolView(const QString& name, const QColor& color, int side, QWidget* parent)
    : QWidget(parent), name_(name), color_(color)
{
    setObjectName(QStringLiteral("symbol"));
    // A fixed square, so layouts cannot stretch the symbol.
    setFixedSize(side, side);
}

void SymbolView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The symbol is drawn again at the widget's current rect on each paint, not cached as a
    // bitmap.
    platform::SymbolIcons::paint(p, rect(), name_, color_);
}

PlainButton::PlainButton(const QString& text, QWidget* parent) : PaintedButton(parent)
{
    setObjectName(QStringLiteral("plainButton"));
    setText(text);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void PlainButton::setDisplayScale(qreal scale)
{
    displayScale_ = scale;
    // Only a repaint is needed: sizeHint does not use the scale, so the layout stays as it is.
    update();
}

QSize PlainButton::sizeHint() const
{
    const QFontMetricsF metrics(SettingsKitUI::settingsTheme(*this).bodyFont);
    // The label's advance plus 8 and its height plus 4, each rounded up first. Example: an advance
    // of 37.2 and a height of 15.6 give 38 + 8 by 16 + 4, that is 46 by 20.
    return QSizeF(std::ceil(metrics.horizontalAdvance(text())) + 8, std::ceil(metrics.height()) + 4).toSize();
}

void PlainButton::paintEvent(QPaintEvent*)
{
    const SettingsKitUI::SettingsTheme theme = SettingsKitUI::settingsTheme(*this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF bounds = rect();
    // Scaling about the centre shrinks the label towards the middle of its unchanged rect, for
    // example at 0.9.
    SettingsKitUI::scaleAbout(p, bounds.center(), displayScale_);
    QColor ink = theme.primaryText.resolve(palette());
    if (isDown() || !isEnabled())
        ink = SettingsKitUI::withOpacity(ink, 0.5);
    p.setFont(theme.bodyFont);
    p.setPen(ink);
    p.drawText(bounds, Qt::AlignCenter | Qt::TextSingleLine, text());
    if (showsFocusRing())
        SettingsKitUI::paintFocusRing(p, bounds.adjusted(1, 1, -1, -1), 4, theme.accentColor.resolve(palette()));
}

}  // namespace ondral
