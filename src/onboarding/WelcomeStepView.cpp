/*
 * Builds the welcome step: the animated mark, the title and the promise, then one benefit tile for
 * each entry of welcomeBenefits. The mark's scale is an AnimatedValue owned by the step and shared
 * with WelcomeMark, which repaints on each change. The titles and the benefits are each wrapped in
 * a Fade that starts at 0. On the first non-spontaneous show, the scale springs from 0.9 to 1 and
 * the two fades rise to 1, staggered. Later shows leave the values as they are, and the three
 * getters read their current values.
 */
#include "onboarding/WelcomeStepView.h"

#include "onboarding/OnboardingStyle.h"

#include "overlay/DesignSystem.h"
#include "overlay/Painting.h"

#include "SettingsKitUI/Motion.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QShowEvent>

namespace ondral {

namespace {

using namespace DesignSystem;
using onboarding::makeLabel;

// The application's mark: a soft blue halo, the blue tile with its glow and
// the waveform, all scaled together.
class WelcomeMark : public QWidget {
public:
    // The mark holds a reference to the step's AnimatedValue, which is parented to the step and so
    // lives as long as the mark does.
    WelcomeMark(SettingsKitUI::AnimatedValue& scale, QWidget* parent) : QWidget(parent), scale_(scale)
    {
        setObjectName(QStringLiteral("welcomeMark"));
        setFixedSize(160, 150);  // the 120-point halo and the tile's glow below it
        // Each step of the animated scale repaints the mark.
        connect(&scale_, &SettingsKitUI::AnimatedValue::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The centre sits at 70 of the 150-point height, leaving more room below for the tile's
        // shadow.
        const QPointF centre(width() / 2.0, 70);
        painter.translate(centre);
        // Scaling happens after the move to the centre, so the mark grows about its middle rather
        // than its corner.
        painter.scale(scale_.value(), scale_.value());

        QPainterPath halo;
        // A 60-point radius, for the 120-point halo.
        halo.addEllipse(QPointF(0, 0), 60, 60);
        QColor haloColor = QColor::fromRgbF(0, 0.39f, 0.9f);
        haloColor.setAlphaF(0.15f);
        overlay::paintShadow(painter, halo, {haloColor, 20, 0, 0});

        // An 88-point tile centred on the origin. The waveform below fills half of it, 44 points.
        const QRectF tile(-44, -44, 88, 88);
        const QPainterPath tileShape = overlay::roundedRect(tile, 24);
        overlay::paintShadow(painter, tileShape, {Colors::blueGlow(), 32, 0, 12});
        painter.setPen(Qt::NoPen);
        painter.setBrush(Gradients::blue().over(tile));
        painter.drawPath(tileShape);
        onboarding::paintSymbol(painter, QRectF(-22, -22, 44, 44), QStringLiteral("waveform"), QBrush(Colors::white()));
    }

private:
    SettingsKitUI::AnimatedValue& scale_;
};

// One benefit, drawn at 95 % of its size: a glassy tile with the symbol in
// the light blue gradient, the title and a description of up to two lines.
class BenefitView : public QWidget {
public:
    BenefitView(const WelcomeBenefit& benefit, QWidget* parent) : QWidget(parent), benefit_(benefit)
    {
        setObjectName(QStringLiteral("welcomeBenefit"));
        setAccessibleName(benefit.title);
        setAccessibleDescription(benefit.description);
        setFixedSize(130, 126);
    }

    const WelcomeBenefit& benefit() const { return benefit_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // Scales the drawing to 0.95 about the centre: move to the centre, scale, move back. The
        // widget keeps its full 130 × 126 for the layout.
        const QPointF centre = QRectF(rect()).center();
        painter.translate(centre);
        painter.scale(0.95, 0.95);
        painter.translate(-centre);

        // A 52-point tile, centred across the widget and 2 below its top.
        const QRectF tile(width() / 2.0 - 26, 2, 52, 52);
        const QPainterPath shape = overlay::roundedRect(tile, 16);
        overlay::paintShadow(painter, shape, {QColor::fromRgbF(0, 0, 0, 0.1f), 4, 0, 2});
        QLinearGradient fill(tile.topLeft(), tile.bottomLeft());
        QColor faded = Colors::white10();
        // The gradient fades to half of white10's opacity at the bottom.
        faded.setAlphaF(faded.alphaF() * 0.5f);
        fill.setColorAt(0, Colors::white10());
        fill.setColorAt(1, faded);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawPath(shape);
        QLinearGradient edge(tile.topLeft(), tile.bottomLeft());
        edge.setColorAt(0, Colors::white15b());
        edge.setColorAt(1, Colors::white08());
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QBrush(edge), 0.5));
        // The 0.5-point edge is inset by a quarter point so it sits inside the fill. Its radius is
        // shrunk to match: 16 − 0.25 = 15.75.
        painter.drawPath(overlay::roundedRect(tile.adjusted(0.25, 0.25, -0.25, -0.25), 15.75));
        const QRectF symbol(tile.center().x() - 12, tile.center().y() - 12, 24, 24);
        onboarding::paintSymbol(painter, symbol, benefit_.symbol, QBrush(onboarding::benefitGradient(symbol)));

        painter.setFont(Fonts::systemFont(13, QFont::DemiBold));
        painter.setPen(Colors::white());
        // The title starts 14 below the tile, at 54 + 14 = 68, and ends at 86. The description
        // then runs from 90 to the widget's bottom at 126.
        const QRectF title(0, tile.bottom() + 14, width(), 18);
        painter.drawText(title, Qt::AlignHCenter | Qt::AlignTop, benefit_.title);
        painter.setFont(Fonts::systemFont(11));
        painter.setPen(Colors::white70());
        const QRectF description(0, title.bottom() + 4, width(), height() - title.bottom() - 4);
        painter.drawText(description, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, benefit_.description);
    }

private:
    WelcomeBenefit benefit_;
};

}  // namespace

// Built on the first call and returned by reference. Each BenefitView keeps its own copy of its
// entry.
const std::vector<WelcomeBenefit>& welcomeBenefits()
{
    static const std::vector<WelcomeBenefit> benefits{
        {QStringLiteral("bolt.fill"), QStringLiteral("Fast"), QStringLiteral("Text moments after you stop")},
        {QStringLiteral("lock.shield.fill"), QStringLiteral("In Your Control"),
         QStringLiteral("Audio is sent only when you stop")},
        {QStringLiteral("sparkles"), QStringLiteral("AI Powered"), QStringLiteral("Whisper models")},
    };
    return benefits;
}

WelcomeStepView::WelcomeStepView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("welcomeStep"));
    // Starts at 0.9, so the mark can grow to full size on the first show.
    iconScale_ = new SettingsKitUI::AnimatedValue(0.9, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch(3);
    layout->addWidget(new WelcomeMark(*iconScale_, this), 0, Qt::AlignHCenter);
    layout->addSpacing(18);  // 28 from the tile, whose glow the mark's height holds

    auto* titles = new QWidget(this);
    titles->setObjectName(QStringLiteral("titles"));
    auto* titleLayout = new QVBoxLayout(titles);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(12);
    titleLayout->addWidget(makeLabel(QStringLiteral("Welcome to Ondral"), Fonts::systemFont(30, QFont::Bold),
                                     Colors::white(), titles, "title"));
    titleLayout->addWidget(makeLabel(QStringLiteral("Fast voice transcription at your fingertips"),
                                     Fonts::systemFont(14, QFont::Medium), Colors::white70(), titles, "promise",
                                     Qt::AlignHCenter, true));
    // The title and promise start fully transparent and fade in on the first show.
    titleFade_ = new onboarding::Fade(titles, 0);
    layout->addWidget(titles);
    layout->addSpacing(48);

    auto* benefits = new QWidget(this);
    benefits->setObjectName(QStringLiteral("benefits"));
    auto* row = new QHBoxLayout(benefits);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(36);
    for (const WelcomeBenefit& benefit : welcomeBenefits())
        row->addWidget(new BenefitView(benefit, benefits));
    // The benefits start transparent too and fade in after the titles.
    benefitsFade_ = new onboarding::Fade(benefits, 0);
    layout->addWidget(benefits, 0, Qt::AlignHCenter);
    layout->addStretch(2);
}

qreal WelcomeStepView::iconScale() const
{
    return iconScale_->value();
}

qreal WelcomeStepView::titleOpacity() const
{
    return titleFade_->value();
}

qreal WelcomeStepView::benefitsOpacity() const
{
    return benefitsFade_->value();
}

void WelcomeStepView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous shows, such as the window being restored, are skipped. std::exchange sets
    // entered_ and returns its old value, so only the first real show animates.
    if (event->spontaneous() || std::exchange(entered_, true))
        return;
    iconScale_->moveTo(1.0, SettingsKitUI::Motion::spring(0.6, 0.7));
    // The same ease-in for both fades, with delays of 0.2 and 0.4, so the title appears before the
    // benefits.
    onboarding::animateAfter(titleFade_->animated(), 1.0, SettingsKitUI::Motion::easeOut(0.8), 0.2);
    onboarding::animateAfter(benefitsFade_->animated(), 1.0, SettingsKitUI::Motion::easeOut(0.8), 0.4);
}

}  // namespace ondral
