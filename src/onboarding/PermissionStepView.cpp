/*
 * Builds the onboarding's permission steps as widgets over a PermissionStepModel. It holds the
 * text tables for the microphone and global-shortcut steps, a blue gradient request button, and a
 * view that stacks three pages (granted message, numbered instructions, benefits) and picks one
 * from the model's display. The constructor builds every page and button once, then connects the
 * model's changed signal to refresh. refresh switches the page, fades it in, shows only the
 * buttons that display needs and spins an icon while the model re-checks. setTexts rebuilds the
 * instructions page in place, and the microphone view calls it whenever the sound server starts or
 * stops answering.
 */
#include "onboarding/PermissionStepView.h"

#include "onboarding/OnboardingStyle.h"

#include "overlay/CustomButtonStyle.h"
#include "overlay/DesignSystem.h"
#include "overlay/Painting.h"

#include "platform/SymbolIcons.h"

#include "audio/SoundServerTexts.h"
#include "core/ShownText.h"
#include "shortcuts/ShortcutAccess.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QVariantAnimation>

#include <utility>

namespace ondral {

namespace {

using namespace DesignSystem;
using onboarding::brandBlue;
using onboarding::makeLabel;
using onboarding::whiteAt;

// Spacings of the step, tighter than a free-standing page would have them:
// every display has to fit the flow's 700 by 600 window above its buttons.
constexpr int kHeaderSpacing = 10;
constexpr int kMainSpacing = 20;
constexpr int kIconSpacing = 18;
// Side of the state symbol's tile in pixels; with its 40 pixel symbol that leaves (84 - 40) / 2 =
// 22 pixels on each side.
constexpr int kTileSize = 84;
constexpr int kBenefitSpacing = 10;
// Wrap width of the check result, applied both when it is built and again when setTexts rewords
// it.
constexpr int kCheckResultWidth = 460;

// A rounded tile with a symbol centred on it.
class IconTile : public onboarding::Panel {
public:
    // How an IconTile is sized and painted; with a symbolSize larger than size the centring offset
    // turns negative and the symbol spills past the top left.
    struct Look {
        int size;
        qreal radius;
        QColor fill;
        QColor border;
        qreal borderWidth;
        int symbolSize;
    };

    IconTile(const QString& symbol, std::optional<QColor> symbolColor, const Look& look, QWidget* parent)
        : Panel(look.radius, look.fill, look.border, look.borderWidth, parent)
    {
        setObjectName(QStringLiteral("iconTile"));
        setFixedSize(look.size, look.size);
        symbol_ = new onboarding::SymbolView(symbol, look.symbolSize, this);
        symbol_->setColor(std::move(symbolColor));
        // Centres the symbol: for a benefit tile of 36 with an 18 pixel symbol the offset is (36 -
        // 18) / 2 = 9 on each axis.
        symbol_->move((look.size - look.symbolSize) / 2, (look.size - look.symbolSize) / 2);
    }

    // The view keeps this pointer to swap the state symbol and its colour later; the tile owns it
    // as a child widget.
    onboarding::SymbolView* symbol() const { return symbol_; }

private:
    onboarding::SymbolView* symbol_;
};

// The number of an instruction on a blue disc with a glow.
class StepNumber : public QWidget {
public:
    StepNumber(int number, QWidget* parent) : QWidget(parent), number_(number)
    {
        setObjectName(QStringLiteral("stepNumber"));
        // A 26 pixel disc with 6 pixels of glow room on every side, so the widget is 38 by 38.
        setFixedSize(26 + 2 * kGlowMargin, 26 + 2 * kGlowMargin);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF disc(kGlowMargin, kGlowMargin, 26, 26);
        QPainterPath circle;
        circle.addEllipse(disc);
        // The glow is painted before the disc so the disc covers its inner part.
        overlay::paintShadow(painter, circle, Shadows::blueGlow());
        painter.setPen(Qt::NoPen);
        painter.setBrush(Gradients::blue().over(disc));
        painter.drawPath(circle);
        painter.setPen(Colors::white());
        painter.setFont(Fonts::systemFont(12, QFont::Bold));
        painter.drawText(disc, Qt::AlignCenter, QString::number(number_));
    }

private:
    static constexpr int kGlowMargin = 6;
    int number_;
};

// The "✅" that leads a granted message, drawn here: a green rounded square
// with a white check, whatever emoji font the desktop has (or has not).
class CheckBadge : public QWidget {
public:
    explicit CheckBadge(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("checkBadge"));
        setFixedSize(20, 20);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Inset by one pixel so the antialiased edge stays inside the 20 by 20 widget, leaving an
        // 18 pixel square; the check goes into the 12 pixel square 3 pixels inside that.
        const QRectF square = QRectF(rect()).adjusted(1, 1, -1, -1);
        painter.setPen(Qt::NoPen);
        painter.setBrush(SystemColors::green());
        painter.drawPath(overlay::roundedRect(square, 4));
        onboarding::paintSymbol(painter, square.adjusted(3, 3, -3, -3), QStringLiteral("checkmark"), QBrush(Colors::white()));
    }
};

// The prefix buildGranted looks for in grantedTitle; the trailing space is cut together with the
// emoji so the label does not start with a blank.
const QString kCheckEmoji = QStringLiteral("✅ ");

// One benefit as a bordered row: a 36 pixel tile with an 18 pixel symbol on the left, and the
// title over the description on the right, given all spare width by stretch 1.
QWidget* benefitRow(const PermissionStepTexts::Benefit& benefit, QWidget* parent)
{
    auto* row = new onboarding::Panel(12, Colors::white02(), Colors::white08(), 0.5, parent);
    row->setObjectName(QStringLiteral("benefitRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->setSpacing(16);
    layout->addWidget(new IconTile(benefit.symbol, std::nullopt, {36, 10, Colors::white10(), Colors::white08(), 0.5, 18}, row));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(makeLabel(benefit.title, Fonts::systemFont(14, QFont::DemiBold), Colors::white(), row, "benefitTitle",
                               Qt::AlignLeft));
    texts->addWidget(makeLabel(benefit.description, Fonts::systemFont(12), Colors::white70(), row, "benefitDescription",
                               Qt::AlignLeft));
    layout->addLayout(texts, 1);
    return row;
}

// The number is shown as given, so callers count from 1.
QWidget* instructionStep(int number, const QString& text, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("instructionStep"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);  // the disc's glow margin makes up the rest
    layout->addWidget(new StepNumber(number, row));
    layout->addWidget(makeLabel(text, Fonts::systemFont(14, QFont::Medium), Colors::white(), row, "instructionText",
                                Qt::AlignLeft | Qt::AlignVCenter),
                      1);
    return row;
}

// A spinning arc, the progress indicator of "Checking...".
QIcon spinnerIcon(qreal angle)
{
    const int size = 13;  // 16 at 0.8
    // Drawn at twice the size with a pixel ratio of 2, so the 13 pixel icon stays sharp on
    // high-density screens.
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Colors::white90(), 1.6, Qt::SolidLine, Qt::RoundCap));
    // Qt measures arcs in sixteenths of a degree, counter-clockwise, hence the factor 16 and the
    // negated start: the 270 degree arc leaves a 90 degree gap that turns clockwise as angle
    // rises.
    painter.drawArc(QRectF(1.5, 1.5, size - 3, size - 3), qRound(-angle * 16), 270 * 16);
    return QIcon(pixmap);
}

}  // namespace

// Both tables are function statics built on the first call and returned by reference, so a caller
// may hold on to the returned reference.
const PermissionStepTexts& microphoneStepTexts(bool soundServerAnswers)
{
    // Fields follow PermissionStepTexts in order; the final empty note means no note line under
    // the instructions.
    static const PermissionStepTexts noMicrophone{
        QStringLiteral("Enable Microphone Access"),
        QStringLiteral("Allow Ondral to capture your voice for transcription"),
        QStringLiteral("checkmark.circle.fill"),
        QStringLiteral("mic.fill"),
        QStringLiteral("✅ Microphone access granted"),
        QStringLiteral("Voice recording is ready to use"),
        QStringLiteral("Follow these steps in the sound settings:"),
        {QStringLiteral("Connect a microphone or turn one on"), QStringLiteral("Choose it as the input device"),
         QStringLiteral("Return to Ondral")},
        {{QStringLiteral("waveform"), QStringLiteral("High-Quality Recording"),
          QStringLiteral("Clear audio capture for accurate transcription")},
         {QStringLiteral("lock.shield.fill"), QStringLiteral("Sent When You Stop"),
          QStringLiteral("Your recording goes to the transcription service only after you stop")},
         {QStringLiteral("speedometer"), QStringLiteral("Quick Results"),
          QStringLiteral("Your text arrives moments after you stop recording")}},
        QStringLiteral("Allow Microphone"),
        QStringLiteral("mic.fill"),
        QStringLiteral("Open Settings"),
        QStringLiteral("Checked again: still no microphone to record from."),
        QString(),
    };
    // The sound settings cannot start the server, so they are not offered.
    static const PermissionStepTexts noSoundServer = [] {
        // Starts from the microphone table so the header, benefits and request button stay the
        // same, and rewords only the instructions, settings button, result and note.
        PermissionStepTexts texts = noMicrophone;
        texts.instructionsHeading = soundServer::kNotAnswering + QStringLiteral(", so no microphone is found:");
        texts.instructionSteps = {soundServer::kStartIt, QStringLiteral("Return to Ondral")};
        // An empty title keeps the settings button hidden in refresh even though the microphone
        // view passes an openSettings callback.
        texts.openSettingsTitle.clear();
        texts.stillMissing = QStringLiteral("Checked again: still no sound server answers.");
        texts.note = soundServer::kStartItInATerminal;
        return texts;
    }();
    return soundServerAnswers ? noMicrophone : noSoundServer;
}

PermissionStepTexts shortcutPermissionStepTexts(platform::Accessibility::Missing missing)
{
    // Built anew on each call, so its wording follows whatever is missing at that moment.
    const ShortcutAccessTexts& access = shortcutAccessTexts(missing);
    // With an empty requestTitle the view makes no request button, the empty benefits leave that
    // page with only its stretch, and the empty openSettingsTitle keeps any settings button
    // hidden.
    return {
        QStringLiteral("Enable Global Shortcuts"),
        QStringLiteral("Allow Ondral to work anywhere on your desktop"),
        QStringLiteral("checkmark.shield.fill"),
        QStringLiteral("keyboard.badge.ellipsis"),
        QStringLiteral("✅ Global shortcuts can be grabbed on this X11 display"),
        QStringLiteral("Global shortcuts are now enabled"),
        access.heading,
        access.steps,
        {},
        QString(),
        QString(),
        QString(),
        QStringLiteral("Checked again: ") + asSentence(access.reason),
        QStringLiteral("You can go on: a dictation starts from the tray menu too."),
    };
}

// ---- gradient button ----

GradientButton::GradientButton(const QString& symbol, const QString& title, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol)
{
    setObjectName(QStringLiteral("requestButton"));
    setText(title);
    setFont(Fonts::systemFont(14, QFont::DemiBold));
    // Strong focus lets Tab reach the button, which is what makes the focus ring in paintEvent and
    // Return in keyPressEvent matter.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

QSize GradientButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Symbol 14 plus gap 10 plus the title; a 100 pixel title gives 124, then 24 padding per side
    // and 8 give 180 wide, where the 8 in each dimension matches the 4 + 4 and 2 + 6 insets
    // paintEvent leaves for the glow.
    const int content = 14 + 10 + metrics.horizontalAdvance(text());
    // Room around the button for its glow.
    return {content + 2 * 24 + 8, std::max(metrics.height(), 14) + 2 * 12 + 8};
}

void GradientButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Leaves room for the glow: 4 pixels at the sides, 2 above and 6 below.
    const QRectF button = QRectF(rect()).adjusted(4, 2, -4, -6);
    const QPainterPath shape = overlay::roundedRect(button, 12);
    overlay::paintShadow(painter, shape, Shadows::blueGlow());
    painter.setPen(Qt::NoPen);
    painter.setBrush(Gradients::blue().over(button));
    // Pressed, only the fill dims; opacity is reset before the symbol and text so they stay full
    // white.
    if (isDown())
        painter.setOpacity(0.85);
    painter.drawPath(shape);
    painter.setOpacity(1);

    const QFontMetrics metrics(font());
    // The same content width as sizeHint, centred on the button so symbol and title stay together
    // at any button width.
    const qreal width = 14 + 10 + metrics.horizontalAdvance(text());
    qreal x = button.center().x() - width / 2;
    onboarding::paintSymbol(painter, QRectF(x, button.center().y() - 7, 14, 14), symbol_, QBrush(Colors::white()));
    x += 14 + 10;
    painter.setPen(Colors::white());
    painter.setFont(font());
    painter.drawText(QRectF(x, button.top(), button.right() - x, button.height()), Qt::AlignVCenter | Qt::AlignLeft,
                     text());
    // The focus ring sits one pixel inside the fill, with a radius one less so it follows the
    // curve.
    if (hasFocus()) {
        painter.setPen(QPen(Colors::white70(), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(overlay::roundedRect(button.adjusted(1, 1, -1, -1), 11));
    }
}

// Return and Enter click the button with animateClick's brief pressed look; every other key keeps
// the default handling, which includes Space.
void GradientButton::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        animateClick();
    else
        QAbstractButton::keyPressEvent(event);
}

// ---- the step ----

PermissionStepView::PermissionStepView(PermissionStepModel& model, PermissionStepTexts texts,
                                       std::function<void()> request, std::function<void()> openSettings,
                                       QWidget* parent)
    : QWidget(parent), model_(model), texts_(std::move(texts))
{
    setObjectName(QStringLiteral("permissionStep"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // This stretch and the two below split the free height, centring the whole block vertically.
    layout->addStretch(1);

    auto* header = new QVBoxLayout;
    header->setSpacing(kHeaderSpacing);
    header->addWidget(makeLabel(texts_.title, Fonts::systemFont(32, QFont::Bold), Colors::white90(), this, "title"));
    QLabel* subtitle = makeLabel(texts_.subtitle, Fonts::systemFont(17), Colors::white70(), this, "subtitle",
                                 Qt::AlignHCenter, true);
    onboarding::wrapWithin(*subtitle, 400);
    header->addWidget(subtitle, 0, Qt::AlignHCenter);
    layout->addLayout(header);
    layout->addSpacing(kMainSpacing);

    auto* tile = new IconTile(texts_.pendingSymbol, brandBlue(),
                              {kTileSize, 24, Colors::white10(), Colors::white15b(), 1, 40}, this);
    // Kept so refresh can swap the symbol and colour when the permission is granted.
    stateSymbol_ = tile->symbol();
    layout->addWidget(tile, 0, Qt::AlignHCenter);
    layout->addSpacing(kIconSpacing);

    content_ = new QStackedWidget(this);
    content_->setObjectName(QStringLiteral("content"));
    // All three pages exist at once; refresh only switches between them.
    granted_ = buildGranted();
    instructions_ = buildInstructions();
    benefits_ = buildBenefits();
    for (QWidget* page : {granted_, instructions_, benefits_})
        content_->addWidget(page);
    // Starts at 1; refresh drops it to 0 and moves it back to 1 when it animates a page change.
    contentFade_ = new onboarding::Fade(content_, 1);
    layout->addWidget(content_, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    actions_ = new QWidget(this);
    actions_->setObjectName(QStringLiteral("actions"));
    auto* actions = new QHBoxLayout(actions_);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(12);
    // Without a request title no button is made, so requestButton_ stays null and refresh checks
    // it.
    if (!texts_.requestTitle.isEmpty()) {
        requestButton_ = new GradientButton(texts_.requestSymbol, texts_.requestTitle, actions_);
        // The lambda holds its own copy of request and tests it, since calling an empty
        // std::function throws std::bad_function_call.
        connect(requestButton_, &QAbstractButton::clicked, this, [request] {
            if (request)
                request();
        });
        actions->addWidget(requestButton_);
    }
    // The callback is looked at only here, so setTexts can never add this button; later it is only
    // shown or hidden by openSettingsTitle.
    if (openSettings) {
        openSettingsButton_ = new StyledButton(texts_.openSettingsTitle, {CustomButtonStyle::Style::Primary}, actions_);
        openSettingsButton_->setObjectName(QStringLiteral("openSettingsButton"));
        connect(openSettingsButton_, &QAbstractButton::clicked, this, [openSettings] { openSettings(); });
        actions->addWidget(openSettingsButton_);
    }
    checkAgainButton_ = new StyledButton(QStringLiteral("Check Again"), {CustomButtonStyle::Style::Secondary}, actions_);
    checkAgainButton_->setObjectName(QStringLiteral("checkAgainButton"));
    checkAgainButton_->setIconSize(QSize(13, 13));
    // The result comes back through the model's changed signal, which calls refresh.
    connect(checkAgainButton_, &QAbstractButton::clicked, this, [this] { model_.checkAgain(); });
    actions->addWidget(checkAgainButton_);
    layout->addWidget(actions_, 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    // Its text is always stillMissing; refresh only decides whether it shows.
    checkResult_ = makeLabel(texts_.stillMissing, Fonts::systemFont(12), Colors::white70(), this, "checkResult",
                             Qt::AlignHCenter, true);
    onboarding::wrapWithin(*checkResult_, kCheckResultWidth);
    layout->addWidget(checkResult_, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    // One turn per second, repeating without end (-1) until refresh stops it.
    spinner_ = new QVariantAnimation(this);
    spinner_->setStartValue(0.0);
    spinner_->setEndValue(360.0);
    spinner_->setDuration(1000);
    spinner_->setLoopCount(-1);
    connect(spinner_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& angle) { checkAgainButton_->setIcon(spinnerIcon(angle.toReal())); });

    connect(&model_, &PermissionStepModel::changed, this, &PermissionStepView::refresh);
    // No animation, so the first page appears at once; contentShown_ being false forces the page
    // choice even when the display equals the default shown_ of Request.
    refresh(0);
}

void PermissionStepView::setTexts(PermissionStepTexts texts)
{
    texts_ = std::move(texts);
    // The new page is inserted at the old one's index and made current before the old one is
    // deleted, so the stack keeps its order and a shown page does not give way to a neighbour.
    QWidget* replaced = instructions_;
    const bool wasShown = content_->currentWidget() == replaced;
    instructions_ = buildInstructions();
    content_->insertWidget(content_->indexOf(replaced), instructions_);
    if (wasShown)
        content_->setCurrentWidget(instructions_);
    delete replaced;  // texts only: nothing in it can be running this
    if (openSettingsButton_)
        openSettingsButton_->setText(texts_.openSettingsTitle);
    checkResult_->setText(texts_.stillMissing);
    onboarding::wrapWithin(*checkResult_, kCheckResultWidth);
    // Re-applies the buttons and the result without a fade; the page only changes if the display
    // did.
    refresh(0);
}

QWidget* PermissionStepView::buildGranted()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("granted"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* title = new QHBoxLayout;
    title->setSpacing(6);
    title->addStretch(1);
    QString titleText = texts_.grantedTitle;
    // When the title starts with the emoji and its space, both are cut and a drawn CheckBadge
    // stands in front: "✅ Microphone access granted" shows the badge, then "Microphone access
    // granted".
    if (titleText.startsWith(kCheckEmoji)) {
        title->addWidget(new CheckBadge(page));
        titleText.remove(0, kCheckEmoji.size());
    }
    QLabel* titleLabel = makeLabel(titleText, Fonts::systemFont(18, QFont::DemiBold), SystemColors::green(), page,
                                   "grantedTitle");
    // Screen readers still get the whole title, emoji included.
    titleLabel->setAccessibleName(texts_.grantedTitle);
    title->addWidget(titleLabel);
    title->addStretch(1);
    layout->addLayout(title);
    layout->addWidget(makeLabel(texts_.grantedMessage, Fonts::systemFont(15), Colors::white70(), page, "grantedMessage"));
    layout->addStretch(1);
    return page;
}

QWidget* PermissionStepView::buildInstructions()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("instructions"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    QLabel* heading = makeLabel(texts_.instructionsHeading, Fonts::systemFont(17, QFont::DemiBold), Colors::white90(),
                                page, "instructionsHeading", Qt::AlignHCenter, true);
    onboarding::wrapWithin(*heading, 560);
    layout->addWidget(heading, 0, Qt::AlignHCenter);
    auto* panel = new onboarding::Panel(12, Colors::white05(), Colors::white08(), 1, page);
    panel->setObjectName(QStringLiteral("instructionPanel"));
    auto* steps = new QVBoxLayout(panel);
    steps->setContentsMargins(14, 12, 20, 12);  // the discs' glow margins make up the rest
    steps->setSpacing(2);
    // Numbering starts at 1: three steps get discs 1, 2 and 3.
    for (int i = 0; i < texts_.instructionSteps.size(); ++i)
        steps->addWidget(instructionStep(i + 1, texts_.instructionSteps[i], panel));
    layout->addWidget(panel, 0, Qt::AlignHCenter);
    // The note is optional; an empty one adds nothing to the page.
    if (!texts_.note.isEmpty()) {
        QLabel* note =
            makeLabel(texts_.note, Fonts::systemFont(13), Colors::white70(), page, "note", Qt::AlignHCenter, true);
        onboarding::wrapWithin(*note, 560);
        layout->addWidget(note, 0, Qt::AlignHCenter);
    }
    layout->addStretch(1);
    return page;
}

QWidget* PermissionStepView::buildBenefits()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("benefits"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->setSpacing(kBenefitSpacing);
    for (const PermissionStepTexts::Benefit& benefit : texts_.benefits) {
        QWidget* row = benefitRow(benefit, page);
        // A common minimum width keeps rows with short texts as wide as the others.
        row->setMinimumWidth(460);
        layout->addWidget(row);
    }
    layout->addStretch(1);
    return page;
}

void PermissionStepView::refresh(double animationSeconds)
{
    // The state symbol and its colour follow the model on every call; only the page switch and
    // fade wait for a change.
    const PermissionDisplay display = model_.display();
    const bool granted = display == PermissionDisplay::Granted;
    stateSymbol_->setSymbol(granted ? texts_.grantedSymbol : texts_.pendingSymbol);
    stateSymbol_->setColor(granted ? DesignSystem::SystemColors::green() : onboarding::brandBlue());

    if (display != shown_ || !contentShown_) {
        shown_ = display;
        contentShown_ = true;
        // Any display other than Granted or Instructions shows the benefits.
        content_->setCurrentWidget(granted ? granted_ : display == PermissionDisplay::Instructions ? instructions_ : benefits_);
        // The new content fades in over the change's animation.
        if (animationSeconds > 0) {
            // Jumping to 0 before moving to 1 restarts the fade from transparent, even if an
            // earlier fade was still running.
            contentFade_->animated().jumpTo(0);
            contentFade_->moveTo(1, SettingsKitUI::Motion::easeInOut(animationSeconds));
        }
    }

    const bool checking = model_.isCheckingPermissions();
    // The request button shows only for Request, the settings button only for Instructions with a
    // title, and Check Again only for Instructions.
    if (requestButton_)
        requestButton_->setVisible(display == PermissionDisplay::Request);
    if (openSettingsButton_)
        openSettingsButton_->setVisible(display == PermissionDisplay::Instructions
                                        && !texts_.openSettingsTitle.isEmpty());
    checkAgainButton_->setVisible(display == PermissionDisplay::Instructions);
    // Disabled while checking, so it cannot be clicked again until the model reports the result.
    checkAgainButton_->setEnabled(!checking);
    checkAgainButton_->setText(checking ? QStringLiteral("Checking...") : QStringLiteral("Check Again"));
    if (checking) {
        // An icon at angle 0 is set first so the arc shows before the animation's first value
        // arrives.
        checkAgainButton_->setIcon(spinnerIcon(0));
        spinner_->start();
    } else {
        spinner_->stop();
        checkAgainButton_->setIcon(QIcon());
    }
    // The text changes width between "Check Again" and "Checking...", so the layout is told to
    // measure the button again.
    checkAgainButton_->updateGeometry();
    // Once granted, the whole button row is hidden.
    actions_->setVisible(display != PermissionDisplay::Granted);
    // With the instructions its room stays when it is hidden, so a result showing moves nothing.
    QSizePolicy room = checkResult_->sizePolicy();
    // Outside the instructions a hidden result takes no room.
    room.setRetainSizeWhenHidden(display == PermissionDisplay::Instructions);
    checkResult_->setSizePolicy(room);
    // Shown only with the instructions, and only while the model reports the permission still
    // missing after a check.
    checkResult_->setVisible(display == PermissionDisplay::Instructions && model_.stillMissingAfterCheck());
}

// ---- microphone ----

MicrophonePermissionsStepView::MicrophonePermissionsStepView(MicrophonePermissionsStepModel& model, QWidget* parent)
    : PermissionStepView(
          model, microphoneStepTexts(model.soundServerAnswers()), [&model] { model.requestMicrophonePermission(); },
          [&model] { model.openSettings(); }, parent),
      microphone_(model), wordedForSoundServer_(model.soundServerAnswers())
{
    // Whether the texts fit the sound server is recorded from the model once here, matching the
    // texts passed to the base.
    setObjectName(QStringLiteral("microphonePermissionsStep"));
    // Connected after the base's refresh, so on each change refresh runs first; std::exchange
    // stores the new state and returns the old, so setTexts runs only on a flip, e.g. from false
    // to true it swaps the sound-server texts for the microphone texts.
    connect(&model, &PermissionStepModel::changed, this, [this] {
        const bool answers = microphone_.soundServerAnswers();
        if (std::exchange(wordedForSoundServer_, answers) != answers)
            setTexts(microphoneStepTexts(answers));
    });
}

void MicrophonePermissionsStepView::showEvent(QShowEvent* event)
{
    PermissionStepView::showEvent(event);
    // Only a show made by the program, not one from the window system such as restoring a
    // minimised window, starts a fresh microphone check.
    if (!event->spontaneous())
        microphone_.checkMicrophonePermission();
}

}  // namespace ondral
