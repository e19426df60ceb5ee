/*
 * Builds and paints one editable rule row and the small square buttons it carries. The constructor
 * creates two line edits filled from the two bindings, an arrow label, and three RuleRowButtons
 * whose clicks call the actions that setActions stores. Typing in a field writes the text into its
 * binding, and refresh() pulls the binding values back into the fields. The row filters its
 * fields' focus events to repaint their frames, to emit activated on focus-in, and to scroll a
 * field back to its start when the focus leaves it for good. paintEvent draws the background
 * scaled by the hover fade, the selection tint and outline, and a frame behind each field.
 */
#include "vocabulary/VocabularyRuleRow.h"

#include "overlay/DesignSystem.h"
#include "overlay/Painting.h"
#include "overlay/SettingsSearchField.h"
#include "platform/SymbolIcons.h"
#include "vocabulary/HoverFade.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace ondral {

namespace {

constexpr qreal kRowRadius = 6;
constexpr qreal kFieldRadius = 4;
constexpr qreal kTileRadius = 4;
constexpr int kTilePadding = 6;
constexpr int kSymbolSize = 12;
// Length of the hover fade handed to HoverFade, in seconds.
constexpr double kHoverSeconds = 0.15;

// Sets a field's text. setText() leaves the cursor at the end, which scrolls
// a long text to its end; a field not being edited shows its start instead.
void showText(QLineEdit& field, const QString& text)
{
    field.setText(text);
    // home(false) moves the cursor to the start without selecting, so the field scrolls back to
    // its first characters.
    if (!field.hasFocus())
        field.home(false);
}

// Whether the focus leaves a field for good: not for a moment to its own
// context menu or another window, after which the user types on where they were.
bool leavesEditing(const QFocusEvent& event)
{
    // Example: opening the field's context menu (PopupFocusReason) or switching windows
    // (ActiveWindowFocusReason) keeps the cursor where it was, while a Tab or a click elsewhere
    // counts as leaving.
    return event.reason() != Qt::PopupFocusReason && event.reason() != Qt::ActiveWindowFocusReason;
}

}  // namespace

RuleRowButton::RuleRowButton(const QString& symbol, const QString& accessibleName, const QColor& symbolColor,
                             QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol), symbolColor_(symbolColor)
{
    setObjectName(QStringLiteral("ruleRowButton"));
    setAccessibleName(accessibleName);
    // Tab focus only, so clicking a button leaves the keyboard focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

QSize RuleRowButton::sizeHint() const
{
    // With a 12-pixel symbol and 6 pixels of padding on each side, the tile is 24 by 24.
    return {kSymbolSize + 2 * kTilePadding, kSymbolSize + 2 * kTilePadding};
}

void RuleRowButton::paintEvent(QPaintEvent*)
{
    using namespace DesignSystem::Colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF tile = rect();
    painter.setPen(Qt::NoPen);
    // A pressed button fills its tile with white15a, otherwise white10, and its outline turns
    // white70 while it has keyboard focus.
    painter.setBrush(isDown() ? white15a() : white10());
    painter.drawPath(overlay::roundedRect(tile, kTileRadius));
    overlay::strokeInside(painter, tile, kTileRadius, hasFocus() ? white70() : white08(), 1);
    // The symbol fills the tile minus the padding on every side, 12 by 12 at the hinted size.
    platform::SymbolIcons::paint(painter, tile.adjusted(kTilePadding, kTilePadding, -kTilePadding, -kTilePadding),
                                 symbol_, symbolColor_);
}

VocabularyRuleRow::VocabularyRuleRow(SettingsKitUI::Binding<QString> incorrect, SettingsKitUI::Binding<QString> correct,
                                     Action onMoveUp, Action onMoveDown, Action onDelete, QWidget* parent)
    : QWidget(parent), incorrect_(std::move(incorrect)), correct_(std::move(correct)),
      hover_(new HoverFade(*this, kHoverSeconds))
{
    using namespace DesignSystem::Colors;
    setObjectName(QStringLiteral("vocabularyRuleRow"));
    // A click on the row takes the keyboard out of the fields, so the
    // Delete key then removes the chosen rule instead of a character.
    setFocusPolicy(Qt::ClickFocus);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(8);
    // makeField also connects the field to its binding and installs this row as its event filter.
    incorrectField_ = makeField(QStringLiteral("e.g. on dral"), incorrect_);
    incorrectField_->setObjectName(QStringLiteral("incorrectField"));
    incorrectField_->setAccessibleName(QStringLiteral("Transcribed as"));
    correctField_ = makeField(QStringLiteral("e.g. Ondral"), correct_);
    correctField_->setObjectName(QStringLiteral("correctField"));
    correctField_->setAccessibleName(QStringLiteral("Replace with"));
    auto* arrow = new QLabel(QStringLiteral("→"), this);
    arrow->setObjectName(QStringLiteral("arrow"));
    // The arrow's colour comes from its palette's WindowText role.
    QPalette arrowPalette = arrow->palette();
    arrowPalette.setColor(QPalette::WindowText, white70());
    arrow->setPalette(arrowPalette);
    layout->addWidget(incorrectField_, 1);
    layout->addWidget(arrow);
    layout->addWidget(correctField_, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    moveUp_ = new RuleRowButton(QStringLiteral("chevron.up"), QStringLiteral("Move Up"), white70(), this);
    moveDown_ = new RuleRowButton(QStringLiteral("chevron.down"), QStringLiteral("Move Down"), white70(), this);
    delete_ = new RuleRowButton(QStringLiteral("trash"), QStringLiteral("Delete Rule"), DesignSystem::SystemColors::red(), this);
    // An absent button leaves its room to the fields: on a narrow page every
    // character they can show counts more than rows lining up.
    for (RuleRowButton* button : {moveUp_, moveDown_, delete_})
        buttons->addWidget(button);
    layout->addLayout(buttons);
    // The actions are read when clicked, so setActions() needs no reconnect.
    connect(moveUp_, &QAbstractButton::clicked, this, [this] { if (onMoveUp_) onMoveUp_(); });
    connect(moveDown_, &QAbstractButton::clicked, this, [this] { if (onMoveDown_) onMoveDown_(); });
    connect(delete_, &QAbstractButton::clicked, this, [this] { if (onDelete_) onDelete_(); });
    // Called last because it sets the buttons' visibility, so the buttons must already exist.
    setActions(std::move(onMoveUp), std::move(onMoveDown), std::move(onDelete));
}

QLineEdit* VocabularyRuleRow::makeField(const QString& placeholder, const SettingsKitUI::Binding<QString>& binding)
{
    auto* field = new QLineEdit(this);
    // The first text goes through showText so a long value shows its beginning.
    showText(*field, binding.value());
    field->setPlaceholderText(placeholder);
    stylePlainField(*field);
    field->setTextMargins(10 - 2, 6, 10 - 2, 6);  // the line edit keeps 2 of its own on each side
    field->setMinimumWidth(80);
    // The row receives this field's focus events in eventFilter.
    field->installEventFilter(this);
    // Only textEdited, which Qt emits for user input and not for setText, writes into the binding,
    // so showText and refresh never echo a value back.
    connect(field, &QLineEdit::textEdited, this, [binding](const QString& text) { binding.setValue(text); });
    return field;
}

void VocabularyRuleRow::setActions(Action onMoveUp, Action onMoveDown, Action onDelete)
{
    onMoveUp_ = std::move(onMoveUp);
    onMoveDown_ = std::move(onMoveDown);
    onDelete_ = std::move(onDelete);
    // A button is shown exactly when its std::function is non-empty.
    moveUp_->setVisible(bool(onMoveUp_));
    moveDown_->setVisible(bool(onMoveDown_));
    delete_->setVisible(bool(onDelete_));
}

void VocabularyRuleRow::refresh()
{
    // Both fields are treated alike, each paired with its own binding.
    for (auto [field, binding] : {std::pair{incorrectField_, &incorrect_}, std::pair{correctField_, &correct_}}) {
        const QString value = binding->value();
        // Comparing first keeps the cursor and scroll of a field whose value is unchanged, such as
        // the one being typed in, whose binding already holds its text.
        if (field->text() != value)
            showText(*field, value);
    }
}

void VocabularyRuleRow::setSelected(bool selected)
{
    // Repaints only when the state actually changes.
    if (selected_ != selected) {
        selected_ = selected;
        update();
    }
}

qreal VocabularyRuleRow::backgroundOpacity() const
{
    // The fade's progress runs from 0 to 1, giving 0.4 to 0.6; halfway through the fade it is 0.5.
    return 0.4 + 0.2 * hover_->progress();
}

bool VocabularyRuleRow::isHovered() const
{
    return hover_->isHovered();
}

void VocabularyRuleRow::mousePressEvent(QMouseEvent* event)
{
    // Only the left button activates the row; every press still goes on to QWidget's handler.
    if (event->button() == Qt::LeftButton)
        emit activated();
    QWidget::mousePressEvent(event);
}

bool VocabularyRuleRow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        // A repaint on every focus change lets paintEvent switch the field frame's outline colour.
        update();
        if (event->type() == QEvent::FocusIn)
            emit activated();
        else if (leavesEditing(*static_cast<QFocusEvent*>(event)))
            static_cast<QLineEdit*>(watched)->home(false);  // only the fields are watched
    }
    // Returns the base result, so the focus events still reach the fields.
    return QWidget::eventFilter(watched, event);
}

void VocabularyRuleRow::paintEvent(QPaintEvent*)
{
    using namespace DesignSystem::Colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    QColor fill = white10();
    // Scales white10's own alpha: at rest the background keeps 40% of it, under the pointer 60%.
    fill.setAlphaF(fill.alphaF() * static_cast<float>(backgroundOpacity()));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPath(overlay::roundedRect(bounds, kRowRadius));
    // The selection tint is drawn over the background in the same rounded shape.
    if (selected_) {
        painter.setBrush(accent10());
        painter.drawPath(overlay::roundedRect(bounds, kRowRadius));
    }
    overlay::strokeInside(painter, bounds, kRowRadius, selected_ ? accent() : white08(), 1);

    // The row draws each field's frame itself, at the field's geometry, outlined in accent20 while
    // that field has focus.
    for (const QLineEdit* field : {incorrectField_, correctField_}) {
        const QRectF frame = field->geometry();
        painter.setPen(Qt::NoPen);
        painter.setBrush(white10());
        painter.drawPath(overlay::roundedRect(frame, kFieldRadius));
        overlay::strokeInside(painter, frame, kFieldRadius, field->hasFocus() ? accent20() : white08(), 1);
    }
}

}  // namespace ondral
