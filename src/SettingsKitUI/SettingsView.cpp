/*
 * Builds the settings shell: a fixed-width sidebar of cells beside a column whose header and
 * scrolling page follow one selected section id. Each SettingsCell animates its hover and
 * selection fills through two AnimatedValues and reports clicks, Space/Return and Up/Down as
 * signals, which SettingsView routes to selectSection() and step(). The constructor,
 * selectSection(), setConfiguration() and, when no page is shown, setUnlistedSections() all end in
 * showSelection(). showSelection() refills the header, asks the content builder for a new page
 * and, when animated, fades and slides it in through pageArrival_. After each rebuild or selection
 * change, updateTabStop() leaves exactly one cell as the sidebar's Tab stop.
 */
#include "SettingsKitUI/SettingsView.h"

#include "SettingsKitUI/Motion.h"
#include "SettingsKitUI/ThemedStyles.h"
#include "platform/SymbolIcons.h"

#include <QBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QShowEvent>

using ondral::platform::SymbolIcons;

namespace SettingsKitUI {

namespace {

// A cell's size hint subtracts 32 from this, the sidebar layout's 16-pixel left and right margins,
// giving 193.
constexpr int kSidebarWidth = 225;
constexpr int kSymbolSide = 14;  // a symbol beside 13-pixel text
// Cells ease their hover and selection fills over kCellMotion; a newly built page arrives over
// kSelectMotion.
const Motion kCellMotion = Motion::easeOut(0.15);
const Motion kSelectMotion = Motion::easeOut(0.2);

// A thin line between the sidebar and the column, and under the header.
class Divider final : public QWidget {
public:
    // Only the thickness across the line is fixed, at one pixel; the other direction stretches
    // with the layout.
    Divider(Qt::Orientation orientation, QWidget* parent) : QWidget(parent)
    {
        if (orientation == Qt::Vertical)
            setFixedWidth(1);
        else
            setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The colour is resolved against the widget's current palette at each paint, so a palette
        // change shows on the next repaint.
        QPainter(this).fillRect(rect(), ThemeColor::paletteRole(QPalette::WindowText, 0.12).resolve(palette()));
    }
};

}  // namespace

// The header's symbol: 24 x 24, drawn in the text colour.
class HeaderIcon final : public QWidget {
public:
    // The symbol is always drawn in a 24 x 24 box, so the header keeps its layout whichever symbol
    // is set.
    explicit HeaderIcon(QWidget* parent) : QWidget(parent) { setFixedSize(24, 24); }
    void setSymbol(const QString& name)
    {
        symbol_ = name;
        update();
    }
    QString symbol() const { return symbol_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // showSelection() sets an empty name when no section is selected, and then nothing is
        // painted.
        if (symbol_.isEmpty())
            return;
        QPainter p(this);
        // Centres the 14-pixel symbol in the widget: (24 − 14) / 2 = 5 pixels from each edge.
        const QRectF box((width() - kSymbolSide) / 2.0, (height() - kSymbolSide) / 2.0, kSymbolSide, kSymbolSide);
        SymbolIcons::paint(p, box, symbol_, primaryColor().resolve(palette()));
    }

private:
    QString symbol_;
};

// selection_ starts at the end value for the initial state, so a cell built already selected shows
// its fill without animating.
SettingsCell::SettingsCell(const QString& title, const QString& systemImage, bool selected, QWidget* parent)
    : SettingsControl(parent),
      title_(title),
      systemImage_(systemImage),
      selected_(selected),
      hover_(new AnimatedValue(0, this)),
      selection_(new AnimatedValue(selected ? 1 : 0, this))
{
    setObjectName(QStringLiteral("SettingsCell"));
    setAccessibleName(title);
    // SettingsView later switches every cell but one to NoFocus, so the sidebar is a single Tab
    // stop.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Each step of either animation repaints the cell.
    connect(hover_, &AnimatedValue::changed, this, qOverload<>(&QWidget::update));
    connect(selection_, &AnimatedValue::changed, this, qOverload<>(&QWidget::update));
}

void SettingsCell::setSelected(bool selected)
{
    // Setting the same value again does nothing: no restarted animation and no accessibility
    // event.
    if (selected == selected_)
        return;
    selected_ = selected;
    selection_->moveTo(selected ? 1 : 0, kCellMotion);
    // The event is built only when an assistive client is active; accessibleState() then reports
    // the cell as checkable and checked when selected.
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        changed.selected = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

QAccessible::State SettingsCell::accessibleState() const
{
    QAccessible::State state;
    state.checkable = true;
    state.checked = selected_;
    return state;
}

QSize SettingsCell::sizeHint() const
{
    // Height is 8 + max(16, font height) + 8, so a 13-point font 16 pixels tall gives a 32-pixel
    // cell; it is never shorter than 32.
    const QFontMetrics metrics(systemFont(13));
    return {kSidebarWidth - 32, 8 + std::max(16, metrics.height()) + 8};
}

void SettingsCell::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor primary = color(primaryColor());
    const QColor secondary = color(secondaryColor());
    const QColor accent = color(platformAccentColor());

    // Selection wins over hover.
    const QColor hoverFill = mix(Qt::transparent, withOpacity(primary, 0.05), hover_->value());
    // Hover first blends transparent toward primary at 0.05; selection then blends that result
    // toward accent at 0.1. At selection 1 the hover term has no effect; at selection 0.5 with
    // full hover the fill lies halfway between the two tints.
    const QColor fill = mix(hoverFill, withOpacity(accent, 0.1), selection_->value());
    const QRectF band = QRectF(rect());
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(band, 8, 8);
    // The ring is inset one pixel with radius 7 so it follows the band's radius-8 outline inside
    // it.
    if (showsFocusRing())
        paintFocusRing(p, band.adjusted(1, 1, -1, -1), 7, accent);

    // Text and symbol go from the secondary to the primary colour as the selection animates.
    const QColor ink = mix(secondary, primary, selection_->value());
    // A 16-pixel frame at x 12, vertically centred; the symbol is painted one pixel inside it, at
    // 14 pixels like the header's.
    const QRectF symbolFrame(12, (height() - 16) / 2.0, 16, 16);
    SymbolIcons::paint(p, symbolFrame.adjusted(1, 1, -1, -1), systemImage_, ink);

    // The weight follows selected_ at once; only the colours animate.
    p.setFont(systemFont(13, selected_ ? QFont::Medium : QFont::Normal));
    p.setPen(ink);
    // Text starts 12 pixels after the symbol frame (28 + 12 = 40), keeps 12 pixels on the right
    // and is elided to that width.
    const QRectF textRect(symbolFrame.right() + 12, 0, width() - symbolFrame.right() - 12 - 12, height());
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               p.fontMetrics().elidedText(title_, Qt::ElideRight, qRound(textRect.width())));
}

void SettingsCell::setHovered(bool hovered)
{
    hovered_ = hovered;
    // hovered_ flips immediately while the fill eases toward the new value.
    hover_->moveTo(hovered ? 1 : 0, kCellMotion);
}

void SettingsCell::enterEvent(QEnterEvent* event)
{
    setHovered(true);
    SettingsControl::enterEvent(event);
}

void SettingsCell::leaveEvent(QEvent* event)
{
    setHovered(false);
    SettingsControl::leaveEvent(event);
}

void SettingsCell::mouseReleaseEvent(QMouseEvent* event)
{
    // A release counts only with the left button and inside the cell, so dragging off the cell
    // before releasing does not activate it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit activated();
}

void SettingsCell::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit activated();
        return;
    case Qt::Key_Up:
        emit stepped(-1);
        return;
    case Qt::Key_Down:
        emit stepped(1);
        return;
    default:
        // Every other key, Tab included, goes to the base class.
        SettingsControl::keyPressEvent(event);
    }
}

SettingsView::SettingsView(std::shared_ptr<const SettingsKit::SettingsConfiguration> configuration,
                           SettingsContentBuilder contentBuilder, QWidget* parent)
    : QWidget(parent),
      configuration_(std::move(configuration)),
      contentBuilder_(std::move(contentBuilder)),
      pageArrival_(new AnimatedValue(1, this))
{
    setObjectName(QStringLiteral("SettingsView"));
    // A null configuration gives no sections; the selected id then stays empty until
    // selectSection() is called.
    const auto sections = configuration_ ? configuration_->sections() : QList<SettingsKit::AnySettingsSection>{};
    if (!sections.isEmpty())
        selectedSectionID_ = sections.first().id();

    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* sidebar = new QWidget(this);
    sidebar->setObjectName(QStringLiteral("sidebar"));
    sidebar->setFixedWidth(kSidebarWidth);
    sidebarLayout_ = new QVBoxLayout(sidebar);
    sidebarLayout_->setContentsMargins(16, 50, 16, 0);
    sidebarLayout_->setSpacing(4);
    root->addWidget(sidebar);
    root->addWidget(new Divider(Qt::Vertical, this));

    auto* column = new QWidget(this);
    column->setObjectName(QStringLiteral("column"));
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    auto* header = new QWidget(column);
    header->setObjectName(QStringLiteral("header"));
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(16, 16, 16, 16);
    headerLayout->setSpacing(8);
    headerIcon_ = new HeaderIcon(header);
    headerTitle_ = new QLabel(header);
    headerTitle_->setObjectName(QStringLiteral("headerTitle"));
    headerTitle_->setTextFormat(Qt::PlainText);
    headerTitle_->setFont(systemFont(13, QFont::DemiBold));
    headerTitle_->setMinimumHeight(24);
    headerLayout->addWidget(headerIcon_);
    headerLayout->addWidget(headerTitle_);
    headerLayout->addStretch(1);
    columnLayout->addWidget(header);
    columnLayout->addWidget(new Divider(Qt::Horizontal, column));

    pageHolder_ = new QWidget;
    pageHolder_->setObjectName(QStringLiteral("pageHolder"));
    pageLayout_ = new QVBoxLayout(pageHolder_);
    pageLayout_->setContentsMargins(24, 24, 24, 24);
    // The trailing stretch keeps pages at the top; showSelection() inserts each page at index 0,
    // above it.
    pageLayout_->addStretch(1);
    scrollArea_ = themedScrollArea(pageHolder_, QStringLiteral("pageScroll"), column);
    // A window narrower than a page (on a small screen) scrolls it sideways too.
    scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    columnLayout->addWidget(scrollArea_, 1);
    root->addWidget(column, 1);

    // The opacity effect exists only during an animated swap. The slide moves the page right by
    // the fraction still to go: in a 600-wide viewport at 0.25, shift = 450, so the margins are
    // 474 on the left and −426 on the right, keeping the page's width unchanged.
    connect(pageArrival_, &AnimatedValue::changed, this, [this] {
        const qreal arrived = pageArrival_->value();
        if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(pageHolder_->graphicsEffect()))
            effect->setOpacity(std::clamp<qreal>(arrived, 0, 1));
        const int shift = qRound((1 - arrived) * scrollArea_->viewport()->width());
        pageLayout_->setContentsMargins(24 + shift, 24, 24 - shift, 24);
    });
    connect(pageArrival_, &AnimatedValue::settled, this, [this] {
        // Removing the effect lets the settled page paint directly, and restoring the margins
        // undoes any rounding left from the last step.
        pageHolder_->setGraphicsEffect(nullptr);
        pageLayout_->setContentsMargins(24, 24, 24, 24);
    });

    rebuildSidebar();
    // The first page is shown without the slide.
    showSelection(false);
}

std::optional<SettingsKit::AnySettingsSection> SettingsView::selectedSection() const
{
    const auto listed = configuration_ ? configuration_->sections() : QList<SettingsKit::AnySettingsSection>{};
    // Listed sections are searched before unlisted ones, so an unlisted section that shares an id
    // with a listed one is never returned.
    for (const auto* sections : {&listed, &unlisted_}) {
        for (const auto& section : *sections) {
            if (section.id() == selectedSectionID_)
                return section;
        }
    }
    return std::nullopt;
}

void SettingsView::setUnlistedSections(QList<SettingsKit::AnySettingsSection> sections)
{
    unlisted_ = std::move(sections);
    // A page already on screen is left in place; only an empty column, such as one for an unlisted
    // id selected earlier, is refilled.
    if (!page_)
        showSelection(false);
}

void SettingsView::selectSection(const QString& id)
{
    // Reselecting the current id rebuilds nothing and emits no signal.
    if (id == selectedSectionID_)
        return;
    selectedSectionID_ = id;
    for (SettingsCell* cell : cells_)
        cell->setSelected(cell->property("sectionID").toString() == id);
    updateTabStop();
    showSelection(true);
    emit selectedSectionChanged(id);
}

void SettingsView::setConfiguration(std::shared_ptr<const SettingsKit::SettingsConfiguration> configuration)
{
    // selectedSectionID_ is kept; if the new configuration lacks that id, the header and page stay
    // empty unless an unlisted section has it.
    configuration_ = std::move(configuration);
    rebuildSidebar();
    showSelection(false);
}

QString SettingsView::headerTitle() const
{
    return headerTitle_->text();
}

QString SettingsView::headerSymbol() const
{
    return headerIcon_->symbol();
}

void SettingsView::rebuildSidebar()
{
    // The cells are deleted first; the loop then removes every remaining layout item, including
    // the old stretch, so the new cells start at index 0.
    qDeleteAll(cells_);
    cells_.clear();
    while (QLayoutItem* item = sidebarLayout_->takeAt(0))
        delete item;
    const auto sections = configuration_ ? configuration_->sections() : QList<SettingsKit::AnySettingsSection>{};
    for (const auto& section : sections) {
        // Cells are created without a parent; addWidget() reparents them into the sidebar.
        auto* cell = new SettingsCell(section.title(), section.icon(), section.id() == selectedSectionID_);
        cell->setProperty("sectionID", section.id());
        connect(cell, &SettingsCell::activated, this, [this, id = section.id()] { selectSection(id); });
        // The cell pointer in the capture is used only while the connection exists, and the
        // connection ends when the cell is deleted.
        connect(cell, &SettingsCell::stepped, this, [this, cell](int by) { step(*cell, by); });
        sidebarLayout_->addWidget(cell);
        cells_ << cell;
    }
    sidebarLayout_->addStretch(1);
    updateTabStop();
}

void SettingsView::step(const SettingsCell& from, int by)
{
    // Steps past either end are ignored: Up on the first cell gives index −1 and nothing changes.
    const qsizetype to = cells_.indexOf(&from) + by;
    if (to < 0 || to >= cells_.size())
        return;
    SettingsCell* next = cells_[to];
    selectSection(next->property("sectionID").toString());
    // Selecting first makes the next cell the Tab stop, so it can take focus; TabFocusReason lets
    // it draw its focus ring.
    next->setFocus(Qt::TabFocusReason);
}

SettingsCell* SettingsView::tabStop() const
{
    const auto selected = std::find_if(cells_.cbegin(), cells_.cend(), [](const SettingsCell* cell) { return cell->isSelected(); });
    // With no cells, value(0) returns null, and callers skip focusing.
    return selected != cells_.cend() ? *selected : cells_.value(0);
}

void SettingsView::updateTabStop()
{
    const SettingsCell* stop = tabStop();
    for (SettingsCell* cell : cells_)
        cell->setFocusPolicy(cell == stop ? Qt::TabFocus : Qt::NoFocus);
}

void SettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Up and Down go through the sections from the moment the window opens,
    // unless something in it took the keyboard already.
    if (!event->spontaneous() && !window()->focusWidget()) {
        if (SettingsCell* stop = tabStop())
            stop->setFocus(Qt::OtherFocusReason);
    }
}

void SettingsView::showSelection(bool animated)
{
    const auto section = selectedSection();
    headerIcon_->setSymbol(section ? section->icon() : QString());
    // With no matching section, the title is cleared and the icon is hidden rather than left
    // blank.
    headerIcon_->setVisible(section.has_value());
    headerTitle_->setText(section ? section->title() : QString());

    if (page_) {
        // Hiding removes the old page from the screen at once; the event loop deletes it later.
        page_->hide();
        page_->deleteLater();
        page_ = nullptr;
    }
    if (section && contentBuilder_)
        page_ = contentBuilder_(*section);
    if (!page_) {
        // With no page there is nothing to animate, so the arrival value is set straight to its
        // resting value of 1.
        pageArrival_->jumpTo(1);
        return;
    }
    page_->setParent(pageHolder_);
    pageLayout_->insertWidget(0, page_);
    page_->show();
    // Scrolls back to the top-left, so the new page does not open at the old page's scroll
    // position.
    scrollArea_->ensureVisible(0, 0);
    if (animated && animationsEnabled()) {
        // The effect is installed at opacity 0 before the jump to 0, so the new page never shows
        // fully opaque for a frame; the changed and settled handlers do the rest.
        auto* effect = new QGraphicsOpacityEffect(pageHolder_);
        effect->setOpacity(0);
        pageHolder_->setGraphicsEffect(effect);
        pageArrival_->jumpTo(0);
        pageArrival_->moveTo(1, kSelectMotion);
    } else {
        pageArrival_->jumpTo(1);
    }
}

}  // namespace SettingsKitUI
