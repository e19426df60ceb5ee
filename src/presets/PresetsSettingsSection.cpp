/*
 * Builds the Presets settings page: one card per built-in preset, a scrolling list of rows for
 * custom presets with an empty-state hint, and a toolbar. Widgets forward clicks and keys to a
 * PresetsPageModel, which calls the PresetManager. The manager's change signals then drive
 * updateCards, updateRows and updateViewState back into the widgets, so no widget changes its own
 * marks. Rows are kept per id across list changes, and a scheduler refreshes their last-used texts
 * while the page is shown.
 */
#include "presets/PresetsSettingsSection.h"

#include "SettingsKitUI/Motion.h"
#include "SettingsKitUI/SettingsRows.h"
#include "SettingsKitUI/ThemedStyles.h"
#include "dictation/PresetManager.h"
#include "overlay/CustomButtonStyle.h"
#include "overlay/DesignSystem.h"
#include "overlay/Painting.h"
#include "platform/Clock.h"
#include "platform/SymbolIcons.h"
#include "presets/CustomPresetEditor.h"
#include "presets/PresetViewSupport.h"
#include "presets/PresetsPageModel.h"
#include "presets/PlainSymbolButton.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace ondral {

namespace {

using DesignSystem::Fonts::systemFont;
using SettingsKitUI::withOpacity;

constexpr int kCardPadding = 12;
constexpr int kCardTile = 32;
constexpr qreal kCardRadius = 8;
constexpr int kRowPaddingH = 12;
constexpr int kRowPaddingV = 10;
constexpr int kRowTile = 28;
constexpr qreal kRowRadius = 6;
constexpr qreal kTileRadius = 6;
constexpr int kSpacing = 12;
constexpr int kListMinimumHeight = 200;
constexpr int kListMaximumHeight = 320;
constexpr double kButtonsFadeSeconds = 0.15;
// Last-used texts are refreshed at this interval while the page is shown.
constexpr std::chrono::seconds kClockTick{30};
// The empty list's hint, fainter than the subdued text yet readable (4.5:1) on the card.
constexpr qreal kEmptyHintOpacity = 0.85;

QColor secondary(const QWidget& widget)
{
    return SettingsKitUI::secondaryColor().resolve(widget.palette());
}

// The subdued text colour at `opacity`.
SettingsKitUI::ThemeColor secondaryAt(qreal opacity)
{
    // With kEmptyHintOpacity, the alpha is 0.55 × 0.85 ≈ 0.47 of the window text colour.
    return SettingsKitUI::ThemeColor::paletteRole(QPalette::WindowText, 0.55 * opacity);
}

QColor primary(const QWidget& widget)
{
    return SettingsKitUI::primaryColor().resolve(widget.palette());
}

// The desktop's background of controls such as cards and list rows.
QColor controlBackground(const QWidget& widget)
{
    return widget.palette().color(QPalette::Base);
}

QColor tileColor(TranscriptionPreset preset)
{
    using namespace DesignSystem::SystemColors;
    switch (preset) {
    case TranscriptionPreset::Raw:
        return gray();
    case TranscriptionPreset::Grammar:
        return green();
    case TranscriptionPreset::Email:
        return blue();
    case TranscriptionPreset::Meeting:
        return purple();
    }
    // A value outside the four listed enumerators falls through to gray.
    return gray();
}

// A symbol of `size` centred in `frame` on a rounded tile of `fill`.
void paintTile(QPainter& painter, const QRectF& frame, const QColor& fill, const QString& symbol, qreal size)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPath(overlay::roundedRect(frame, kTileRadius));
    // The symbol square shares the tile's centre: a 16 symbol in a 32 tile sits 8 in from each
    // edge.
    const QRectF symbolRect(frame.center() - QPointF(size / 2, size / 2), QSizeF(size, size));
    platform::SymbolIcons::paint(painter, symbolRect, symbol, DesignSystem::Colors::white());
}

// Where the active preset's check mark stands in a card or row: at its
// trailing padding, centred down, so the cards' and the rows' line up.
constexpr qreal kCheckSize = 14;
QRectF checkmarkIn(const QRectF& bounds, qreal padding)
{
    // In a 400 by 56 card with padding 12, this gives x 374 and y 21 for a 14 square; rows use
    // their own padding the same way, so the marks line up.
    return {bounds.right() - padding - kCheckSize, bounds.center().y() - kCheckSize / 2, kCheckSize, kCheckSize};
}

void paintCheckmark(QPainter& painter, const QRectF& rect)
{
    platform::SymbolIcons::paint(painter, rect, QStringLiteral("checkmark.circle.fill"), DesignSystem::SystemColors::green());
}

// A symbol of `size` whose right edge is at `right`, vertically centred on `centerY`; returns its left edge.
qreal paintTrailingSymbol(QPainter& painter, qreal right, qreal centerY, const QString& symbol, qreal size,
                          const QColor& color)
{
    const QRectF rect(right - size, centerY - size / 2, size, size);
    platform::SymbolIcons::paint(painter, rect, symbol, color);
    // Returning the left edge lets callers chain trailing items leftwards, subtracting their
    // spacing each time.
    return rect.left();
}

// Two lines of text stacked `gap` apart and centred on `centerY`: the first
// in `titleFont`, the second (if any) elided to one line.
void paintTexts(QPainter& painter, const QRectF& column, qreal centerY, const QString& title, const QFont& titleFont,
                const QColor& titleColor, const QString& subtitle, const QFont& subtitleFont,
                const QColor& subtitleColor, qreal gap)
{
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF subtitleMetrics(subtitleFont);
    // The block height decides where the first line starts, so the pair, or a lone title, sits
    // centred on centerY.
    const qreal height = titleMetrics.height() + (subtitle.isEmpty() ? 0 : gap + subtitleMetrics.height());
    qreal y = centerY - height / 2;
    painter.setFont(titleFont);
    painter.setPen(titleColor);
    painter.drawText(QRectF(column.left(), y, column.width(), titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(title, Qt::ElideRight, column.width()));
    if (subtitle.isEmpty())
        return;
    y += titleMetrics.height() + gap;
    painter.setFont(subtitleFont);
    painter.setPen(subtitleColor);
    painter.drawText(QRectF(column.left(), y, column.width(), subtitleMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, subtitleMetrics.elidedText(subtitle, Qt::ElideRight, column.width()));
}

qreal textsHeight(const QFont& titleFont, const QFont& subtitleFont, bool hasSubtitle, qreal gap)
{
    // Must give the same height that paintTexts centres, so size hints match what is painted.
    return QFontMetricsF(titleFont).height() + (hasSubtitle ? gap + QFontMetricsF(subtitleFont).height() : 0);
}

QFont cardNameFont() { return systemFont(13, QFont::DemiBold); }
QFont rowNameFont() { return systemFont(13, QFont::Medium); }
QFont detailFont() { return systemFont(11); }
QFont pillFont() { return systemFont(10); }

}  // namespace

QString elapsedTimeText(const QDateTime& then, const QDateTime& now)
{
    // secsTo is negative for a future time, so it is clamped to zero and reads as "just now".
    const qint64 seconds = std::max<qint64>(0, then.secsTo(now));
    const auto ago = [](qint64 count, const char* unit, const char* units) {
        // Example: 5400 seconds falls below 86400, and 5400/3600 is 1, giving "1 hr ago"; min and
        // hr use the same word for one and many.
        return QStringLiteral("%1 %2 ago").arg(count).arg(QLatin1String(count == 1 ? unit : units));
    };
    if (seconds < 60)
        return QStringLiteral("just now");
    if (seconds < 3600)
        return ago(seconds / 60, "min", "min");
    if (seconds < 86400)
        return ago(seconds / 3600, "hr", "hr");
    if (seconds < 7 * 86400)
        return ago(seconds / 86400, "day", "days");
    // Each bucket divides by whole units, so 10 days gives 864000/604800 = 1, "1 week ago", and 45
    // days gives "1 month ago".
    if (seconds < 30 * 86400)
        return ago(seconds / (7 * 86400), "week", "weeks");
    if (seconds < 365 * 86400)
        return ago(seconds / (30 * 86400), "month", "months");
    return ago(seconds / (365 * 86400), "year", "years");
}

// ---- SystemPresetCard ----

SystemPresetCard::SystemPresetCard(TranscriptionPreset preset, QWidget* parent) : PaintedButton(parent), preset_(preset)
{
    // The section routes this button's clicks to the model; WA_Hover makes the widget repaint on
    // enter and leave, which the hover fill in paintEvent needs.
    setObjectName(QStringLiteral("systemPresetCard"));
    setText(displayName(preset));
    setAccessibleName(displayName(preset));
    setAccessibleDescription(description(preset));
    setFocusPolicy(Qt::StrongFocus);
    setCheckable(false);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SystemPresetCard::setActive(bool active)
{
    // Repaints only on a change, since updateCards sets every card on each selection signal.
    if (active_ != active) {
        active_ = active;
        update();
    }
}

QSize SystemPresetCard::sizeHint() const
{
    const qreal texts = textsHeight(cardNameFont(), detailFont(), true, 2);
    const qreal textWidth = std::max(QFontMetricsF(cardNameFont()).horizontalAdvance(displayName(preset_)),
                                     QFontMetricsF(detailFont()).horizontalAdvance(description(preset_)));
    const int height = qCeil(std::max<qreal>(kCardTile, texts) + 2 * kCardPadding);
    // Width is 24 + 32 + 12 + text + 52, i.e. the text plus 120. The last term leaves room at the
    // trailing edge for two items of up to 14 with their spacing, as paintEvent draws a check mark
    // of 14 and a cloud of 12. Height is the taller of tile and texts, plus 24.
    return {qCeil(2 * kCardPadding + kCardTile + kSpacing + textWidth + 2 * (kSpacing + 14)), height};
}

QRectF SystemPresetCard::checkmarkRect() const
{
    return checkmarkIn(rect(), kCardPadding);
}

QSize SystemPresetCard::minimumSizeHint() const
{
    // A width of 128 lets the layout shrink cards well below their text width; paintTexts then
    // elides.
    return {kCardTile * 4, sizeHint().height()};
}

void SystemPresetCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF bounds = rect();
    painter.setPen(Qt::NoPen);
    // Hover shows the control background at 80 percent opacity.
    painter.setBrush(withOpacity(controlBackground(*this), underMouse() ? 0.8 : 1.0));
    painter.drawPath(overlay::roundedRect(bounds, kCardRadius));
    if (active_)
        overlay::strokeInside(painter, bounds, kCardRadius, withOpacity(DesignSystem::SystemColors::green(), 0.3), 2);
    else
        overlay::strokeInside(painter, bounds, kCardRadius, withOpacity(secondary(*this), 0.1), 1);

    const qreal centerY = bounds.center().y();
    paintTile(painter, QRectF(kCardPadding, centerY - kCardTile / 2.0, kCardTile, kCardTile), tileColor(preset_),
              ondral::icon(preset_), 16);

    // The text column's right edge walks left past what is drawn: in a 400-wide active card
    // needing the cloud, it goes from 388 to 362 after the check mark, then to 338 after the
    // cloud. The left edge is 56.
    qreal right = bounds.right() - kCardPadding;
    if (active_) {
        paintCheckmark(painter, checkmarkRect());
        right = checkmarkRect().left() - kSpacing;
    }
    if (requiresCloudProcessing(preset_))
        right = paintTrailingSymbol(painter, right, centerY, QStringLiteral("cloud"), 12,
                                    withOpacity(secondary(*this), 0.6)) - kSpacing;

    const qreal left = kCardPadding + kCardTile + kSpacing;
    // std::max keeps the column width at zero rather than negative on a very narrow card.
    paintTexts(painter, QRectF(left, 0, std::max<qreal>(0, right - left), bounds.height()), centerY,
               displayName(preset_), cardNameFont(), primary(*this), description(preset_), detailFont(),
               secondary(*this), 2);

    if (showsFocusRing())
        SettingsKitUI::paintFocusRing(painter, bounds.adjusted(1, 1, -1, -1), kCardRadius,
                                      SettingsKitUI::platformAccentColor().resolve(palette()));
}

// ---- CustomPresetRow ----

CustomPresetRow::CustomPresetRow(const CustomPreset& preset, QWidget* parent)
    : QWidget(parent), preset_(preset), buttons_(new SettingsKitUI::AnimatedValue(0, this))
{
    // The fade value starts at 0, so edit and duplicate stay invisible until hover or focus brings
    // them in.
    setObjectName(QStringLiteral("customPresetRow"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(preset.name);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kRowPaddingH, kRowPaddingV, kRowPaddingH, kRowPaddingV);
    layout->setSpacing(8);
    // The stretch pushes the two buttons to the trailing edge, where textsRect reads the edit
    // button's left.
    layout->addStretch(1);
    edit_ = new PlainSymbolButton(QStringLiteral("pencil"), 11, QSize(20, 20), QStringLiteral("Edit preset"), this);
    edit_->setObjectName(QStringLiteral("editButton"));
    edit_->setToolTip(QStringLiteral("Edit preset"));
    duplicate_ = new PlainSymbolButton(QStringLiteral("doc.on.doc"), 11, QSize(20, 20), QStringLiteral("Duplicate preset"), this);
    duplicate_->setObjectName(QStringLiteral("duplicateButton"));
    duplicate_->setToolTip(QStringLiteral("Duplicate preset"));
    for (PlainSymbolButton* button : {edit_, duplicate_}) {
        button->setOpacity(0);
        // The row filters its buttons' focus events, so focus moving onto or off a button also
        // re-evaluates the fade.
        button->installEventFilter(this);
        layout->addWidget(button);
    }
    connect(edit_, &QAbstractButton::clicked, this, &CustomPresetRow::editRequested);
    connect(duplicate_, &QAbstractButton::clicked, this, &CustomPresetRow::duplicateRequested);
    // Each step of the fade sets both buttons' opacity and repaints the row.
    connect(buttons_, &SettingsKitUI::AnimatedValue::changed, this, [this] {
        edit_->setOpacity(buttons_->value());
        duplicate_->setOpacity(buttons_->value());
        update();  // the last use fades the other way
    });
}

void CustomPresetRow::setPreset(const CustomPreset& preset)
{
    preset_ = preset;
    setAccessibleName(preset.name);
    // A description appearing or vanishing changes sizeHint's height, so the layout must ask
    // again.
    updateGeometry();
    update();
}

void CustomPresetRow::setState(bool selected, bool active)
{
    // Skips unchanged states, so updateViewState's repeated calls do not restart the fade.
    if (selected_ == selected && active_ == active)
        return;
    selected_ = selected;
    active_ = active;
    updateButtons();
    update();
}

void CustomPresetRow::setLastUsedText(const QString& text)
{
    if (lastUsed_ != text) {
        lastUsed_ = text;
        update();
    }
}

void CustomPresetRow::setDuplicateEnabled(bool enabled)
{
    duplicate_->setEnabled(enabled);
    duplicate_->setToolTip(enabled ? QStringLiteral("Duplicate preset")
                                   : QStringLiteral("Duplicate preset (at most %1 custom presets)")
                                         .arg(PresetManager::kMaxCustomPresets));
}

qreal CustomPresetRow::buttonsOpacity() const
{
    return buttons_->value();
}

void CustomPresetRow::updateButtons()
{
    const QWidget* focus = QApplication::focusWidget();
    const bool focusWithin = focus && (focus == this || isAncestorOf(focus));
    // Fades to 1 over 0.15 s only on an inactive row that is hovered or holds focus on itself or a
    // child; an active row shows its check mark and fades the buttons out.
    buttons_->moveTo(!active_ && (hovered_ || focusWithin) ? 1 : 0,
                     SettingsKitUI::Motion::easeInOut(kButtonsFadeSeconds));
}

bool CustomPresetRow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        updateButtons();
    return QWidget::eventFilter(watched, event);
}

QRectF CustomPresetRow::checkmarkRect() const
{
    return checkmarkIn(rect(), kRowPaddingH);
}

QRectF CustomPresetRow::lastUsedRect() const
{
    const QFontMetricsF metrics(pillFont());
    // The pill is the text plus 12 wide and the line plus 4 tall, right-aligned at the row padding
    // and centred vertically.
    const QSizeF size(metrics.horizontalAdvance(lastUsed_) + 12, metrics.height() + 4);
    return {QPointF(width() - kRowPaddingH - size.width(), (height() - size.height()) / 2), size};
}

QRectF CustomPresetRow::textsRect() const
{
    // Up to the spacer before what may stand at the trailing edge: the edit
    // buttons, or (active) the check mark, or the last use where it is wider.
    qreal right = active_ ? checkmarkRect().left() : edit_->geometry().left();
    if (!active_ && !lastUsed_.isEmpty())
        right = std::min(right, lastUsedRect().left());
    right -= kSpacing + 8 + kSpacing;  // the spacer keeps at least 8 between the texts and the trailing items
    // If the nearer trailing item starts at 260, the column runs from 52 (padding, tile, spacing)
    // to 260 − 32 = 228.
    const qreal left = kRowPaddingH + kRowTile + kSpacing;
    return {left, 0, std::max<qreal>(0, right - left), qreal(height())};
}

QString CustomPresetRow::shownName() const
{
    // Elides to the same column width that paintEvent uses.
    return QFontMetricsF(rowNameFont()).elidedText(preset_.name, Qt::ElideRight, textsRect().width());
}

QSize CustomPresetRow::sizeHint() const
{
    // An empty description counts as none, matching paintTexts, which draws no second line for it.
    const bool described = preset_.description && !preset_.description->isEmpty();
    const qreal texts = textsHeight(rowNameFont(), detailFont(), described, 3);
    // Height is the taller of the 28 tile and the texts, plus 10 above and below.
    return {320, qCeil(std::max<qreal>(kRowTile, texts) + 2 * kRowPaddingV)};
}

void CustomPresetRow::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    updateButtons();
    update();
    QWidget::enterEvent(event);
}

void CustomPresetRow::leaveEvent(QEvent* event)
{
    hovered_ = false;
    updateButtons();
    update();
    QWidget::leaveEvent(event);
}

void CustomPresetRow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // A left press only takes focus; the tap is decided on release.
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void CustomPresetRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    // The release that ends a double click is not another single click.
    const bool endsDoubleClick = std::exchange(afterDoubleClick_, false);
    // Qt delivers a double click as press, release, double-click, release. The first release taps,
    // the double-click event selects and sets the flag, and the second release is swallowed here.
    // A release dragged outside the row does not tap.
    if (!endsDoubleClick && rect().contains(event->position().toPoint()))
        emit tapped();
}

void CustomPresetRow::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseDoubleClickEvent(event);
    afterDoubleClick_ = true;
    emit selected();
}

void CustomPresetRow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
        // The keyboard mirrors the mouse: Space taps, and Return or Enter selects.
        emit tapped();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit selected();
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void CustomPresetRow::focusInEvent(QFocusEvent* event)
{
    focusRing_.focusIn(*event);
    updateButtons();
    update();
    QWidget::focusInEvent(event);
}

void CustomPresetRow::focusOutEvent(QFocusEvent* event)
{
    focusRing_.focusOut();
    updateButtons();
    update();
    QWidget::focusOutEvent(event);
}

void CustomPresetRow::paintEvent(QPaintEvent*)
{
    using DesignSystem::SystemColors::blue;
    using DesignSystem::SystemColors::green;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF bounds = rect();

    // Selection wins over hover for the fill, and the active stroke wins over the selection
    // stroke.
    QColor fill = Qt::transparent;
    if (selected_)
        fill = withOpacity(blue(), 0.1);
    else if (hovered_)
        fill = controlBackground(*this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPath(overlay::roundedRect(bounds, kRowRadius));
    if (active_)
        overlay::strokeInside(painter, bounds, kRowRadius, withOpacity(green(), 0.3), 2);
    else if (selected_)
        overlay::strokeInside(painter, bounds, kRowRadius, withOpacity(blue(), 0.3), 1);

    const qreal centerY = bounds.center().y();
    paintTile(painter, QRectF(kRowPaddingH, centerY - kRowTile / 2.0, kRowTile, kRowTile),
              DesignSystem::SystemColors::orange(), preset_.icon, 14);

    if (active_) {
        paintCheckmark(painter, checkmarkRect());
    } else if (!lastUsed_.isEmpty()) {
        // It gives way to the edit buttons as they fade in over it.
        const QRectF pill = lastUsedRect();
        // With the buttons half faded in, the pill paints at 0.5 opacity; opacity is reset to 1
        // afterwards so the texts are drawn fully opaque.
        painter.setOpacity(1 - buttonsOpacity());
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(secondary(*this), 0.1));
        painter.drawPath(overlay::roundedRect(pill, 4));
        painter.setFont(pillFont());
        painter.setPen(secondary(*this));
        painter.drawText(pill, Qt::AlignCenter, lastUsed_);
        painter.setOpacity(1);
    }
    // A missing description becomes an empty string, which paintTexts draws as a title alone.
    paintTexts(painter, textsRect(), centerY, preset_.name, rowNameFont(), primary(*this),
               preset_.description.value_or(QString()), detailFont(), secondary(*this), 3);

    if (focusRing_.shows(*this))
        SettingsKitUI::paintFocusRing(painter, bounds.adjusted(1, 1, -1, -1), kRowRadius,
                                      SettingsKitUI::platformAccentColor().resolve(palette()));
}

// ---- PresetsToolbar ----

PresetsToolbar::PresetsToolbar(QWidget* parent) : QWidget(parent)
{
    // Add and Delete sit at the leading edge and the counter at the trailing edge, with a stretch
    // between them.
    setObjectName(QStringLiteral("presetsToolbar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);

    add_ = new StyledButton(QStringLiteral("Add Preset"), {CustomButtonStyle::Style::Primary}, this);
    add_->setObjectName(QStringLiteral("addPresetButton"));
    add_->setIcon(platform::SymbolIcons::icon(QStringLiteral("plus"), DesignSystem::Colors::white90()));
    add_->setIconSize(QSize(12, 12));
    delete_ = new StyledButton(QStringLiteral("Delete"), DestructiveButtonStyle{}, this);
    delete_->setObjectName(QStringLiteral("deletePresetButton"));
    delete_->setIcon(platform::SymbolIcons::icon(QStringLiteral("trash"), DestructiveButtonStyle::label()));
    delete_->setIconSize(QSize(12, 12));
    counter_ = new PaletteLabel(QString(), systemFont(11, QFont::Medium), SettingsKitUI::secondaryColor(), this);
    counter_->setObjectName(QStringLiteral("presetCounter"));

    layout->addWidget(add_);
    layout->addWidget(delete_);
    layout->addStretch(1);
    layout->addWidget(counter_);
}

void PresetsToolbar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The toolbar paints only a one-pixel inside border; its buttons draw themselves.
    overlay::strokeInside(painter, rect(), 6, DesignSystem::Colors::white08(), 1);
}

// ---- PresetsSettingsSection ----

PresetsSettingsSection::PresetsSettingsSection(QWidget* parent)
    : PresetsSettingsSection(PresetManager::shared(), platform::Clock::system(), platform::Scheduler::main(), parent)
{
}

// The model is owned through unique_ptr rather than a Qt parent; the connections that call it use
// it as their context, so they end with it.
PresetsSettingsSection::PresetsSettingsSection(PresetManager& manager, const platform::Clock& clock,
                                               platform::Scheduler& scheduler, QWidget* parent)
    : QWidget(parent), model_(std::make_unique<PresetsPageModel>(manager, clock)), scheduler_(scheduler)
{
    setObjectName(QStringLiteral("presetsSettingsSection"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(24);

    auto* system = new QWidget;
    system->setObjectName(QStringLiteral("systemPresets"));
    auto* systemLayout = new QVBoxLayout(system);
    systemLayout->setContentsMargins(0, 0, 0, 0);
    systemLayout->setSpacing(12);
    PresetsPageModel* model = model_.get();
    // One card per preset, in allTranscriptionPresets order; cards_ keeps them for updateCards and
    // card().
    for (TranscriptionPreset preset : allTranscriptionPresets()) {
        auto* card = new SystemPresetCard(preset, system);
        connect(card, &QAbstractButton::clicked, model, [model, preset] { model->selectBuiltIn(preset); });
        systemLayout->addWidget(card);
        cards_ << card;
    }
    layout->addWidget(new SettingsKitUI::SettingsGroup(QStringLiteral("System Presets"), system, this));

    auto* custom = new QWidget;
    custom->setObjectName(QStringLiteral("customPresets"));
    auto* customLayout = new QVBoxLayout(custom);
    customLayout->setContentsMargins(0, 0, 0, 0);
    customLayout->setSpacing(12);
    auto* note = new PaletteLabel(kCustomInstructionsNotApplied, detailFont(), SettingsKitUI::secondaryColor(), custom);
    note->setObjectName(QStringLiteral("instructionsNotApplied"));
    note->setWordWrap(true);
    customLayout->addWidget(note);

    empty_ = new QWidget(custom);
    empty_->setObjectName(QStringLiteral("emptyCustomPresets"));
    auto* emptyLayout = new QVBoxLayout(empty_);
    emptyLayout->setContentsMargins(24, 32, 24, 32);
    emptyLayout->setSpacing(8);
    auto* emptyTitle = new PaletteLabel(QStringLiteral("No custom presets"), systemFont(13, QFont::Medium),
                                        SettingsKitUI::secondaryColor(), empty_);
    auto* emptyHint = new PaletteLabel(QStringLiteral("Create presets for specific workflows like code reviews or blog drafts"),
                                       systemFont(11), secondaryAt(kEmptyHintOpacity), empty_);
    emptyHint->setWordWrap(true);
    for (QLabel* label : {emptyTitle, emptyHint}) {
        label->setAlignment(Qt::AlignCenter);
        emptyLayout->addWidget(label);
    }
    customLayout->addWidget(empty_);

    auto* rowsHolder = new QWidget;
    rowsLayout_ = new QVBoxLayout(rowsHolder);
    rowsLayout_->setContentsMargins(0, 4, 0, 4);
    rowsLayout_->setSpacing(6);
    // The trailing stretch keeps rows at the top; updateRows inserts before it, at count() − 1.
    rowsLayout_->addStretch(1);
    list_ = SettingsKitUI::themedScrollArea(rowsHolder, QStringLiteral("customPresetList"), custom);
    // The list then grows with its rows between 200 and 320 pixels before it scrolls.
    listHeight_ = new ContentHeightFitter(*list_, kListMinimumHeight, kListMaximumHeight);
    customLayout->addWidget(list_);

    toolbar_ = new PresetsToolbar(custom);
    customLayout->addWidget(toolbar_);
    layout->addWidget(new SettingsKitUI::SettingsGroup(QStringLiteral("Custom Presets"), custom, this));
    layout->addStretch(1);

    connect(toolbar_->addButton(), &QAbstractButton::clicked, model, &PresetsPageModel::beginCreate);
    connect(toolbar_->deleteButton(), &QAbstractButton::clicked, this, &PresetsSettingsSection::askToDelete);
    // The manager's signals, not the clicks, update the marks, so changes made elsewhere show here
    // too.
    connect(&manager, &PresetManager::selectedPresetChanged, this, &PresetsSettingsSection::updateCards);
    connect(&manager, &PresetManager::selectedCustomPresetChanged, this, &PresetsSettingsSection::updateCards);
    // The custom selection also changes which row is active, hence updateViewState as well.
    connect(&manager, &PresetManager::selectedCustomPresetChanged, this, &PresetsSettingsSection::updateViewState);
    connect(&manager, &PresetManager::customPresetsChanged, this, &PresetsSettingsSection::updateRows);
    connect(model, &PresetsPageModel::viewStateChanged, this, &PresetsSettingsSection::updateViewState);
    connect(model, &PresetsPageModel::editorRequested, this, &PresetsSettingsSection::openEditor);

    // These calls show the manager's current state before any signal arrives.
    updateCards();
    updateRows();
}

PresetsSettingsSection::~PresetsSettingsSection()
{
    // Cancelling stops a pending tick from calling into a destroyed section.
    if (clockTick_)
        clockTick_->cancel();
}

SystemPresetCard* PresetsSettingsSection::card(TranscriptionPreset preset) const
{
    // A linear search; it returns nullptr for a preset without a card.
    const auto it = std::find_if(cards_.cbegin(), cards_.cend(), [&](SystemPresetCard* c) { return c->preset() == preset; });
    return it == cards_.cend() ? nullptr : *it;
}

QList<CustomPresetRow*> PresetsSettingsSection::rows() const
{
    QList<CustomPresetRow*> shown;
    for (int i = 0; i < rowsLayout_->count(); ++i) {
        // The layout's stretch item has no widget, so the cast skips it; the result follows the
        // order on screen.
        if (auto* row = qobject_cast<CustomPresetRow*>(rowsLayout_->itemAt(i)->widget()))
            shown << row;
    }
    return shown;
}

CustomPresetEditor* PresetsSettingsSection::editor() const
{
    return editor_;
}

void PresetsSettingsSection::showEvent(QShowEvent* event)
{
    // The last-used times move on while the page is on screen.
    if (!clockTick_ || clockTick_->isCancelled())
        clockTick_ = scheduler_.every(kClockTick, [this] { updateLastUsed(); });
    // Refreshes at once, since the texts went stale while the page was hidden; the condition above
    // makes a new tick only when none runs, so repeated shows do not stack timers.
    updateLastUsed();
    QWidget::showEvent(event);
}

void PresetsSettingsSection::hideEvent(QHideEvent* event)
{
    // No ticks run while hidden; showEvent starts a new one.
    if (clockTick_)
        clockTick_->cancel();
    QWidget::hideEvent(event);
}

void PresetsSettingsSection::updateCards()
{
    for (SystemPresetCard* card : std::as_const(cards_))
        card->setActive(model_->isActive(card->preset()));
}

void PresetsSettingsSection::updateRows()
{
    // Rows are rebuilt in the manager's order while reusing each id's widget: with rows for A and
    // B and the list now B and C, B is kept and updated, C is created, and A's row is deleted.
    const CustomPresets& presets = model_->manager().customPresets();
    QHash<QUuid, CustomPresetRow*> kept;
    for (CustomPresetRow* row : rows())
        rowsLayout_->removeWidget(row);
    for (const CustomPreset& preset : presets) {
        if (kept.contains(preset.id))
            continue;  // a stored list may hold an id twice; one row acts for it
        // take removes reused rows from rows_, so whatever is left there afterwards belongs to
        // presets that are gone.
        CustomPresetRow* row = rows_.take(preset.id);
        if (!row) {
            row = new CustomPresetRow(preset);
            const QUuid id = preset.id;
            PresetsPageModel* model = model_.get();
            // Each handler captures the id, not the preset, so the model reads the current preset
            // when the signal fires.
            connect(row, &CustomPresetRow::tapped, model, [model, id] { model->tap(id); });
            connect(row, &CustomPresetRow::selected, model, [model, id] { model->select(id); });
            connect(row, &CustomPresetRow::editRequested, model, [model, id] { model->beginEdit(id); });
            connect(row, &CustomPresetRow::duplicateRequested, model, [model, id] { model->duplicate(id); });
        } else {
            row->setPreset(preset);
        }
        // Inserts before the trailing stretch.
        rowsLayout_->insertWidget(rowsLayout_->count() - 1, row);
        row->show();
        kept.insert(preset.id, row);
    }
    // Rows of presets that are gone; a row may be the sender of this very change.
    for (CustomPresetRow* gone : std::as_const(rows_)) {
        // Hidden at once so it leaves the screen now, and destroyed later.
        gone->hide();
        gone->deleteLater();
    }
    rows_ = kept;

    const bool hasPresets = !presets.isEmpty();
    empty_->setVisible(!hasPresets);
    list_->setVisible(hasPresets);
    // The list height is refitted now because its rows changed, without waiting for a layout
    // request.
    listHeight_->fit();
    toolbar_->counter()->setText(model_->counterText());
    // At the limit the add button is disabled and its tooltip names the limit; below it the
    // tooltip is cleared.
    toolbar_->addButton()->setEnabled(model_->canAddPreset());
    toolbar_->addButton()->setToolTip(model_->canAddPreset()
                                          ? QString()
                                          : QStringLiteral("At most %1 custom presets").arg(PresetManager::kMaxCustomPresets));
    // New rows still need their selected, active and last-used state, which the loop above did not
    // set.
    updateViewState();
    updateLastUsed();
}

void PresetsSettingsSection::updateViewState()
{
    const bool canAdd = model_->canAddPreset();
    for (auto it = rows_.cbegin(); it != rows_.cend(); ++it) {
        // Each row gets both marks from the model, and its duplicate button is disabled at the
        // limit.
        it.value()->setState(model_->isSelected(it.key()), model_->isActive(it.key()));
        it.value()->setDuplicateEnabled(canAdd);
    }
    // Delete shows only while the list selection names a stored preset.
    toolbar_->deleteButton()->setVisible(model_->presetToDelete().has_value());
}

void PresetsSettingsSection::updateLastUsed()
{
    const QDateTime now = model_->clock().now();
    for (CustomPresetRow* row : std::as_const(rows_)) {
        const std::optional<QDateTime>& lastUsed = row->preset().lastUsedAt;
        // A preset never used gets an empty text, which draws no pill.
        row->setLastUsedText(lastUsed ? elapsedTimeText(*lastUsed, now) : QString());
    }
}

void PresetsSettingsSection::openEditor()
{
    PresetsPageModel* model = model_.get();
    // The editor opens on editingPreset as it stands now; its result goes to model->save, which
    // adds or replaces according to the target set by beginCreate or beginEdit.
    editor_ = CustomPresetEditor::present(this, model->editingPreset(), model->clock(),
                                          [model](const CustomPreset& preset) { model->save(preset); });
}

void PresetsSettingsSection::askToDelete()
{
    if (const std::optional<CustomPreset> target = model_->presetToDelete()) {
        PresetsPageModel* model = model_.get();
        // Nothing is asked without a target; the box does not block, and the deletion happens only
        // when Delete is confirmed.
        askToDeletePreset(this, target->name, [model] { model->confirmDelete(); });
    }
}

}  // namespace ondral
