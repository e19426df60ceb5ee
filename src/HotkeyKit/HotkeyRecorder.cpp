/*
 * A keyboard-focusable field for recording a shortcut, drawn over a HotkeyRecorderModel that holds
 * the hot key, the recording state, the refusal and the hover state. The constructor builds one of
 * three displays according to the display mode. Whenever the model reports a change, refresh
 * pushes its state into that display, the accessible description and a hover animation. While
 * recording, key presses and modifier changes are translated by the platform layer and forwarded
 * to the model, the window's shortcuts are held back, and losing focus cancels the recording.
 */
#include "HotkeyKit/HotkeyRecorder.h"

#include "HotkeyKit/ViewColors.h"

#include "platform/KeyEventTranslation.h"
#include "platform/SymbolIcons.h"

#include <QAccessible>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVariantAnimation>

#include <utility>

namespace HotkeyKit {

namespace {

constexpr qreal kCornerRadius = 6;

RecorderKeyEvent recorderEvent(const ondral::platform::TranslatedKeyEvent& translated)
{
    using Kind = ondral::platform::TranslatedKeyEvent::Kind;
    RecorderKeyEvent event;
    // Key-up events map to Other here, but forward stops them before this function is called.
    event.type = translated.kind == Kind::KeyDown        ? RecorderKeyEvent::Type::KeyDown
                 : translated.kind == Kind::FlagsChanged ? RecorderKeyEvent::Type::FlagsChanged
                                                         : RecorderKeyEvent::Type::Other;
    // A key the model has no code for is no key: 0xFFFF names none.
    event.keyCode = translated.keyCode.value_or(0xFFFF);
    event.modifierFlags = EventModifierFlags{translated.modifierFlags};
    return event;
}

}  // namespace

HotkeyRecorder::HotkeyRecorder(HotkeyRecorderModel::Getter hotkey, HotkeyRecorderModel::Setter setHotkey,
                               const QString& placeholder, bool isEnabled, HotkeyDisplayMode displayMode, QWidget* parent,
                               ondral::platform::Scheduler& scheduler)
    : QWidget(parent), displayMode_(displayMode)
{
    // Children are made in the body: Qt tells the widget of each new child
    // through event(), which reads the model.
    model_ = new HotkeyRecorderModel(std::move(hotkey), std::move(setHotkey), placeholder, isEnabled, scheduler,
                                     ondral::platform::ShortcutRecording::shared(), this);
    layout_ = new QHBoxLayout(this);
    hover_ = new QVariantAnimation(this);
    setObjectName(QStringLiteral("hotkeyRecorder"));
    setEnabled(isEnabled);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(QStringLiteral("Shortcut"));
    layout_->setContentsMargins(12, 8, 12, 8);
    layout_->setSpacing(4);

    // Only the symbols mode creates text_ and waveform_, and only the other two modes create
    // keys_; refresh checks which of them exist before using them.
    switch (displayMode_) {
    case HotkeyDisplayMode::symbols: {
        text_ = new QLabel(this);
        text_->setObjectName(QStringLiteral("recorderText"));
        text_->setTextFormat(Qt::PlainText);  // key names come from the keyboard layout
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPixelSize(13);
        text_->setFont(font);
        layout_->addWidget(text_);
        layout_->addStretch(1);
        waveform_ = new QLabel(this);
        waveform_->setObjectName(QStringLiteral("recorderWaveform"));
        waveform_->setFixedSize(12, 12);
        layout_->addWidget(waveform_);
        break;
    }
    case HotkeyDisplayMode::physicalKeys:
        keys_ = new PhysicalKeysDisplay(this);
        layout_->addWidget(keys_);
        // The physical key caps keep their own size, while the text display takes the row's
        // remaining width through its stretch factor.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        break;
    case HotkeyDisplayMode::text:
        keys_ = new PhysicalKeysTextDisplay(this);
        layout_->addWidget(keys_, 1);
        break;
    }

    hover_->setDuration(250);
    hover_->setEasingCurve(QEasingCurve::InOutQuad);
    connect(hover_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // Each animation step stores the progress that outlineColor reads, then repaints.
        hoverProgress_ = value.toReal();
        update();
    });
    connect(model_, &HotkeyRecorderModel::changed, this, &HotkeyRecorder::refresh);
    // The first refresh sets the initial text, colours and accessible description, and starts the
    // hover animation toward its first end value.
    refresh();
}

void HotkeyRecorder::refresh()
{
    const bool recording = model_->isRecording();
    const QPalette& colors = palette();
    // While refusals are hidden, the display is given an empty refusal.
    const QString refusal = showsRefusal_ ? model_->refusal() : QString();
    if (text_) {
        // With no modifier held after a refusal the model's text is the refusal.
        const bool hidesRefusal = !showsRefusal_ && !model_->refusal().isEmpty() && model_->displayText() == model_->refusal();
        text_->setText(hidesRefusal ? HotkeyRecorderModel::kRecordingPrompt : model_->displayText());
        QPalette textPalette = text_->palette();
        textPalette.setColor(QPalette::WindowText, recording ? accentColor(colors) : secondaryColor(colors));
        text_->setPalette(textPalette);
        // The waveform shows only while recording. Its pixmap is redrawn in the accent colour on
        // each refresh, so a palette change recolours it.
        waveform_->setVisible(recording);
        if (recording)
            waveform_->setPixmap(ondral::platform::SymbolIcons::pixmap(QStringLiteral("waveform"), waveform_->size(),
                                                                      accentColor(colors), devicePixelRatioF()));
    }
    if (keys_)
        keys_->setState(model_->hotkey(), model_->placeholder(), recording, model_->recordingModifiers(), refusal);

    const bool hovering = model_->isHovering();
    // The animation restarts only when its target changes. At first the end value is null, so the
    // first call always starts it, running from the current progress toward 0 or 1.
    if (hover_->endValue().isNull() || hover_->endValue().toReal() != (hovering ? 1.0 : 0.0)) {
        hover_->stop();
        hover_->setStartValue(hoverProgress_);
        hover_->setEndValue(hovering ? 1.0 : 0.0);
        hover_->start();
    }
    const std::optional<Hotkey> current = model_->hotkey();
    // While recording, the description is a prompt, or the refusal when there is one. Otherwise it
    // is the hot key's labels, or the placeholder when there is no hot key.
    const QString value = recording ? (model_->refusal().isEmpty() ? QStringLiteral("Recording: press a key combination")
                                                                    : model_->refusal())
                                    : (current ? current->keyLabels() : model_->placeholder());
    // Announced only when the text changes, so a refresh with nothing new sends no event to
    // assistive tools.
    if (accessibleDescription() != value) {
        setAccessibleDescription(value);
        QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&changed);
    }
    updateGeometry();
    update();
}

void HotkeyRecorder::setShowsRefusal(bool shows)
{
    // std::exchange returns the old flag, so refresh runs only when the value really changes.
    if (std::exchange(showsRefusal_, shows) != shows)
        refresh();
}

QColor HotkeyRecorder::outlineColor() const
{
    const QPalette& colors = palette();
    if (model_->isRecording())
        return accentColor(colors);
    const QColor resting = secondaryColor(colors, 0.3);
    QColor hovered = accentColor(colors);
    hovered.setAlphaF(0.5f);
    // Mixes linearly, channel by channel: progress 0 gives the resting colour, 1 gives the accent
    // at half alpha, and 0.5 puts every channel halfway between the two.
    const auto mix = [this](float from, float to) { return from + (to - from) * static_cast<float>(hoverProgress_); };
    return QColor::fromRgbF(mix(resting.redF(), hovered.redF()), mix(resting.greenF(), hovered.greenF()),
                            mix(resting.blueF(), hovered.blueF()), mix(resting.alphaF(), hovered.alphaF()));
}

qreal HotkeyRecorder::outlineWidth() const
{
    return model_->isRecording() ? 2 : 1;
}

void HotkeyRecorder::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF field = QRectF(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(controlBackgroundColor(palette()));
    painter.drawRoundedRect(field, kCornerRadius, kCornerRadius);
    // The outline inside the field's edge.
    const qreal width = outlineWidth();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(outlineColor(), width));
    // A pen is centred on its path, so insetting by half the width keeps the whole stroke inside
    // the field. For example, width 2 gives an inset of 1 and a corner radius of 5.
    const qreal inset = width / 2;
    painter.drawRoundedRect(field.adjusted(inset, inset, -inset, -inset), kCornerRadius - inset, kCornerRadius - inset);
    if (showsFocusRing()) {
        QColor ring = accentColor(palette());
        ring.setAlphaF(0.8f);
        painter.setPen(QPen(ring, 2));
        painter.drawRoundedRect(field.adjusted(1, 1, -1, -1), kCornerRadius - 1, kCornerRadius - 1);
    }
}

void HotkeyRecorder::startRecording()
{
    // A disabled model cannot start, so clicks, Space, Return and Enter on a disabled field do
    // nothing.
    if (!model_->isEnabled())
        return;
    model_->start();
    // The window and the focus are taken so that key events arrive here. focusOutEvent cancels a
    // recording, so leaving the focus elsewhere would end it.
    activateWindow();
    setFocus(Qt::OtherFocusReason);
}

void HotkeyRecorder::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        startRecording();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

bool HotkeyRecorder::forward(const QKeyEvent& event)
{
    const ondral::platform::TranslatedKeyEvent translated = ondral::platform::translateKeyEvent(event);
    using Kind = ondral::platform::TranslatedKeyEvent::Kind;
    // Only key presses and changes of the modifiers: a key going up records nothing.
    if (translated.kind == Kind::KeyUp)
        return false;
    // Returning true tells keyReleaseEvent the event was consumed. A released modifier arrives as
    // a flags change and so reaches the model.
    model_->handleKeyEvent(recorderEvent(translated));
    return true;
}

bool HotkeyRecorder::event(QEvent* event)
{
    if (model_ && model_->isRecording()) {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            // The window's own shortcuts (and Tab's focus move) must not take
            // a key the user is recording.
            event->accept();
            return true;
        case QEvent::KeyPress:
            // Called directly because QWidget::event handles Tab and Backtab presses by moving the
            // focus before any keyPressEvent, which would take the key away from the recording.
            keyPressEvent(static_cast<QKeyEvent*>(event));
            return true;
        default:
            break;
        }
    }
    return QWidget::event(event);
}

void HotkeyRecorder::keyPressEvent(QKeyEvent* event)
{
    if (model_->isRecording()) {
        forward(*event);
        event->accept();
        return;
    }
    const int key = event->key();
    // Only an unmodified Space, Return or Enter starts recording from the keyboard. Any other key,
    // or one of these with a modifier, goes to the default handling.
    if (event->modifiers() == Qt::NoModifier &&
        (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        startRecording();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void HotkeyRecorder::keyReleaseEvent(QKeyEvent* event)
{
    // Key-ups that translate to plain key releases are not forwarded, and they go to the default
    // handler.
    if (model_->isRecording() && forward(*event)) {
        event->accept();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void HotkeyRecorder::focusInEvent(QFocusEvent* event)
{
    // A ring shows where the keyboard went; a click shows recording instead.
    keyboardFocus_ = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
                     event->reason() == Qt::ShortcutFocusReason;
    QWidget::focusInEvent(event);
    update();
}

bool HotkeyRecorder::showsFocusRing() const
{
    // The ring is hidden while recording, when the recording outline takes its place.
    return keyboardFocus_ && hasFocus() && !model_->isRecording();
}

void HotkeyRecorder::focusOutEvent(QFocusEvent* event)
{
    keyboardFocus_ = false;
    update();
    // Keys no longer come here, and the global hot keys must not stay suspended.
    if (model_->isRecording())
        model_->cancelRecording();
    QWidget::focusOutEvent(event);
}

void HotkeyRecorder::enterEvent(QEnterEvent* event)
{
    // The model keeps the hover state; refresh reads it to drive the outline animation.
    model_->setHovering(true);
    QWidget::enterEvent(event);
}

void HotkeyRecorder::leaveEvent(QEvent* event)
{
    model_->setHovering(false);
    QWidget::leaveEvent(event);
}

void HotkeyRecorder::changeEvent(QEvent* event)
{
    // Colours are copied into the label's palette and the waveform pixmap, so they are computed
    // again whenever the widget's palette changes.
    if (event->type() == QEvent::PaletteChange)
        refresh();
    QWidget::changeEvent(event);
}

}  // namespace HotkeyKit
