/*
 * Lays out the shortcut step around a HotkeyRecorder drawn 1.8 times larger inside
 * ScaledWidgetHost. The host is a graphics view that puts the recorder in a scene through a proxy,
 * scales it, resizes itself to the scaled size whenever the recorder's layout changes, and hands
 * its keyboard focus to the recorder. The step reads its state only from the model. changed
 * refreshes the recorder and the hint, taken is re-emitted as shortcutTaken, and conflictFound
 * opens the conflict alert, whose Use Anyway calls back into the model.
 */
#include "onboarding/ShortcutsStepView.h"

#include "onboarding/OnboardingStyle.h"
#include "onboarding/ShortcutsStepModel.h"

#include "overlay/DesignSystem.h"

#include "shortcuts/ShortcutConflictAlert.h"

#include "HotkeyKit/HotkeyRecorder.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGraphicsProxyWidget>
#include <QLabel>
#include <QMessageBox>

#include <cmath>

namespace ondral {

namespace {

using namespace DesignSystem;
using onboarding::makeLabel;

const QString kHint = QStringLiteral("Click above to change");

}  // namespace

ScaledWidgetHost::ScaledWidgetHost(QWidget* content, qreal scale, QWidget* parent)
    : QGraphicsView(parent), content_(content), scale_(scale)
{
    setObjectName(QStringLiteral("scaledHost"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    setBackgroundBrush(Qt::NoBrush);
    // The view stays see-through, so the step's own background shows around the scaled content.
    setStyleSheet(QStringLiteral("background: transparent"));
    // Anchors the scene's origin at the view's top-left, matching the scene rect that fit sets.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFocusPolicy(Qt::StrongFocus);

    auto* scene = new QGraphicsScene(this);
    scene->setPalette(palette());
    // Lets the proxy draw only the content's own painting, with no opaque background.
    content_->setAttribute(Qt::WA_TranslucentBackground);
    proxy_ = scene->addWidget(content_);
    proxy_->setScale(scale_);
    setScene(scene);
    // The host takes the focus itself, and focusInEvent passes it on to the content.
    setFocusProxy(nullptr);
    content_->installEventFilter(this);
    fit();
}

// Scaled size, rounded up so a fractional edge is not cut off. For example, 300 × 60 at 1.8 gives
// 540 × 108.
QSize ScaledWidgetHost::sizeHint() const
{
    const QSizeF size = QSizeF(content_->size()) * scale_;
    return {qCeil(size.width()), qCeil(size.height())};
}

void ScaledWidgetHost::fit()
{
    // The content is resized to its own hint first, so the scaled size reflects its current text.
    content_->adjustSize();
    const QSize size = sizeHint();
    // The scene rect and the fixed size both equal the scaled content, so nothing can scroll.
    setSceneRect(0, 0, size.width(), size.height());
    setFixedSize(size);
}

void ScaledWidgetHost::focusInEvent(QFocusEvent* event)
{
    QGraphicsView::focusInEvent(event);
    // The keys go to the content, as if it had the focus itself.
    scene()->setFocusItem(proxy_, event->reason());
    content_->setFocus(event->reason());
}

bool ScaledWidgetHost::eventFilter(QObject* watched, QEvent* event)
{
    // A layout request on the content, such as a new text in the recorder, refits the host to the
    // content's new size.
    if (watched == content_ && event->type() == QEvent::LayoutRequest)
        fit();
    return QGraphicsView::eventFilter(watched, event);
}

ShortcutsStepView::ShortcutsStepView(ShortcutsStepModel& model, QWidget* parent) : QWidget(parent), model_(model)
{
    setObjectName(QStringLiteral("shortcutsStep"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch(3);

    layout->addWidget(makeLabel(QStringLiteral("Set Recording Shortcut"), Fonts::systemFont(26, QFont::Bold),
                                Colors::white(), this, "title"));
    layout->addSpacing(12);
    layout->addWidget(makeLabel(QStringLiteral("Press a key to start and stop recording"), Fonts::systemFont(14),
                                Colors::white70(), this, "subtitle", Qt::AlignHCenter, true));
    layout->addSpacing(40);

    // The recorder reads the shortcut from the model each time and sends each recorded combination
    // to it. It stores nothing itself.
    recorder_ = new HotkeyKit::HotkeyRecorder([this] { return model_.hotkey(); },
                                              [this](const HotkeyKit::Hotkey& hotkey) { model_.setHotkey(hotkey); },
                                              QStringLiteral("Click to set shortcut"), true,
                                              HotkeyKit::HotkeyDisplayMode::physicalKeys);
    recorder_->setAccessibleName(QStringLiteral("Recording shortcut"));
    recorder_->setPalette(onboarding::darkPalette());
    recorder_->setMinimumWidth(300);
    // Drawn 1.8 times, a sentence in the field would outgrow the step: the
    // hint under it says why a key was refused.
    recorder_->setShowsRefusal(false);
    host_ = new ScaledWidgetHost(recorder_, kRecorderScale, this);
    layout->addWidget(host_, 0, Qt::AlignHCenter);
    // The gap is cut by 10 because the scaled recorder already adds room below its frame.
    layout->addSpacing(24 - 10);  // the recorder's 1.8 times takes more than its 60-point frame
    hint_ = makeLabel(kHint, Fonts::systemFont(12), Colors::white50(), this, "hint", Qt::AlignHCenter | Qt::AlignTop, true);
    // Room for a reason of two lines, so one showing moves nothing below it.
    hint_->setMinimumHeight(2 * hint_->fontMetrics().lineSpacing());
    layout->addWidget(hint_);
    layout->addSpacing(40);

    layout->addWidget(makeLabel(QStringLiteral("You can change this anytime in Settings"), Fonts::systemFont(12),
                                onboarding::footnoteColor(), this, "footnote"));
    layout->addStretch(4);

    connect(&model_, &ShortcutsStepModel::changed, this, &ShortcutsStepView::refresh);
    connect(&model_, &ShortcutsStepModel::taken, this, &ShortcutsStepView::shortcutTaken);
    connect(&model_, &ShortcutsStepModel::conflictFound, this, [this](const QString& description) {
        // Deleting a null QPointer does nothing. A still-open alert is replaced by the new one.
        delete alert_;
        alert_ = openShortcutConflictAlert(this, description, [this] { model_.useAnyway(); });
    });
    // The recorder's own changes, such as a key refused mid-recording, update the hint without
    // going through the step's model.
    connect(&recorder_->model(), &HotkeyKit::HotkeyRecorderModel::changed, this, &ShortcutsStepView::showHint);
    refresh();
}

QMessageBox* ShortcutsStepView::conflictAlert() const
{
    return alert_;
}

void ShortcutsStepView::refresh()
{
    // Makes the recorder read the hotkey from the model again.
    recorder_->hotkeyChanged();
    showHint();
}

void ShortcutsStepView::showHint()
{
    // The key refused while recording, else the combination refused last,
    // else why the stored one does not work.
    QString problem = recorder_->model().refusal();
    if (problem.isEmpty())
        problem = model_.refusal().isEmpty() ? model_.problem() : model_.refusal();
    const bool refused = !problem.isEmpty();
    hint_->setText(refused ? problem : kHint);
    QPalette palette = hint_->palette();
    // Any reason is shown in red. The default hint stays at 50 % white.
    palette.setColor(QPalette::WindowText, refused ? SystemColors::red() : Colors::white50());
    hint_->setPalette(palette);
}

}  // namespace ondral
