/*
 * Builds the presets step: a row of cards, one for each preset that allTranscriptionPresets()
 * lists, above a detail panel that describes the active preset, and a tip at the bottom. Each card
 * passes its clicks and hover changes to the model. Both of the model's change signals call
 * refresh, which reads the chosen and hovered preset back and updates the cards and the detail, so
 * the view holds no selection of its own. The detail's labels are sized once, for the tallest
 * built-in text, and the example block and cloud badge keep their room when hidden, so switching
 * presets does not move the layout.
 */
#include "onboarding/PresetsStepView.h"

#include "onboarding/OnboardingStyle.h"
#include "onboarding/PresetsStepModel.h"

#include "overlay/DesignSystem.h"
#include "overlay/Painting.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

namespace ondral {

namespace {

using namespace DesignSystem;
using onboarding::makeLabel;
using onboarding::Panel;
using onboarding::whiteAt;

// Card width used by sizeHint; its height comes from the disc and the two title lines.
constexpr int kCardWidth = 96;
// Fixed width of the cards and the detail panel, and the base for the wrapping widths worked out
// at the end of the constructor.
constexpr int kAreaWidth = 480;
// Side margins of the detail panel. They are subtracted twice from the area width when the
// description's wrap width is worked out.
constexpr int kDetailMargin = 18;
// Side margins inside the example box. They are subtracted on top of the detail margins for the
// example's wrap width.
constexpr int kExampleMargin = 12;

// Small pill shown in the detail header while the active preset uses the cloud. The symbol and the
// word share one ink colour.
QWidget* makeCloudBadge(QWidget* parent)
{
    // As faint as text may be on the badge's own fill over the detail card (4.5:1).
    const QColor ink = whiteAt(0.53);
    auto* badge = new Panel(9, whiteAt(0.08), Qt::transparent, 0, parent);
    badge->setObjectName(QStringLiteral("cloudBadge"));
    auto* layout = new QHBoxLayout(badge);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(4);
    auto* symbol = new onboarding::SymbolView(QStringLiteral("cloud.fill"), 10, badge);
    symbol->setColor(ink);
    layout->addWidget(symbol);
    layout->addWidget(makeLabel(QStringLiteral("Cloud"), Fonts::systemFont(10, QFont::Medium), ink, badge, "cloudText"));
    return badge;
}

}  // namespace

// ---- card ----

PresetButton::PresetButton(TranscriptionPreset preset, QWidget* parent) : QAbstractButton(parent), preset_(preset)
{
    // The preset's raw value makes each card's object name distinct, so each card can be found by
    // name.
    setObjectName(QStringLiteral("presetCard-") + rawValue(preset));
    // The title is both painted under the disc and used as the accessible name.
    setText(introduction(preset).title);
    setAccessibleName(text());
    // The card takes the focus by Tab only, so a mouse click leaves no focus ring. The ring in
    // paintEvent then marks keyboard use only.
    setFocusPolicy(Qt::TabFocus);
    // Makes Qt repaint the card as the pointer enters and leaves it.
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
}

// Repaints only on a real change. refresh calls this on every card at each model change, so cards
// whose state stayed the same are not redrawn.
void PresetButton::setSelected(bool selected)
{
    if (selected_ != selected) {
        selected_ = selected;
        // Screen readers hear "Selected" only on the chosen card. Other cards have no description.
        setAccessibleDescription(selected ? QStringLiteral("Selected") : QString());
        update();
    }
}

void PresetButton::setHovered(bool hovered)
{
    if (hovered_ != hovered) {
        hovered_ = hovered;
        update();
    }
}

// Worked out: 12 + 50 + 8 + 28 + 12 gives 110 points tall, by 96 wide.
QSize PresetButton::sizeHint() const
{
    // 50 for the disc, 8, two lines of the title; 12 above and below.
    return {kCardWidth, 12 + 50 + 8 + 2 * 14 + 12};
}

// Paints in layers: the hover wash, the disc, the selection ring, the symbol, the title, then the
// focus ring on top.
void PresetButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (hovered_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(whiteAt(0.03));
        painter.drawPath(overlay::roundedRect(rect(), 10));
    }
    // A 50-point disc centred across the card and 12 below the top. On a 96-wide card it spans x
    // 23 to 73.
    const QRectF disc(width() / 2.0 - 25, 12, 50, 50);
    painter.setPen(Qt::NoPen);
    painter.setBrush(whiteAt(selected_ ? 0.15 : 0.05));
    painter.drawEllipse(disc);
    if (selected_) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(whiteAt(0.3), 2));
        // Inset by 1 so that the 2-point pen, which is centred on the path, ends at the disc's
        // outer edge.
        painter.drawEllipse(disc.adjusted(1, 1, -1, -1));
    }
    // A 20-point square centred on the disc, which holds the symbol.
    const QRectF symbol(disc.center().x() - 10, disc.center().y() - 10, 20, 20);
    onboarding::paintSymbol(painter, symbol, introduction(preset_).symbol, QBrush(whiteAt(selected_ ? 1.0 : 0.6)));

    painter.setFont(Fonts::systemFont(11, selected_ ? QFont::DemiBold : QFont::Medium));
    painter.setPen(whiteAt(selected_ ? 0.9 : 0.6));
    // The title starts 8 below the disc, 8 in from each side, and has room for two wrapped
    // 14-point lines.
    const QRectF title(8, disc.bottom() + 8, width() - 16, 2 * 14);
    painter.drawText(title, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text());

    if (hasFocus()) {
        painter.setPen(QPen(Colors::white50(), 1));
        painter.setBrush(Qt::NoBrush);
        // The half-point inset puts the 1-point line on whole pixels.
        painter.drawPath(overlay::roundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10));
    }
}

// The card reports hover by signal and does not set hovered_ itself. The flag comes back from the
// model through refresh.
void PresetButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    emit hoverChanged(true);
}

void PresetButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    emit hoverChanged(false);
}

// Return and Enter click the card as Space does, and the base class handles Space. animateClick
// shows the pressed state briefly and then emits clicked.
void PresetButton::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        animateClick();
    else
        QAbstractButton::keyPressEvent(event);
}

// ---- step ----

PresetsStepView::PresetsStepView(PresetsStepModel& model, QWidget* parent) : QWidget(parent), model_(model)
{
    setObjectName(QStringLiteral("presetsStep"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Stretch 2 here against 3 at the bottom sits the content a little above the middle.
    layout->addStretch(2);

    layout->addWidget(makeLabel(QStringLiteral("Transform your voice with AI"), Fonts::systemFont(26, QFont::Bold),
                                Colors::white(), this, "title"));
    layout->addSpacing(12);
    layout->addWidget(makeLabel(QStringLiteral("Choose a preset to automatically format your transcriptions"),
                                Fonts::systemFont(14), Colors::white70(), this, "subtitle", Qt::AlignHCenter, true));
    layout->addSpacing(22);

    // A fixed-width column for the cards and the detail, so both share the width that the text
    // wrapping below relies on.
    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("presetArea"));
    area->setFixedWidth(kAreaWidth);
    auto* areaLayout = new QVBoxLayout(area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    areaLayout->setSpacing(14);

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    // Stretches on both sides centre the row of cards.
    row->addStretch(1);
    for (const TranscriptionPreset preset : allTranscriptionPresets()) {
        auto* card = new PresetButton(preset, area);
        // A click only asks the model. The card's selected look follows once the model signals
        // back.
        connect(card, &QAbstractButton::clicked, this, [this, preset] { model_.select(preset); });
        // A leave clears the hover only while this card is still the hovered one, so a leave that
        // arrives after another card's enter does not wipe that card's hover.
        connect(card, &PresetButton::hoverChanged, this, [this, preset](bool hovered) {
            if (hovered)
                model_.setHovered(preset);
            else if (model_.hoveredPreset() == preset)
                model_.setHovered(std::nullopt);
        });
        cards_.push_back(card);
        row->addWidget(card);
    }
    row->addStretch(1);
    areaLayout->addLayout(row);

    // The detail panel. Its symbol, title, description and example are filled in by refresh.
    auto* detail = new Panel(12, whiteAt(0.05), whiteAt(0.1), 1, area);
    detail->setObjectName(QStringLiteral("presetDetail"));
    auto* detailLayout = new QVBoxLayout(detail);
    detailLayout->setContentsMargins(kDetailMargin, 16, kDetailMargin, 16);
    detailLayout->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    detailSymbol_ = new onboarding::SymbolView(QString(), 17, detail);
    detailSymbol_->setColor(whiteAt(0.9));
    header->addWidget(detailSymbol_);
    detailTitle_ = makeLabel(QString(), Fonts::systemFont(16, QFont::DemiBold), whiteAt(0.9), detail, "detailTitle",
                             Qt::AlignLeft | Qt::AlignVCenter);
    header->addWidget(detailTitle_);
    header->addStretch(1);
    cloudBadge_ = makeCloudBadge(detail);
    // The badge keeps its space while hidden, so the title row keeps its height when a preset
    // without the cloud is active.
    QSizePolicy badgePolicy = cloudBadge_->sizePolicy();
    badgePolicy.setRetainSizeWhenHidden(true);
    cloudBadge_->setSizePolicy(badgePolicy);
    header->addWidget(cloudBadge_);
    detailLayout->addLayout(header);
    detailDescription_ = makeLabel(QString(), Fonts::systemFont(13), whiteAt(0.6), detail, "detailDescription",
                                   Qt::AlignLeft | Qt::AlignTop, true);
    detailLayout->addWidget(detailDescription_);

    exampleBlock_ = new QWidget(detail);
    exampleBlock_->setObjectName(QStringLiteral("exampleBlock"));
    // The example block keeps its space while hidden, so a custom preset, which has no example,
    // leaves the detail panel the same height.
    QSizePolicy exampleRoom = exampleBlock_->sizePolicy();
    exampleRoom.setRetainSizeWhenHidden(true);
    exampleBlock_->setSizePolicy(exampleRoom);
    auto* exampleBlock = new QVBoxLayout(exampleBlock_);
    exampleBlock->setContentsMargins(0, 0, 0, 0);
    exampleBlock->setSpacing(6);
    exampleBlock->addWidget(makeLabel(QStringLiteral("Example:"), Fonts::systemFont(11, QFont::DemiBold), whiteAt(0.5),
                                      exampleBlock_, "exampleLabel", Qt::AlignLeft));
    auto* exampleBox = new Panel(8, whiteAt(0.03), whiteAt(0.08), 1, exampleBlock_);
    exampleBox->setObjectName(QStringLiteral("exampleBox"));
    auto* exampleLayout = new QVBoxLayout(exampleBox);
    exampleLayout->setContentsMargins(kExampleMargin, 10, kExampleMargin, 10);
    example_ = makeLabel(QString(), Fonts::monospacedSystemFont(12), whiteAt(0.7), exampleBox, "example",
                         Qt::AlignLeft | Qt::AlignTop, true);
    exampleLayout->addWidget(example_);
    exampleBlock->addWidget(exampleBox);
    detailLayout->addWidget(exampleBlock_);
    areaLayout->addWidget(detail);
    layout->addWidget(area, 0, Qt::AlignHCenter);
    layout->addSpacing(18);

    auto* tip = new QWidget(this);
    tip->setObjectName(QStringLiteral("tip"));
    auto* tipLayout = new QHBoxLayout(tip);
    tipLayout->setContentsMargins(0, 0, 0, 0);
    tipLayout->setSpacing(6);
    auto* bulb = new onboarding::SymbolView(QStringLiteral("lightbulb.fill"), 12, tip);
    // The system yellow at 60 % opacity, for the bulb.
    QColor yellow = SystemColors::yellow();
    yellow.setAlphaF(0.6f);
    bulb->setColor(yellow);
    tipLayout->addWidget(bulb);
    tipLayout->addWidget(makeLabel(QStringLiteral("You can create custom presets or change this anytime in Settings"),
                                   Fonts::systemFont(12), onboarding::footnoteColor(), tip, "tipText"));
    layout->addWidget(tip, 0, Qt::AlignHCenter);
    layout->addStretch(3);

    // Room for the longest text of any preset, so choosing a card moves nothing.
    QStringList descriptions;
    QStringList examples;
    for (const TranscriptionPreset preset : allTranscriptionPresets()) {
        const PresetIntroduction shown = introduction(preset);
        descriptions << shown.description;
        examples << shown.example;
    }
    // Wrap widths come from the area width less the margins: 480 − 2 × 18 = 444 for the
    // description, and 444 − 2 × 12 = 420 for the example inside its box.
    onboarding::wrapWithinTallest(*detailDescription_, descriptions, kAreaWidth - 2 * kDetailMargin);
    onboarding::wrapWithinTallest(*example_, examples, kAreaWidth - 2 * kDetailMargin - 2 * kExampleMargin);

    // Selection and hover changes both call the same full refresh.
    connect(&model_, &PresetsStepModel::selectedPresetChanged, this, &PresetsStepView::refresh);
    connect(&model_, &PresetsStepModel::hoveredPresetChanged, this, &PresetsStepView::refresh);
    // Fills the cards and the detail before the step is first shown.
    refresh();
}

// Rebuilds all visible state from the model. It has no memory of the previous state.
void PresetsStepView::refresh()
{
    for (PresetButton* card : cards_) {
        // An empty selectedPreset, while a custom preset is active, equals no card, so no card is
        // ringed.
        card->setSelected(card->preset() == model_.selectedPreset());
        card->setHovered(model_.hoveredPreset() == card->preset());
    }
    // activeIntroduction also covers a custom preset, whose empty example hides the example block
    // below.
    const PresetIntroduction shown = model_.activeIntroduction();
    detailSymbol_->setSymbol(shown.symbol);
    detailTitle_->setText(shown.title);
    detailDescription_->setText(shown.description);
    example_->setText(shown.example);
    exampleBlock_->setVisible(!shown.example.isEmpty());
    cloudBadge_->setVisible(shown.usesCloud);
}

}  // namespace ondral
