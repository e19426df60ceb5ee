/*
 * Builds the compact preset chooser and the frameless popover window that holds it. PresetChooser
 * owns a PresetChooserModel. Row clicks and the create and close buttons call into the model. The
 * model's editorRequested and selectionChanged signals, and the manager's customPresetsChanged,
 * come back here to open the editor, mark the selection or rebuild the custom rows. Custom rows
 * are kept by id in customRows_ and reused across rebuilds, and each is placed just above
 * createDivider_. PresetChooserPopover wraps one chooser, places it on the screen, and closes on
 * Escape, on the model's dismissRequested, or when it loses activation while no dialog of the
 * chooser is open.
 */
#include "presets/PresetChooser.h"

#include "dictation/PresetManager.h"
#include "overlay/DesignSystem.h"
#include "overlay/Painting.h"
#include "platform/Clock.h"
#include "platform/SymbolIcons.h"
#include "presets/CustomPresetEditor.h"
#include "presets/PresetChooserModel.h"
#include "presets/PresetViewSupport.h"
#include "presets/PlainSymbolButton.h"

#include "SettingsKitUI/Environment.h"
#include "SettingsKitUI/ThemedStyles.h"
#include "SettingsKitUI/WindowFront.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace ondral {

namespace {

using DesignSystem::Fonts::systemFont;
using DesignSystem::SystemColors::blue;
using SettingsKitUI::withOpacity;

// Pixel sizes shared by the rows and the create button; a row's height is the taller of the name's
// line height and kSymbolFrame, plus 2 × kRowPaddingV.
constexpr int kWidth = 220;
constexpr int kMaximumScrollHeight = 300;
constexpr int kRowPaddingH = 12;
constexpr int kRowPaddingV = 6;
constexpr int kSymbolFrame = 14;
constexpr qreal kRowRadius = 4;
constexpr int kSpacing = 6;

QColor secondary(const QWidget& widget)
{
    return SettingsKitUI::secondaryColor().resolve(widget.palette());
}

QFont nameFont(bool selected)
{
    return systemFont(11, selected ? QFont::DemiBold : QFont::Normal);
}

// A divider with `margin` above and below it.
QWidget* paddedDivider(int margin, QWidget* parent)
{
    // `parent` must not be null, since its palette gives the divider its colour.
    auto* holder = new QWidget(parent);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, margin, 0, margin);
    layout->addWidget(makeDivider(withOpacity(parent->palette().color(QPalette::WindowText), 0.12), holder));
    return holder;
}

QLabel* sectionTitle(const QString& text, int top, QWidget* parent)
{
    // `top` differs per section: "SYSTEM" gets 8 under the header, while "CUSTOM" gets 0 because
    // the padded divider above it already leaves room.
    auto* label = new PaletteLabel(text, systemFont(9, QFont::DemiBold), SettingsKitUI::secondaryColor(), parent);
    label->setContentsMargins(12, top, 12, 4);
    return label;
}

}  // namespace

// ---- CompactPresetMenuItem ----

CompactPresetMenuItem::CompactPresetMenuItem(const QString& symbol, const QString& name, bool showsCloud, QWidget* parent)
    : PaintedButton(parent), symbol_(symbol), cloud_(showsCloud)
{
    setObjectName(QStringLiteral("compactPresetMenuItem"));
    setText(name);
    setAccessibleName(name);
    setFocusPolicy(Qt::StrongFocus);
    // WA_Hover makes the row repaint as the pointer enters and leaves, which the hover tint in
    // paintEvent relies on.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

CompactPresetMenuItem::CompactPresetMenuItem(TranscriptionPreset preset, QWidget* parent)
    : CompactPresetMenuItem(ondral::icon(preset), displayName(preset), requiresCloudProcessing(preset), parent)
{
}

void CompactPresetMenuItem::setSymbol(const QString& symbol)
{
    symbol_ = symbol;
    update();
}

void CompactPresetMenuItem::setSelected(bool selected)
{
    // Only a real change repaints and asks the layout to recheck the size hint.
    if (selected_ != selected) {
        selected_ = selected;
        updateGeometry();
        update();
    }
}

QSize CompactPresetMenuItem::sizeHint() const
{
    // The width is always measured in the bold font, so the hint is the same whether or not the
    // row is selected.
    const QFontMetricsF metrics(nameFont(true));
    // Room for the checkmark is always reserved, and room for the cloud only when the row has one:
    // 6 + 8 + 6 + 9 = 29 with a cloud, 6 + 9 = 15 without.
    const qreal trailing = (cloud_ ? kSpacing + 8 : 0) + kSpacing + 9;
    // For a 60-wide name without a cloud: 24 + 14 + 6 + 60 + 15 = 119.
    return QSizeF(2 * kRowPaddingH + kSymbolFrame + kSpacing + metrics.horizontalAdvance(text()) + trailing,
                  std::max<qreal>(metrics.height(), kSymbolFrame) + 2 * kRowPaddingV)
        .toSize();
}

QSize CompactPresetMenuItem::minimumSizeHint() const
{
    // The minimum width holds only the paddings and the symbol, so a narrow row can elide the name
    // away entirely.
    return {2 * kRowPaddingH + kSymbolFrame, sizeHint().height()};
}

void CompactPresetMenuItem::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF bounds = rect();
    if (underMouse() || isDown()) {
        painter.setPen(Qt::NoPen);
        // The tint is 8% blue while hovered and 16% while pressed.
        painter.setBrush(withOpacity(blue(), isDown() ? 0.16 : 0.08));
        painter.drawPath(overlay::roundedRect(bounds, kRowRadius));
    }
    const QColor subdued = secondary(*this);
    const qreal centerY = bounds.center().y();
    const QRectF symbolFrame(kRowPaddingH, centerY - kSymbolFrame / 2.0, kSymbolFrame, kSymbolFrame);
    // The symbol is inset by 2 on each side, so it is drawn 10×10 inside its 14 frame.
    platform::SymbolIcons::paint(painter, symbolFrame.adjusted(2, 2, -2, -2), symbol_, selected_ ? blue() : subdued);

    qreal right = bounds.right() - kRowPaddingH;
    // Trailing symbols are laid out from the right edge leftwards, and each one moves `right` past
    // itself plus kSpacing. The cloud is drawn first, so it sits outermost, with the checkmark to
    // its left.
    const auto trailing = [&](const QString& symbol, qreal size, const QColor& color) {
        const QRectF rect(right - size, centerY - size / 2, size, size);
        platform::SymbolIcons::paint(painter, rect, symbol, color);
        right = rect.left() - kSpacing;
    };
    if (cloud_)
        trailing(QStringLiteral("cloud"), 8, withOpacity(subdued, 0.6));
    if (selected_)
        trailing(QStringLiteral("checkmark"), 9, blue());

    const qreal left = symbolFrame.right() + kSpacing;
    const QFont font = nameFont(selected_);
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(SettingsKitUI::primaryColor().resolve(palette()));
    // The name fills the space between the symbol and whatever trailing symbols were drawn; the
    // width is clamped at 0 so a very narrow row passes no negative width to the elision.
    painter.drawText(QRectF(left, 0, std::max<qreal>(0, right - left), bounds.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(text(), Qt::ElideRight, std::max<qreal>(0, right - left)));

    if (showsFocusRing())
        SettingsKitUI::paintFocusRing(painter, bounds.adjusted(1, 1, -1, -1), kRowRadius,
                                      SettingsKitUI::platformAccentColor().resolve(palette()));
}

// ---- CompactCustomPresetMenuItem ----

CompactCustomPresetMenuItem::CompactCustomPresetMenuItem(const CustomPreset& preset, QWidget* parent)
    : CompactPresetMenuItem(preset.icon, preset.name, false, parent)
{
    // Apart from the object name, the row is a plain row built with the preset's own icon and name
    // and no cloud.
    setObjectName(QStringLiteral("compactCustomPresetMenuItem"));
}

void CompactCustomPresetMenuItem::setPreset(const CustomPreset& preset)
{
    setSymbol(preset.icon);
    setText(preset.name);
    setAccessibleName(preset.name);
    // A new name can change the width hint, so the layout is asked to recheck it.
    updateGeometry();
}

QMenu* CompactCustomPresetMenuItem::makeContextMenu()
{
    // A fresh menu is built on each opening and deleted when it closes. Because it is parented to
    // the row, the open menu is a visible child window of the chooser, which hasOpenDialog counts,
    // so the popover stays open while the menu has the focus.
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("presetContextMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    connect(menu->addAction(QStringLiteral("Edit")), &QAction::triggered, this,
            &CompactCustomPresetMenuItem::editRequested);
    menu->addSeparator();
    QAction* remove = menu->addAction(QStringLiteral("Delete"));
    remove->setObjectName(QStringLiteral("deleteAction"));
    connect(remove, &QAction::triggered, this, &CompactCustomPresetMenuItem::deleteRequested);
    return menu;
}

void CompactCustomPresetMenuItem::contextMenuEvent(QContextMenuEvent* event)
{
    makeContextMenu()->popup(event->globalPos());
}

// ---- CreatePresetButton ----

CreatePresetButton::CreatePresetButton(QWidget* parent) : PaintedButton(parent)
{
    setObjectName(QStringLiteral("createPresetButton"));
    setText(QStringLiteral("Create Custom Preset"));
    setAccessibleName(text());
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize CreatePresetButton::sizeHint() const
{
    const QFontMetricsF metrics(systemFont(11, QFont::Medium));
    // The hint is the paddings, the 10-wide plus symbol, the spacing and the text, measured in the
    // same font that paintEvent uses.
    return QSizeF(2 * kRowPaddingH + 10 + kSpacing + metrics.horizontalAdvance(text()), metrics.height() + 2 * kRowPaddingV)
        .toSize();
}

void CreatePresetButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF bounds = rect();
    // A disabled button (at the custom preset limit) is drawn at 45% opacity. The opacity is reset
    // to 1 before the focus ring so the ring is always drawn at full strength.
    painter.setOpacity(isEnabled() ? 1.0 : 0.45);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(blue(), isDown() ? 0.16 : 0.08));
    painter.drawPath(overlay::roundedRect(bounds, kRowRadius));
    const qreal centerY = bounds.center().y();
    const QRectF symbol(kRowPaddingH, centerY - 5, 10, 10);
    platform::SymbolIcons::paint(painter, symbol, QStringLiteral("plus.circle.fill"), blue());
    painter.setFont(systemFont(11, QFont::Medium));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRectF(symbol.right() + kSpacing, 0, bounds.width(), bounds.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text());
    painter.setOpacity(1);
    if (showsFocusRing())
        SettingsKitUI::paintFocusRing(painter, bounds.adjusted(1, 1, -1, -1), kRowRadius,
                                      SettingsKitUI::platformAccentColor().resolve(palette()));
}

// ---- PresetChooser ----

PresetChooser::PresetChooser(std::unique_ptr<PresetChooserModel> model, const platform::Clock& clock, QWidget* parent)
    : QWidget(parent), model_(std::move(model)), clock_(clock)
{
    setObjectName(QStringLiteral("presetChooser"));
    setFixedWidth(kWidth);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    // The desktop's own colours are the theme here, for the scroll bar too.
    SettingsKitUI::setSettingsTheme(*this, SettingsKitUI::SettingsTheme::light());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 8, 12, 8);
    auto* title = new QLabel(QStringLiteral("Select Preset"), this);
    title->setFont(systemFont(12, QFont::DemiBold));
    header->addWidget(title);
    header->addStretch(1);
    close_ = makeCloseButton(14, this);
    header->addWidget(close_);
    layout->addLayout(header);
    layout->addWidget(makeDivider(withOpacity(palette().color(QPalette::WindowText), 0.12), this));

    content_ = new QWidget;
    // One column spaced 4 apart; the custom rows go straight into it, so its
    // size follows them at once.
    contentLayout_ = new QVBoxLayout(content_);
    contentLayout_->setContentsMargins(0, 0, 0, 0);
    contentLayout_->setSpacing(4);

    auto* system = new QWidget(content_);
    system->setObjectName(QStringLiteral("systemSection"));
    auto* systemLayout = new QVBoxLayout(system);
    systemLayout->setContentsMargins(0, 0, 0, 0);
    systemLayout->setSpacing(4);
    systemLayout->addWidget(sectionTitle(QStringLiteral("SYSTEM"), 8, system));
    PresetChooserModel* chooser = model_.get();
    // The system rows are added in the order of allTranscriptionPresets(), and updateSelection
    // matches rows to presets by that index. Each connection uses the model as its context, so the
    // lambda is dropped together with the model.
    for (TranscriptionPreset preset : allTranscriptionPresets()) {
        auto* row = new CompactPresetMenuItem(preset, system);
        connect(row, &QAbstractButton::clicked, chooser, [chooser, preset] { chooser->choose(preset); });
        systemLayout->addWidget(row);
        systemRows_ << row;
    }
    contentLayout_->addWidget(system);

    // The divider, the title and the note of the custom section are shown or hidden by updateRows,
    // depending on whether any custom presets exist.
    customDivider_ = paddedDivider(4, content_);
    contentLayout_->addWidget(customDivider_);
    customTitle_ = sectionTitle(QStringLiteral("CUSTOM"), 0, content_);
    contentLayout_->addWidget(customTitle_);
    customNote_ = new PaletteLabel(kCustomInstructionsNotApplied, systemFont(10), SettingsKitUI::secondaryColor(), content_);
    customNote_->setObjectName(QStringLiteral("customNote"));
    customNote_->setWordWrap(true);
    customNote_->setContentsMargins(12, 0, 12, 4);
    contentLayout_->addWidget(customNote_);

    // createDivider_ is the anchor in front of which updateRows inserts every custom row.
    createDivider_ = paddedDivider(4, content_);
    contentLayout_->addWidget(createDivider_);
    auto* createHolder = new QWidget(content_);
    auto* createLayout = new QVBoxLayout(createHolder);
    createLayout->setContentsMargins(8, 0, 8, 8);
    create_ = new CreatePresetButton(createHolder);
    createLayout->addWidget(create_);
    contentLayout_->addWidget(createHolder);
    // The trailing stretch keeps the rows at the top when the scroll area is taller than its
    // content.
    contentLayout_->addStretch(1);
    scroll_ = SettingsKitUI::themedScrollArea(content_, QStringLiteral("chooserScroll"), this);
    // listHeight_ is refitted after every rebuild in updateRows.
    listHeight_ = new ContentHeightFitter(*scroll_, 0, kMaximumScrollHeight);
    layout->addWidget(scroll_);

    connect(close_, &QAbstractButton::clicked, chooser, &PresetChooserModel::close);
    connect(create_, &QAbstractButton::clicked, chooser, &PresetChooserModel::beginCreate);
    connect(chooser, &PresetChooserModel::editorRequested, this, &PresetChooser::openEditor);
    connect(chooser, &PresetChooserModel::selectionChanged, this, &PresetChooser::updateSelection);
    // Any change to the stored custom presets rebuilds the custom rows.
    connect(&chooser->manager(), &PresetManager::customPresetsChanged, this, &PresetChooser::updateRows);

    // The first build fills in any custom presets that exist now, along with the create button's
    // state and the selection.
    updateRows();
}

PresetChooser::~PresetChooser() = default;

QList<CompactCustomPresetMenuItem*> PresetChooser::customRows() const
{
    QList<CompactCustomPresetMenuItem*> shown;
    // The rows are read from the layout rather than from customRows_, so they come back in the
    // order they are shown; the hash keeps no order.
    for (int i = 0; i < contentLayout_->count(); ++i) {
        if (auto* row = qobject_cast<CompactCustomPresetMenuItem*>(contentLayout_->itemAt(i)->widget()))
            shown << row;
    }
    return shown;
}

CustomPresetEditor* PresetChooser::editor() const
{
    return editor_;
}

bool PresetChooser::hasOpenDialog() const
{
    // findChildren searches recursively, so any visible top-level window below the chooser counts:
    // the editor, the delete confirmation or a row's context menu.
    const QList<QWidget*> children = findChildren<QWidget*>();
    return std::any_of(children.cbegin(), children.cend(), [](const QWidget* w) { return w->isWindow() && w->isVisible(); });
}

void PresetChooser::updateRows()
{
    const CustomPresets& presets = model_->manager().customPresets();
    QHash<QUuid, CompactCustomPresetMenuItem*> kept;
    // Every custom row leaves the layout first; the rows themselves stay alive so they can be
    // reinserted in the new list order.
    for (CompactCustomPresetMenuItem* row : customRows())
        contentLayout_->removeWidget(row);
    for (const CustomPreset& preset : presets) {
        if (kept.contains(preset.id))
            continue;  // a stored list may hold an id twice; one row acts for it
        // take() removes each reused row from customRows_, so after this loop the hash holds only
        // the rows whose presets are gone.
        CompactCustomPresetMenuItem* row = customRows_.take(preset.id);
        if (!row) {
            row = new CompactCustomPresetMenuItem(preset);
            PresetChooserModel* chooser = model_.get();
            const QUuid id = preset.id;
            // The handlers capture the id rather than the preset, so a row updated later through
            // setPreset still acts on the same preset.
            connect(row, &QAbstractButton::clicked, chooser, [chooser, id] { chooser->choose(id); });
            connect(row, &CompactCustomPresetMenuItem::editRequested, chooser, [chooser, id] { chooser->beginEdit(id); });
            connect(row, &CompactCustomPresetMenuItem::deleteRequested, this, [this, id] { askToDelete(id); });
        } else {
            row->setPreset(preset);
        }
        // Each row goes in front of the divider, whose index then grows by one, so the rows keep
        // list order: for [A, B], A is placed at the divider's index and B just after A.
        contentLayout_->insertWidget(contentLayout_->indexOf(createDivider_), row);
        // A newly made row gets its parent only when the layout places it, and a child added to a
        // widget that is already shown stays hidden until it is shown itself.
        row->show();
        kept.insert(preset.id, row);
    }
    // Rows left in the hash belong to presets that no longer exist; they disappear at once and are
    // deleted once control returns to the event loop.
    for (CompactCustomPresetMenuItem* gone : std::as_const(customRows_)) {
        gone->hide();
        gone->deleteLater();
    }
    customRows_ = kept;
    customDivider_->setVisible(!presets.isEmpty());
    customTitle_->setVisible(!presets.isEmpty());
    customNote_->setVisible(!presets.isEmpty());
    listHeight_->fit();
    // Once the model reports that no more presets may be created, the button is disabled and its
    // tooltip names the limit from PresetManager.
    create_->setEnabled(model_->canCreate());
    create_->setToolTip(model_->canCreate()
                            ? QString()
                            : QStringLiteral("At most %1 custom presets").arg(PresetManager::kMaxCustomPresets));
    // New rows start out unselected, so the selection is applied again after every rebuild.
    updateSelection();
}

void PresetChooser::updateSelection()
{
    // The built-in rows stand in the order of the presets.
    for (qsizetype i = 0; i < systemRows_.size(); ++i)
        systemRows_.at(i)->setSelected(model_->isSelected(allTranscriptionPresets()[static_cast<size_t>(i)]));
    // Hash order does not matter here, because each row only looks up its own id.
    for (auto it = customRows_.cbegin(); it != customRows_.cend(); ++it)
        it.value()->setSelected(model_->isSelected(it.key()));
}

void PresetChooser::openEditor()
{
    PresetChooserModel* chooser = model_.get();
    // The model's editingPreset() decides whether the editor creates a preset or changes one.
    // Saving goes back through the model, and editor_ becomes null once the editor deletes itself.
    editor_ = CustomPresetEditor::present(this, chooser->editingPreset(), clock_,
                                          [chooser](const CustomPreset& preset) { chooser->save(preset); });
    returnFocusAfter(editor_);
}

void PresetChooser::askToDelete(const QUuid& id)
{
    // If the id is no longer stored, nothing is asked and nothing is removed.
    if (const std::optional<CustomPreset> preset = model_->manager().customPreset(id)) {
        PresetChooserModel* chooser = model_.get();
        // The removal runs only from the confirmation's callback.
        returnFocusAfter(askToDeletePreset(this, preset->name, [chooser, id] { chooser->remove(id); }));
    }
}

void PresetChooser::returnFocusAfter(QDialog* dialog)
{
    // The chooser's window takes the focus back, so that turning to another
    // window afterwards still closes it.
    connect(dialog, &QDialog::finished, this, [this] { window()->activateWindow(); });
}

// ---- PresetChooserPopover ----

PresetChooserPopover* PresetChooserPopover::popUp(PresetManager& manager, const QPoint& globalPosition)
{
    auto* popover = new PresetChooserPopover(manager, platform::Clock::system());
    // The popover deletes itself when closed, and its chooser and model go with it.
    popover->setAttribute(Qt::WA_DeleteOnClose);
    popover->showAt(globalPosition);
    return popover;
}

PresetChooserPopover::PresetChooserPopover(PresetManager& manager, const platform::Clock& clock, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("presetChooserPopover"));
    setWindowTitle(QStringLiteral("Select Preset"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);  // room for the outline
    chooser_ = new PresetChooser(std::make_unique<PresetChooserModel>(manager), clock, this);
    layout->addWidget(chooser_);
    // SetFixedSize makes the window follow the chooser's size, for example when custom rows are
    // added or removed.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(&chooser_->model(), &PresetChooserModel::dismissRequested, this, &QWidget::close);
}

void PresetChooserPopover::showAt(const QPoint& globalPosition)
{
    // adjustSize runs first so that size() already reflects the content when the frame is placed.
    adjustSize();
    QRect frame(globalPosition, size());
    if (const QScreen* screen = QGuiApplication::screenAt(globalPosition)) {
        const QRect available = screen->availableGeometry();
        // Below the point when there is room, else above it; never off the screen.
        if (frame.bottom() > available.bottom())
            frame.moveBottom(globalPosition.y());
        // The max() keeps the clamp's upper bound at or above its lower bound, so a window wider
        // or taller than the screen is pinned to the left or top edge.
        frame.moveLeft(std::clamp(frame.left(), available.left(), std::max(available.left(), available.right() - frame.width())));
        frame.moveTop(std::clamp(frame.top(), available.top(), std::max(available.top(), available.bottom() - frame.height())));
    }
    move(frame.topLeft());
    SettingsKitUI::bringToFront(*this);
}

void PresetChooserPopover::paintEvent(QPaintEvent*)
{
    // An outline sets the borderless window off from what lies behind it.
    QPainter painter(this);
    // The half-pixel inset puts the 1-pixel pen on pixel centres, so the outline lands crisply
    // inside the 1-pixel layout margin.
    painter.setPen(QPen(withOpacity(palette().color(QPalette::WindowText), 0.25), 1));
    painter.setBrush(palette().color(QPalette::Window));
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void PresetChooserPopover::changeEvent(QEvent* event)
{
    // Like a popover: gone once the user turns to another window, unless
    // that window is the chooser's own editor or confirmation.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow() && !chooser_->hasOpenDialog())
        close();
    QWidget::changeEvent(event);
}

void PresetChooserPopover::keyPressEvent(QKeyEvent* event)
{
    // Escape closes the popover from anywhere inside it; all other keys take the normal path.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace ondral
