/*
 * Builds the onboarding's last page: a centred Celebration widget that paints the seal, its glow
 * and a ring of dots from animated values, the wrapped hint texts under a Fade, and the Get
 * Started button that calls `finish`. The two hint sentences come from the static toggleSentence
 * and homeSentence, chosen from the Whereabouts passed in. Nothing moves until the first show the
 * application itself makes: showEvent then starts the celebration's springs and, 0.2 seconds
 * later, the text fade. Repaints follow from each animated value's changed signal.
 */
#include "onboarding/CompletionStepView.h"

#include "onboarding/OnboardingStyle.h"

#include "overlay/CustomButtonStyle.h"
#include "overlay/DesignSystem.h"
#include "overlay/Painting.h"

#include "platform/SymbolIcons.h"

#include "SettingsKitUI/Motion.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRandomGenerator>
#include <QShowEvent>

#include <cmath>
#include <numbers>

namespace ondral {

namespace {

using namespace DesignSystem;
using onboarding::makeLabel;

// The system green with only its alpha changed, so the glow, tile, edge and seal share one hue.
QColor green(qreal alpha)
{
    QColor color = SystemColors::green();
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

}  // namespace

// The seal, its glow and the ring of dots, all on one centre.
class CompletionStepView::Celebration : public QWidget {
public:
    // All values start at 0, so before start() only the upright tile and seal are painted. Each
    // value's changed signal schedules a repaint, which is how the animation reaches the screen;
    // dot colours are drawn once here and kept.
    explicit Celebration(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("celebration"));
        setFixedSize(240, 240);
        glow_ = new SettingsKitUI::AnimatedValue(0, this);
        turn_ = new SettingsKitUI::AnimatedValue(0, this);
        for (auto& dot : dots_) {
            dot.value = new SettingsKitUI::AnimatedValue(0, this);
            dot.colors = randomDotColors();
            connect(dot.value, &SettingsKitUI::AnimatedValue::changed, this, qOverload<>(&QWidget::update));
        }
        for (auto* value : {glow_, turn_})
            connect(value, &SettingsKitUI::AnimatedValue::changed, this, qOverload<>(&QWidget::update));
    }

    // Glow and turn run together; the dots follow in index order 0.05 seconds apart, so dot 11
    // starts after 0.55 seconds.
    void start()
    {
        const SettingsKitUI::Motion spring = SettingsKitUI::Motion::spring(0.6, 0.7);
        glow_->moveTo(1, spring);
        turn_->moveTo(360, spring);
        for (int i = 0; i < kDotCount; ++i)
            onboarding::animateAfter(*dots_[i].value, 1, SettingsKitUI::Motion::spring(0.6, 0.5), i * 0.05);
    }

    qreal dotProgress(int i) const { return dots_[i].value->value(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(QRectF(rect()).center());

        for (int i = 0; i < kDotCount; ++i) {
            // Values below 0 draw nothing; above 1 a dot keeps growing while its opacity stays at
            // 1, so at 1 it is 6 points across and at 1.2 about 7.2.
            const qreal shown = std::max<qreal>(dots_[i].value->value(), 0);
            if (shown <= 0)
                continue;
            const QPointF centre = dotOffset(i);
            const qreal r = 3 * shown;
            const QRectF dot(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
            QLinearGradient fill(dot.topLeft(), dot.bottomRight());
            fill.setColorAt(0, dots_[i].colors.from);
            fill.setColorAt(1, dots_[i].colors.to);
            painter.setOpacity(std::min<qreal>(shown, 1));
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawEllipse(dot);
        }
        painter.setOpacity(1);

        // The glow grows to 1.2 times its 200 points as it fades in.
        const qreal glow = std::clamp<qreal>(glow_->value(), 0, 1.2);
        if (glow > 0) {
            painter.save();
            painter.setOpacity(std::min<qreal>(glow, 1));
            const qreal scale = 1 + 0.2 * glow;
            painter.scale(scale, scale);
            QRadialGradient light(QPointF(0, 0), 100);
            // Flat 0.3 green out to 40 of the 100-point radius, 0.1 at 70, transparent at the rim,
            // so the glow has no hard edge.
            light.setColorAt(0, green(0.3));
            light.setColorAt(0.4, green(0.3));
            light.setColorAt(0.7, green(0.1));
            light.setColorAt(1, Qt::transparent);
            painter.setPen(Qt::NoPen);
            painter.setBrush(light);
            painter.drawEllipse(QPointF(0, 0), 100, 100);
            painter.restore();
        }

        painter.save();
        // Tile and seal turn together with the turn value; at 360 they are upright again, as
        // before start().
        painter.rotate(turn_->value());
        const QRectF tile(-55, -55, 110, 110);
        const QPainterPath shape = overlay::roundedRect(tile, 32);
        overlay::paintShadow(painter, shape, {green(0.3), 20, 0, 10});
        QLinearGradient fill(tile.topLeft(), tile.bottomLeft());
        fill.setColorAt(0, green(0.1));
        fill.setColorAt(1, green(0.05));
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawPath(shape);
        QLinearGradient edge(tile.topLeft(), tile.bottomLeft());
        edge.setColorAt(0, green(0.3));
        edge.setColorAt(1, green(0.2));
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QBrush(edge), 1));
        // Inset by half a point with a radius half a point smaller, so the 1-point line falls
        // wholly inside the 32-radius shape filled above.
        painter.drawPath(overlay::roundedRect(tile.adjusted(0.5, 0.5, -0.5, -0.5), 31.5));
        const QRectF seal(-30, -30, 60, 60);
        QLinearGradient sealFill(seal.topLeft(), seal.bottomRight());
        sealFill.setColorAt(0, green(1));
        sealFill.setColorAt(1, green(0.8));
        onboarding::paintSymbol(painter, seal, QStringLiteral("checkmark.seal.fill"), QBrush(sealFill));
        painter.restore();
    }

private:
    struct Dot {
        SettingsKitUI::AnimatedValue* value = nullptr;
        DotColors colors;
    };
    SettingsKitUI::AnimatedValue* glow_;
    SettingsKitUI::AnimatedValue* turn_;
    std::array<Dot, kDotCount> dots_;
};

// Angle i times 30 degrees from the positive x axis; since screen y grows downward, i = 3 gives
// (0, 80), straight below the centre.
QPointF CompletionStepView::dotOffset(int i)
{
    const double angle = i * std::numbers::pi / 6;
    return {kRingRadius * std::cos(angle), kRingRadius * std::sin(angle)};
}

CompletionStepView::DotColors CompletionStepView::randomDotColors()
{
    QRandomGenerator& random = *QRandomGenerator::global();
    // Maps generateDouble's [0, 1) onto [low, high): 0.5 between 0.4 and 1.0 gives 0.7. Blue is
    // fixed at both ends, so the dots differ only in red and green.
    const auto between = [&random](double low, double high) { return static_cast<float>(low + random.generateDouble() * (high - low)); };
    return {QColor::fromRgbF(between(0.4, 1.0), between(0.4, 1.0), 1.0f),
            QColor::fromRgbF(between(0.2, 0.8), between(0.2, 0.8), 0.9f)};
}

QString CompletionStepView::toggleSentence(const QString& toggleKeys, const QString& shortcutsMissing)
{
    // A non-empty reason wins over any toggle keys, which are then not mentioned; only with no
    // reason does an empty toggleKeys pick the no-shortcut sentence.
    if (!shortcutsMissing.isEmpty())
        return QStringLiteral("Global shortcuts are off, as %1: start a dictation from Ondral's tray menu.")
            .arg(shortcutsMissing);
    if (toggleKeys.isEmpty())
        return QStringLiteral("No shortcut starts a dictation yet: choose one on the Shortcuts page of Ondral's settings.");
    return QStringLiteral("Press %1 in any application to start a dictation, and again to stop it.").arg(toggleKeys);
}

QString CompletionStepView::homeSentence(bool trayIcon)
{
    if (trayIcon)
        return QStringLiteral("Ondral waits in the system tray: its microphone icon's menu holds presets, microphones "
                              "and settings.");
    return QStringLiteral("This desktop has no system tray, so Ondral runs without an icon: start Ondral again to "
                          "open its settings.");
}

CompletionStepView::CompletionStepView(const Whereabouts& whereabouts, std::function<void()> finish, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("completionStep"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Equal stretches above the celebration and below the texts centre that block in the space
    // left over, while the button stays 36 points from the bottom.
    layout->addStretch(1);

    celebration_ = new Celebration(this);
    layout->addWidget(celebration_, 0, Qt::AlignHCenter);
    layout->addSpacing(16);  // 36 from the 200-point glow, which the celebration's size holds

    auto* texts = new QWidget(this);
    texts->setObjectName(QStringLiteral("texts"));
    auto* textLayout = new QVBoxLayout(texts);
    textLayout->setContentsMargins(0, 0, 0, 0);
    textLayout->setSpacing(12);
    textLayout->addWidget(makeLabel(QStringLiteral("You're All Set!"), Fonts::systemFont(32, QFont::Bold), Colors::white(),
                                    texts, "title"));
    textLayout->addWidget(makeLabel(QStringLiteral("Ondral is ready to use"), Fonts::systemFont(16, QFont::Medium),
                                    Colors::white70(), texts, "subtitle"));
    textLayout->addSpacing(8);
    const QFont hintFont = Fonts::systemFont(13);
    toggle_ = makeLabel(toggleSentence(whereabouts.toggleKeys, whereabouts.shortcutsMissing), hintFont, Colors::white70(),
                        texts, "toggleHint");
    home_ = makeLabel(homeSentence(whereabouts.trayIcon), hintFont, Colors::white70(), texts, "homeHint");
    for (QLabel* hint : {toggle_, home_}) {
        onboarding::wrapWithin(*hint, 540);
        textLayout->addWidget(hint, 0, Qt::AlignHCenter);
    }
    textFade_ = new onboarding::Fade(texts, 0);
    layout->addWidget(texts);
    layout->addStretch(1);

    getStarted_ = new StyledButton(QStringLiteral("Get Started"), {CustomButtonStyle::Style::Primary}, this);
    getStarted_->setObjectName(QStringLiteral("getStartedButton"));
    getStarted_->setFont(Fonts::systemFont(14, QFont::DemiBold));
    getStarted_->setLabelColor(Colors::white());
    getStarted_->setIcon(platform::SymbolIcons::icon(QStringLiteral("arrow.right"), Colors::white()));
    getStarted_->setIconSize(QSize(14, 14));
    getStarted_->setIconTrailing(true);
    // The hint plus 32 points each side and 12 above and below: a 100 by 30 hint becomes 164 by
    // 54, and the layout cannot resize it.
    getStarted_->setFixedSize(getStarted_->sizeHint() + QSize(2 * 32, 2 * 12));
    // The connection owns `finish`; each click calls it again.
    connect(getStarted_, &QAbstractButton::clicked, this, [finish = std::move(finish)] { finish(); });
    layout->addWidget(getStarted_, 0, Qt::AlignHCenter);
    layout->addSpacing(36);
}

qreal CompletionStepView::textOpacity() const
{
    return textFade_->value();
}

void CompletionStepView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Window-system shows, such as un-minimising, are ignored; std::exchange sets the flag and
    // returns its old value, so the animations start only on the first show the application itself
    // makes.
    if (event->spontaneous() || std::exchange(entered_, true))
        return;
    celebration_->start();
    onboarding::animateAfter(textFade_->animated(), 1, SettingsKitUI::Motion::easeOut(0.8), 0.2);
}

}  // namespace ondral
