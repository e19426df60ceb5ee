/*
 * Draws hot keys as rows of key caps. KeyboardKeyView paints one cap whose height, base, shadow
 * and grey shades are all interpolated by pressProgress_, which setPressed animates over 100 ms.
 * PhysicalKeysDisplay keeps the state handed to setState, asks keys() for the caps of that state,
 * and rebuild() either only sinks or raises the caps already shown, when they are unchanged, or
 * empties the layout and creates new caps, the "+" label or the prompt text. The helpers in the
 * anonymous namespace pick each cap's label for the symbols or words mode.
 */
#include "HotkeyKit/KeyDisplayViews.h"

#include "HotkeyKit/HotkeyRecorderModel.h"
#include "HotkeyKit/ViewColors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace HotkeyKit {

namespace {

// Height of the face; with kFrameHeight 32 this leaves 2 px for the base that shows under the face
// while the key is up.
constexpr int kKeyHeight = 30;
constexpr int kFrameHeight = 32;
constexpr qreal kCornerRadius = 6;

// Level and opacity are fractions from 0 to 1, as fromRgbF takes them; without an opacity the grey
// is opaque.
QColor grey(qreal level, qreal opacity = 1.0)
{
    return QColor::fromRgbF(static_cast<float>(level), static_cast<float>(level), static_cast<float>(level),
                            static_cast<float>(opacity));
}

// A soft shadow of a rounded rectangle: layers that fade out over `radius`.
void paintShadow(QPainter& painter, const QRectF& rect, qreal radius, qreal opacity, QPointF offset)
{
    // One layer per pixel of radius, but at least one, so a radius of 0.5 still gives a layer;
    // radius 3 gives three layers grown by 3, 2 and 1.
    const int layers = std::max(1, static_cast<int>(std::ceil(radius)));
    painter.setPen(Qt::NoPen);
    for (int i = layers; i >= 1; --i) {
        const qreal grow = radius * i / layers;
        // Each of the layers + 1 fills has alpha opacity / (layers + 1), so the shadow is darkest
        // near the rectangle, where every fill overlaps. The widest layer is drawn first.
        painter.setBrush(QColor::fromRgbF(0, 0, 0, static_cast<float>(opacity / (layers + 1))));
        // Half the growth goes to each side and to the corner radius, so each layer stays
        // concentric with the rectangle.
        painter.drawRoundedRect(rect.translated(offset).adjusted(-grow / 2, -grow / 2, grow / 2, grow / 2),
                                kCornerRadius + grow / 2, kCornerRadius + grow / 2);
    }
    // The last fill covers the offset rectangle itself, with no growth.
    painter.setBrush(QColor::fromRgbF(0, 0, 0, static_cast<float>(opacity / (layers + 1))));
    painter.drawRoundedRect(rect.translated(offset), kCornerRadius, kCornerRadius);
}

// While recording with a modifier held, the display shows the held
// modifiers and a "+" instead of the bound hot key.
bool showsHeldModifiers(bool isRecording, EventModifierFlags held)
{
    // Only the bits in HotkeyRecorderModel::recordedModifierMask count here; any other held flag
    // does not switch the display to the "+" form.
    return isRecording && (held.rawValue & HotkeyRecorderModel::recordedModifierMask) != 0;
}

// A cap as a PC keyboard labels the key; the arrows keep their arrows.
QString symbolLabel(KeyCode key)
{
    // The arrows take symbol() instead of their keyLabel().
    switch (key.value()) {
    case KeyCode::LeftArrow:
    case KeyCode::RightArrow:
    case KeyCode::DownArrow:
    case KeyCode::UpArrow:
        return key.symbol();
    default:
        return key.keyLabel();
    }
}

// The short words of the text display.
QString wordLabel(KeyCode key)
{
    switch (key.value()) {
    case KeyCode::Return: return QStringLiteral("enter");
    case KeyCode::Tab: return QStringLiteral("tab");
    case KeyCode::Space: return QStringLiteral("space");
    case KeyCode::Delete: return QStringLiteral("backspace");
    case KeyCode::Escape: return QStringLiteral("esc");
    case KeyCode::CapsLock: return QStringLiteral("caps");
    case KeyCode::Function: return QStringLiteral("fn");
    case KeyCode::ForwardDelete: return QStringLiteral("del");
    case KeyCode::LeftArrow: return QStringLiteral("left");
    case KeyCode::RightArrow: return QStringLiteral("right");
    case KeyCode::DownArrow: return QStringLiteral("down");
    case KeyCode::UpArrow: return QStringLiteral("up");
    default: {
        const QString label = key.keyLabel();
        // A one-character label such as "R" becomes "r"; longer labels are kept as they are.
        return label.size() == 1 ? label.toLower() : label;
    }
    }
}

}  // namespace

// ---- KeyboardKeyView ----

KeyboardKeyView::KeyboardKeyView(QString label, bool isModifier, bool isPressed, QWidget* parent)
    : QWidget(parent),
      label_(std::move(label)),
      isModifier_(isModifier),
      isPressed_(isPressed),
      pressProgress_(isPressed ? 1.0 : 0.0),
      press_(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("keyboardKey"));
    setAccessibleName(label_);
    setAttribute(Qt::WA_TranslucentBackground);
    // The size depends only on the label and the modifier flag, and neither can change after
    // construction, so it is fixed once here.
    setFixedSize(sizeHint());
    press_->setDuration(100);
    press_->setEasingCurve(QEasingCurve::InOutQuad);
    // Each animation frame stores the progress and schedules a repaint.
    connect(press_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        pressProgress_ = value.toReal();
        update();
    });
}

void KeyboardKeyView::setPressed(bool pressed)
{
    // Setting the same state again does nothing, so repeated calls do not restart the animation.
    if (pressed == isPressed_)
        return;
    isPressed_ = pressed;
    // The animation restarts from the current progress, so a reversal halfway through continues
    // from that point instead of jumping to 0 or 1.
    press_->stop();
    press_->setStartValue(pressProgress_);
    press_->setEndValue(pressed ? 1.0 : 0.0);
    press_->start();
}

int KeyboardKeyView::keyWidth(const QString& label, bool isModifier)
{
    if (isModifier)
        return label.size() > 3 ? 48 : 40;
    // For example, a modifier labelled "Shift" is 48 wide and one labelled "Alt" is 40; a key
    // labelled "R" is 30 wide.
    return label.size() > 1 ? 38 : 30;
}

int KeyboardKeyView::labelPixelSize(const QString& label)
{
    if (label.size() <= 2)
        return 13;
    return label.size() <= 4 ? 11 : 10;
}

KeyboardKeyView::Shades KeyboardKeyView::shades(bool dark, bool pressed)
{
    if (dark)
        return pressed ? Shades{0.3, 0.25} : Shades{0.22, 0.15};
    return pressed ? Shades{0.4, 0.35} : Shades{0.28, 0.2};
}

QSize KeyboardKeyView::sizeHint() const
{
    return {keyWidth(label_, isModifier_), kFrameHeight};
}

bool KeyboardKeyView::isDark() const
{
    // Dark means the palette's window colour has a lightness below 0.5.
    return palette().color(QPalette::Window).lightnessF() < 0.5;
}

void KeyboardKeyView::paintEvent(QPaintEvent*)
{
    const bool dark = isDark();
    const qreal p = pressProgress_;
    const Shades up = shades(dark, false);
    const Shades down = shades(dark, true);
    // Linear blend of the up and down shades; dark at p = 0.5 gives a top of 0.22 + (0.3 − 0.22) ×
    // 0.5 = 0.26.
    const qreal top = up.top + (down.top - up.top) * p;
    const qreal bottom = up.bottom + (down.bottom - up.bottom) * p;
    const qreal w = width();

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Up, the key stands 32 high with its base 2 below the face; pressed, 30
    // high with the base under the face.
    const qreal frameHeight = kFrameHeight - 2 * p;
    // At p = 0 the face spans 0–30 and the base 2–32; at p = 1, frameHeight is 30 and y is 1, so
    // the face and the base both span 1–31.
    const qreal y = (kFrameHeight - frameHeight) / 2;
    const QRectF face(0, y, w, kKeyHeight);
    const QRectF base = face.translated(0, 2 * (1 - p));

    painter.setPen(Qt::NoPen);
    painter.setBrush(grey(bottom));
    painter.drawRoundedRect(base, kCornerRadius, kCornerRadius);

    // The shadow goes from radius 3, opacity 0.5 and a 2 px drop when up to radius 1, opacity 0.2
    // and a 0.5 px drop when fully pressed.
    paintShadow(painter, face, 3 - 2 * p, 0.5 - 0.3 * p, QPointF(0, 2 - 1.5 * p));

    QLinearGradient faceGradient(face.topLeft(), face.bottomLeft());
    faceGradient.setColorAt(0, grey(top));
    faceGradient.setColorAt(1, grey(bottom));
    painter.setBrush(faceGradient);
    painter.drawRoundedRect(face, kCornerRadius, kCornerRadius);

    // A 1 px highlight line inset 2.5 px inside the face, brighter at the top.
    const QRectF rim = face.adjusted(2.5, 2.5, -2.5, -2.5);
    QLinearGradient rimGradient(rim.topLeft(), rim.bottomLeft());
    rimGradient.setColorAt(0, grey(dark ? 0.35 : 0.45, 0.6));
    rimGradient.setColorAt(1, grey(dark ? 0.2 : 0.3, 0.2));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QBrush(rimGradient), 1));
    painter.drawRoundedRect(rim, 5, 5);

    QFont font = this->font();
    font.setPixelSize(labelPixelSize(label_));
    font.setWeight(QFont::Medium);
    painter.setFont(font);
    painter.setPen(grey(dark ? 0.85 : 0.9));
    // The label sinks by 0.5 px with the face when fully pressed.
    painter.drawText(face.translated(0, 0.5 * p), Qt::AlignCenter, label_);
}

// ---- PhysicalKeysDisplay ----

PhysicalKeysDisplay::PhysicalKeysDisplay(Labels labels, QWidget* parent)
    : QWidget(parent), labels_(labels), layout_(new QHBoxLayout(this))
{
    setObjectName(labels == Labels::symbols ? QStringLiteral("physicalKeys") : QStringLiteral("physicalKeysText"));
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(labels == Labels::symbols ? 4 : 6);
    // Only the symbols mode has a fixed width; the words mode instead gets a trailing stretch in
    // rebuild().
    if (labels == Labels::symbols)
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // The first build uses the default state: no hot key and not recording, so an empty
    // placeholder text is shown.
    rebuild();
}

std::vector<KeyInfo> PhysicalKeysDisplay::keys(Labels labels, const std::optional<Hotkey>& hotkey, bool isRecording,
                                               EventModifierFlags recordingModifiers)
{
    const bool symbols = labels == Labels::symbols;
    const auto modifierKeys = [symbols](EventModifierFlags flags) {
        std::vector<KeyInfo> caps;
        // Control, option, shift and command, as a PC keyboard labels them.
        const ModifierSet held = ModifierSet::fromEventModifierFlags(flags).systemModifiers();
        for (const QString& label : held.keyLabels())
            caps.push_back({symbols ? label : label.toLower(), true});
        return caps;
    };
    // Held modifiers replace the whole hot key, so no key cap follows them.
    if (showsHeldModifiers(isRecording, recordingModifiers))
        return modifierKeys(recordingModifiers);
    // No hot key gives no caps, and rebuild() then shows text instead.
    if (!hotkey)
        return {};
    // The hot key's modifiers pass through event flags, so the same filter applies to them as to
    // held modifiers.
    std::vector<KeyInfo> caps = modifierKeys(hotkey->modifiers.eventModifierFlags());
    caps.push_back({symbols ? symbolLabel(hotkey->key) : wordLabel(hotkey->key), false});
    return caps;
}

void PhysicalKeysDisplay::setState(std::optional<Hotkey> hotkey, const QString& placeholder, bool isRecording,
                                   EventModifierFlags recordingModifiers, const QString& prompt)
{
    hotkey_ = hotkey;
    placeholder_ = placeholder;
    prompt_ = prompt;
    isRecording_ = isRecording;
    recordingModifiers_ = recordingModifiers;
    rebuild();
}

std::vector<KeyboardKeyView*> PhysicalKeysDisplay::keyViews() const
{
    std::vector<KeyboardKeyView*> views;
    for (int i = 0; i < layout_->count(); ++i) {
        if (auto* view = qobject_cast<KeyboardKeyView*>(layout_->itemAt(i)->widget()))
            views.push_back(view);
    }
    return views;
}

void PhysicalKeysDisplay::rebuild()
{
    const bool showsPlus = showsHeldModifiers(isRecording_, recordingModifiers_);
    // A prompt of the recording stands in for the caps of the bound hot key.
    const std::vector<KeyInfo> caps = isRecording_ && !prompt_.isEmpty() && !showsPlus
                                          ? std::vector<KeyInfo>{}
                                          : keys(labels_, hotkey_, isRecording_, recordingModifiers_);
    // When the caps and the "+" state are unchanged, the widgets are kept and only their press
    // animation runs. Empty caps always rebuild, so the text and its colour are refreshed.
    if (!caps.empty() && caps == shownCaps_ && showsPlus == (plus_ != nullptr)) {
        // The same caps: they only sink or rise.
        for (KeyboardKeyView* view : keyViews())
            view->setPressed(isRecording_);
        return;
    }
    shownCaps_ = caps;
    // takeAt(0) returns null once the layout is empty. A stretch item has no widget, and deleting
    // its null widget pointer does nothing.
    while (QLayoutItem* item = layout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // These pointers referred to widgets that were just deleted.
    emptyText_ = nullptr;
    plus_ = nullptr;

    if (caps.empty()) {
        // The fallback prompt is used only while recording; otherwise the placeholder is shown.
        const QString prompt = prompt_.isEmpty() ? QStringLiteral("Press keys...") : prompt_;
        emptyText_ = new QLabel(isRecording_ ? prompt : placeholder_, this);
        // Plain text, so a placeholder or prompt is never read as rich text.
        emptyText_->setTextFormat(Qt::PlainText);
        emptyText_->setObjectName(QStringLiteral("keysPrompt"));
        QFont font = emptyText_->font();
        font.setPixelSize(13);
        emptyText_->setFont(font);
        QPalette palette = emptyText_->palette();
        palette.setColor(QPalette::WindowText, isRecording_ ? accentColor(this->palette()) : secondaryColor(this->palette()));
        emptyText_->setPalette(palette);
        layout_->addWidget(emptyText_);
    } else {
        for (const KeyInfo& cap : caps)
            layout_->addWidget(new KeyboardKeyView(cap.label, cap.isModifier, isRecording_, this), 0, Qt::AlignVCenter);
        if (showsPlus) {
            plus_ = new QLabel(QStringLiteral("+"), this);
            plus_->setObjectName(QStringLiteral("keysPlus"));
            QFont font = plus_->font();
            font.setPixelSize(14);
            font.setWeight(QFont::Medium);
            plus_->setFont(font);
            const int padding = labels_ == Labels::symbols ? 2 : 4;
            plus_->setContentsMargins(padding, 0, padding, 0);
            QPalette palette = plus_->palette();
            palette.setColor(QPalette::WindowText, accentColor(this->palette()));
            plus_->setPalette(palette);
            layout_->addWidget(plus_, 0, Qt::AlignVCenter);
        }
    }
    // In words mode the stretch keeps the caps at the left of whatever width the display is given.
    if (labels_ == Labels::words)
        layout_->addStretch(1);
    // The size hint changes with the caps, so the enclosing layout must recompute it.
    updateGeometry();
}

}  // namespace HotkeyKit
