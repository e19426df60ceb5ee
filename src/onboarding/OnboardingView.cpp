/*
 * Builds the first-run flow's window and its root view. OnboardingWindow::present makes a
 * FlowWindow when none is open, puts an OnboardingView in it, and closes the window through a
 * queued connection once the view asks to be dismissed. The view follows the view model's signals:
 * a step change discards the old step view and builds the next one with its own step model
 * parented to it, and a change of canProceed refreshes the bar's buttons. Back and Continue call
 * the model and then updateCanProceed, so the flag is worked out for the step just reached. When
 * composited, the view, its ButtonBar and the window all paint against the same rounded card
 * shape.
 */
#include "onboarding/OnboardingView.h"

#include "onboarding/CompletionStepView.h"
#include "onboarding/OnboardingStyle.h"
#include "onboarding/OnboardingViewModel.h"
#include "onboarding/PermissionStepView.h"
#include "onboarding/PresetsStepModel.h"
#include "onboarding/PresetsStepView.h"
#include "onboarding/ShortcutsStepModel.h"
#include "onboarding/ShortcutsStepView.h"
#include "onboarding/WelcomeStepView.h"

#include "overlay/CustomButtonStyle.h"
#include "overlay/DesignSystem.h"
#include "overlay/Painting.h"
#include "overlay/VisualEffectView.h"
#include "overlay/WindowLook.h"

#include "platform/FloatingPanels.h"
#include "platform/SymbolIcons.h"

#include "shortcuts/ShortcutAccess.h"
#include "shortcuts/ShortcutManager.h"

#include "SettingsKitUI/ThemedStyles.h"
#include "SettingsKitUI/WindowFit.h"
#include "SettingsKitUI/WindowFront.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QWindow>

namespace ondral {

namespace {

using namespace DesignSystem;

// The card's outline, shared by the view's fill, the bar's band and the window's shadows, so all
// three meet at the same corners.
QPainterPath cardShape(const QRectF& card)
{
    return overlay::roundedRect(card, OnboardingView::kCornerRadius);
}

// Both the view and the bar call this. The bar is a child painted after the view, so its band
// covers the view's border at the lower corners and has to draw that stretch again.
void paintCardBorder(QPainter& painter, const QRectF& card)
{
    overlay::strokeInside(painter, card, OnboardingView::kCornerRadius, Colors::white08(), 1);
}

// The bar under the steps: a faint line on top, the buttons on a darker band
// that follows the card's lower corners.
class ButtonBar : public QWidget {
public:
    ButtonBar(const OnboardingView& view, QWidget* parent) : QWidget(parent), view_(view)
    {
        setObjectName(QStringLiteral("buttonBar"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The view's rectangle in the bar's coordinates. If the bar sits at y 540 in a 600-high
        // view, the card is (0, -540, 700 x 600): its top lies far above, and only its lower
        // corners fall inside the bar.
        const QRectF card(mapFrom(&view_, QPoint(0, 0)), view_.size());
        if (view_.isCard()) {
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath band;
            band.addRect(rect());
            // Intersecting the card shape with the bar's rectangle gives a band whose lower
            // corners are rounded like the card's, so the clear area outside them stays unpainted.
            painter.fillPath(cardShape(card).intersected(band), onboarding::surfaceColor(0.8));
        } else {
            painter.fillRect(rect(), onboarding::surfaceColor(0.8));
        }
        QColor line = Colors::white08();
        // The divider uses forty percent of the usual faint line's opacity.
        line.setAlphaF(line.alphaF() * 0.4f);
        painter.fillRect(QRect(0, 0, width(), 1), line);
        if (view_.isCard())
            paintCardBorder(painter, card);
    }

private:
    // The bar is created as the view's child, so the view outlives this reference.
    const OnboardingView& view_;
};

// Room around the card for its larger shadow, which falls 12 below it.
QMargins shadowMargins()
{
    const Shadow& shadow = Shadows::large();
    // For example, with a radius of 20 and an offset of (0, 12), the spread is 30. The margins are
    // then 30 left, 18 top, 30 right and 42 bottom: the room shifts toward the side the shadow
    // falls on.
    const int spread = qCeil(shadow.radius * 1.5);
    const int dx = qRound(shadow.x);
    const int dy = qRound(shadow.y);
    return {spread - dx, spread - dy, spread + dx, spread + dy};
}

// The flow's top-level window. Composited, it is clear and frameless: it
// paints the card's two shadows around the view, and a press on the card
// (where no control takes it) moves the window.
class FlowWindow : public QWidget {
public:
    explicit FlowWindow(bool composited) : QWidget(nullptr, Qt::Window), composited_(composited)
    {
        setObjectName(QStringLiteral("onboardingWindow"));
        setPalette(windowPalette());  // the application's, for the dialogs it opens
        setWindowTitle(QStringLiteral("Welcome to Ondral"));
        // Closing deletes the window and the view in it. OnboardingWindow's QPointer then reads
        // null, so the next present builds both afresh.
        setAttribute(Qt::WA_DeleteOnClose);
        // Without a compositor there are no margins, so the window is exactly kSize and the view
        // fills it.
        const QMargins margins = composited ? shadowMargins() : QMargins();
        if (composited) {
            setWindowFlag(Qt::FramelessWindowHint);
            setAttribute(Qt::WA_TranslucentBackground);
        }
        // The window is the card's size plus the shadow room, and the layout margins below put the
        // view back at kSize inside it.
        setFixedSize(OnboardingWindow::kSize.grownBy(margins));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(margins);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // An opaque window needs nothing here: the view covers all of it.
        if (!composited_)
            return;
        QPainter painter(this);
        const qreal dpr = devicePixelRatioF();
        // The pixmap is rebuilt only when its size in device pixels changes, for example when the
        // window moves to a screen with another scale. At 2.0, a 760 x 660 window needs 1520 x
        // 1320.
        if (shadows_.size() != size() * dpr) {
            shadows_ = QPixmap(size() * dpr);
            // With the ratio set, the shadow painter works in logical coordinates, matching
            // rect().
            shadows_.setDevicePixelRatio(dpr);
            shadows_.fill(Qt::transparent);
            QPainter shadowPainter(&shadows_);
            shadowPainter.setRenderHint(QPainter::Antialiasing);
            // The window minus the shadow margins is where the layout places the view, so the
            // shadows sit under the card exactly.
            const QPainterPath card = cardShape(QRectF(rect()).marginsRemoved(shadowMargins()));
            // The medium shadow is drawn over the large one in the same pixmap.
            overlay::paintShadow(shadowPainter, card, Shadows::large());
            overlay::paintShadow(shadowPainter, card, Shadows::medium());
        }
        painter.drawPixmap(0, 0, shadows_);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        // startSystemMove hands the drag to the window system. Where it is not supported it
        // returns false, and the press goes on to the default handling.
        if (composited_ && event->button() == Qt::LeftButton && windowHandle() && windowHandle()->startSystemMove()) {
            event->accept();
            return;
        }
        QWidget::mousePressEvent(event);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        // A key the focused control leaves unhandled reaches the window, so Escape closes the flow
        // from anywhere in it, but only without modifiers.
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            close();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    bool composited_;
    QPixmap shadows_;  // drawn once: blurring them on every repaint would cost each frame of an animation
};

}  // namespace

OnboardingView::OnboardingView(OnboardingViewModel& model, OnboardingServices services, QWidget* parent)
    : QWidget(parent), model_(model), services_(std::move(services))
{
    setObjectName(QStringLiteral("onboardingView"));
    setPalette(onboarding::darkPalette());
    // paintEvent draws its own fill. An automatic background would fill the whole rectangle,
    // including the corners outside the card.
    setAutoFillBackground(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    stepArea_ = new QWidget;
    stepArea_->setObjectName(QStringLiteral("stepArea"));
    auto* stepLayout = new QVBoxLayout(stepArea_);
    // The 24-pixel inset matches the bar's horizontal margins, so step content and buttons line
    // up.
    stepLayout->setContentsMargins(24, 24, 24, 24);
    // On a screen too small for the flow the step scrolls; the bar stays.
    stepScroll_ = SettingsKitUI::themedScrollArea(stepArea_, QStringLiteral("stepScroll"), this);
    stepScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // With NoFocus, the scroll area itself is never a Tab stop between Continue and the step's
    // controls.
    stepScroll_->setFocusPolicy(Qt::NoFocus);
    // A stretch of 1 gives the step all spare height, while the bar keeps its own.
    layout->addWidget(stepScroll_, 1);

    bar_ = new ButtonBar(*this, this);
    auto* row = new QHBoxLayout(bar_);
    row->setContentsMargins(24, 17, 24, 16);
    back_ = new StyledButton(QStringLiteral("Back"), {CustomButtonStyle::Style::Secondary}, bar_);
    back_->setObjectName(QStringLiteral("backButton"));
    back_->setIcon(platform::SymbolIcons::icon(QStringLiteral("arrow.left"), Colors::white90()));
    back_->setIconSize(QSize(12, 12));
    continue_ = new StyledButton(QStringLiteral("Continue"), {CustomButtonStyle::Style::Primary}, bar_);
    continue_->setObjectName(QStringLiteral("continueButton"));
    continue_->setIcon(platform::SymbolIcons::icon(QStringLiteral("arrow.right"), Colors::white90()));
    continue_->setIconSize(QSize(12, 12));
    continue_->setIconTrailing(true);
    // Continue's fade, which both updateButtons and continueOpacity work through.
    continueFade_ = new onboarding::Fade(continue_, 1);
    row->addWidget(back_);
    row->addStretch(1);
    row->addWidget(continue_);
    layout->addWidget(bar_);

    // The step switch happens inside previous() and next(). The flag is then recomputed for the
    // new step, and any change reaches the bar through canProceedChanged.
    connect(back_, &QAbstractButton::clicked, this, [this] {
        model_.previous();
        model_.updateCanProceed();
    });
    connect(continue_, &QAbstractButton::clicked, this, [this] {
        model_.next();
        model_.updateCanProceed();
    });
    connect(&model_, &OnboardingViewModel::currentStepChanged, this, &OnboardingView::showStep);
    connect(&model_, &OnboardingViewModel::canProceedChanged, this, [this] {
        // This is read before updateButtons changes it, to tell a Continue that has just become
        // enabled.
        const bool couldProceed = continue_->isEnabled();
        updateButtons(true);
        // What the step asked for is there and its buttons are gone: the
        // way on takes the keyboard, so Return goes on rather than back.
        if (!couldProceed && continue_->isEnabled())
            continue_->setFocus(Qt::OtherFocusReason);
    });
    // Only a change to true dismisses; the false that reset() emits is ignored.
    connect(&model_, &OnboardingViewModel::isCompletedChanged, this, [this](bool completed) {
        if (completed)
            emit dismissRequested();
    });
    // The first step view comes from whatever step the model holds, which need not be Welcome if
    // the model has already moved.
    showStep(model_.currentStep());
}

qreal OnboardingView::continueOpacity() const
{
    // This is the fade's target, not its current value: right after canProceed turns false it
    // reads 0.6, even while the fade is still on its way there.
    return continueFade_->animated().target();
}

void OnboardingView::showStep(OnboardingStep step)
{
    // step_ is a QPointer, so it is null on the first call or if the old view has already been
    // deleted.
    if (step_) {
        // Gone from the window at once; deleted once the event that changed
        // the step (which may come from inside it) is over.
        step_->hide();
        // Removing the old view from the layout lets the new one take its place at once instead of
        // sharing the space until the deletion.
        stepArea_->layout()->removeWidget(step_);
        step_->deleteLater();
    }
    QWidget* view = buildStep(step);
    stepArea_->layout()->addWidget(view);
    // Each step starts at its top, whatever was scrolled on the one before.
    stepScroll_->verticalScrollBar()->setValue(0);
    stepScroll_->horizontalScrollBar()->setValue(0);
    // A child added to a visible parent stays hidden until it is shown. Under a parent not yet
    // shown, it appears along with the parent.
    if (stepArea_->isVisible())
        view->show();
    step_ = view;
    // The step comes in over 0.3 s.
    (new onboarding::Fade(view, 0))->moveTo(1, SettingsKitUI::Motion::easeInOut(0.3));
    // Not animated: Back, the bar and Continue take the new step's state at once.
    updateButtons(false);
    // The way on takes the keyboard: Return goes on, Tab reaches the step's controls.
    if (step == OnboardingStep::Completion)
        static_cast<CompletionStepView*>(view)->getStartedButton()->setFocus(Qt::OtherFocusReason);
    else
        continue_->setFocus(Qt::OtherFocusReason);
}

// Each step model is parented to its view, so when showStep discards the view, the step's model
// goes with it. Step views are parented to stepArea_.
QWidget* OnboardingView::buildStep(OnboardingStep step)
{
    switch (step) {
    case OnboardingStep::Welcome:
        return new WelcomeStepView(stepArea_);
    case OnboardingStep::MicrophonePermissions: {
        auto* stepModel = new MicrophonePermissionsStepModel(model_, services_.systemSettings, services_.scheduler,
                                                             services_.application);
        auto* view = new MicrophonePermissionsStepView(*stepModel, stepArea_);
        stepModel->setParent(view);
        return view;
    }
    case OnboardingStep::Permissions: {
        auto* stepModel = new PermissionsStepModel(model_, services_.scheduler, services_.application);
        auto* view =
            new PermissionStepView(*stepModel, shortcutPermissionStepTexts(stepModel->missing()), {}, {}, stepArea_);
        view->setObjectName(QStringLiteral("permissionsStep"));
        stepModel->setParent(view);
        return view;
    }
    case OnboardingStep::Shortcuts: {
        auto* stepModel = new ShortcutsStepModel(model_.settings(), model_.shortcutManager(), services_.notifications,
                                                 services_.writeLine);
        auto* view = new ShortcutsStepView(*stepModel, stepArea_);
        stepModel->setParent(view);
        // Return goes on once a shortcut was recorded, instead of recording again.
        connect(view, &ShortcutsStepView::shortcutTaken, continue_,
                [this] { continue_->setFocus(Qt::OtherFocusReason); });
        return view;
    }
    case OnboardingStep::Presets: {
        auto* stepModel = new PresetsStepModel(services_.presets);
        auto* view = new PresetsStepView(*stepModel, stepArea_);
        stepModel->setParent(view);
        return view;
    }
    case OnboardingStep::Completion: {
        const ShortcutManager& shortcuts = model_.shortcutManager();
        const std::optional<HotkeyKit::Hotkey> toggle = shortcuts.toggleHotkey();
        // When nothing is missing, the text is empty; otherwise it is the reason
        // shortcutAccessTexts gives for what is missing.
        const QString missing = shortcuts.missingAccess() == platform::Accessibility::Missing::Nothing
                                    ? QString()
                                    : shortcutAccessTexts(shortcuts.missingAccess()).reason;
        // Without a toggle hotkey the key label is empty. The tray answer is read now, once, when
        // the step is built.
        return new CompletionStepView({toggle ? toggle->keyLabels() : QString(), services_.hasSystemTray(), missing},
                                      [this] { model_.finish(); }, stepArea_);
    }
    }
    // Reached only for a step value outside the cases above, which gives an empty page.
    return new QWidget(stepArea_);
}

void OnboardingView::updateButtons(bool animated)
{
    const OnboardingStep step = model_.currentStep();
    // The completion step brings its own button, so the whole bar is hidden there.
    bar_->setVisible(step != OnboardingStep::Completion);
    back_->setVisible(step != OnboardingStep::Welcome);
    const bool canProceed = model_.canProceed();
    continue_->setEnabled(canProceed);
    // Continue stays visible but is disabled and dimmed to 0.6 while the user may not go on.
    const qreal opacity = canProceed ? 1.0 : 0.6;
    // Animated over 0.2 s when the flag changes on a step; set at once when a new step is shown.
    if (animated)
        continueFade_->moveTo(opacity, SettingsKitUI::Motion::easeInOut(0.2));
    else
        continueFade_->animated().jumpTo(opacity);
}

void OnboardingView::setCard(bool card)
{
    // std::exchange returns the old value, so both the view and the bar, which each draw the card,
    // repaint only on a real change.
    if (std::exchange(card_, card) != card) {
        update();
        bar_->update();
    }
}

void OnboardingView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QPainterPath whole;
    if (card_) {
        painter.setRenderHint(QPainter::Antialiasing);
        whole = cardShape(rect());
    } else {
        whole.addRect(rect());
    }
    painter.fillPath(whole, onboarding::surfaceColor());
    // The effect is drawn over the same path as the fill, so it keeps to the card's rounded shape.
    overlay::paintVisualEffect(painter, whole, VisualEffectMaterial::HudWindow, VisualEffectBlendingMode::BehindWindow, 0.15);
    if (card_)
        paintCardBorder(painter, rect());
}

void OnboardingView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous shows, such as a restore from minimised, are skipped. appeared_ lets only the
    // first programmatic show of this view act.
    if (event->spontaneous() || std::exchange(appeared_, true))
        return;
    // Opened again after it was finished: the flow starts over, in memory.
    if (model_.isCompleted())
        model_.reset();
}

// ---- window ----

OnboardingWindow::OnboardingWindow(OnboardingViewModel& model, OnboardingServices services, QObject* parent)
    : QObject(parent), model_(model), services_(std::move(services))
{
}

OnboardingWindow::~OnboardingWindow()
{
    // window_ is null once the window has closed and deleted itself, and deleting null does
    // nothing.
    delete window_;
}

OnboardingView* OnboardingWindow::view() const
{
    // The view is the window's only OnboardingView child, so findChild returns it.
    return window_ ? window_->findChild<OnboardingView*>() : nullptr;
}

void OnboardingWindow::present()
{
    if (!window_) {
        // The compositor is read only when a window is made; an open window keeps the look it was
        // built with.
        const bool composited = services_.desktop.hasCompositor();
        auto* window = new FlowWindow(composited);
        auto* view = new OnboardingView(model_, services_, window);
        view->setCard(composited);
        window->layout()->addWidget(view);
        // Queued, so the window closes after the handler that finished the flow has returned, not
        // inside it.
        connect(view, &OnboardingView::dismissRequested, window, &QWidget::close, Qt::QueuedConnection);
        SettingsKitUI::fitToScreen(*window, window->size());
        window_ = window;
    }
    // Runs on every call, whether the window was just built or was already open.
    SettingsKitUI::bringToFront(*window_);
}

}  // namespace ondral
