/*
 * Lays out settings groups and rows and restyles their texts from the theme whenever the
 * environment changes. A group stacks its title label above a GroupCard that pads and paints the
 * content. Vertical rows on a card stop painting themselves: the card paints their full-width
 * bands, and the rows ask it to repaint when they move, resize, show or hide. Horizontal and
 * vertical rows share the title and description labels and the accessibility naming of
 * SettingsRowBase.
 */
#include "SettingsKitUI/SettingsRows.h"

#include "SettingsKitUI/Environment.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace SettingsKitUI {

void styleLabel(QLabel& label, const QFont& font, const QColor& color)
{
    label.setFont(font);
    // Editing a copy of the label's palette and setting it back keeps every other role the label
    // already had.
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, color);
    label.setPalette(palette);
}

namespace {

QLabel* wrappingLabel(const QString& text, QWidget* parent, const char* objectName)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(objectName));
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);  // shown verbatim
    return label;
}

// Gives the control the row's texts for assistive tools, unless it has its own.
void nameForAccessibility(QWidget* content, const QString& title, const std::optional<QString>& description)
{
    if (!content)
        return;
    if (content->accessibleName().isEmpty())
        content->setAccessibleName(title);
    // With no description the control's accessible description is left untouched.
    if (description && content->accessibleDescription().isEmpty())
        content->setAccessibleDescription(*description);
}

}  // namespace

// The group's card: the padded content on a rounded, bordered fill.
class GroupCard final : public QWidget {
public:
    // The card `widget` lies on, if any: the nearest one above it.
    static GroupCard* cardOf(const QWidget& widget)
    {
        // The walk stops at the first window, so a card in another top-level window is never
        // found; a nested card nearer the widget wins over an outer one.
        for (QWidget* up = widget.parentWidget(); up && !up->isWindow(); up = up->parentWidget()) {
            if (auto* card = dynamic_cast<GroupCard*>(up))
                return card;
        }
        return nullptr;
    }

    explicit GroupCard(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("card"));
        layout_ = new QVBoxLayout(this);
    }

    void apply(const SettingsTheme& theme)
    {
        // Layout margins are whole pixels, so the padding is rounded: 12.5 gives 13, since qRound
        // rounds halves away from zero.
        const int padding = qRound(theme.padding);
        layout_->setContentsMargins(padding, padding, padding, padding);
        update();
    }

    QVBoxLayout* layout() const { return layout_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const SettingsTheme theme = settingsTheme(*this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Card corners use twice the theme's corner radius, e.g. 8 for a corner radius of 4.
        const qreal radius = 2 * theme.cornerRadius;
        const QColor fill = theme.primaryBackground.resolve(palette());
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()), radius, radius);
        p.drawPath(card);
        // The bands of the vertical rows on the card reach from edge to edge,
        // while their texts and controls line up with the other rows'.
        p.setClipPath(card);
        // Only rows whose nearest card is this one get a band, so a nested card's rows are left to
        // that card; rows hidden relative to this card are skipped.
        for (const VerticalSettingsRow* row : findChildren<VerticalSettingsRow*>()) {
            if (row->isVisibleTo(this) && cardOf(*row) == this)
                p.fillRect(QRectF(0, row->mapTo(this, QPoint()).y(), width(), row->height()), fill);
        }
        // Clipping is switched off before the border so the stroke is not limited to the filled
        // path.
        p.setClipping(false);
        strokeInside(p, QRectF(rect()), radius, QPen(theme.borderColor.resolve(palette()), theme.borderWidth));
    }

private:
    QVBoxLayout* layout_;
};

SettingsGroup::SettingsGroup(const QString& title, QWidget* content, QWidget* parent) : SettingsControl(parent)
{
    setObjectName(QStringLiteral("SettingsGroup"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    title_ = new QLabel(title, this);
    title_->setObjectName(QStringLiteral("title"));
    title_->setTextFormat(Qt::PlainText);
    card_ = new GroupCard(this);
    layout->addWidget(title_);
    layout->addWidget(card_);
    if (content)
        setContent(content);
    // Applies spacing, title style and card padding before the group is first shown; later
    // environment changes run it again.
    environmentChanged();
}

QString SettingsGroup::title() const
{
    return title_->text();
}

void SettingsGroup::setContent(QWidget* content)
{
    // Passing the current widget again must return here, or it would be deleted and then added
    // back.
    if (content == content_)
        return;
    // The previous content is deleted, not merely removed, so callers must not keep using it;
    // passing null leaves the card empty.
    delete content_;
    content_ = content;
    if (content_)
        card_->layout()->addWidget(content_);
}

QRect SettingsGroup::cardGeometry() const
{
    return card_->geometry();
}

void SettingsGroup::environmentChanged()
{
    const SettingsTheme t = theme();
    // The cast relies on the QVBoxLayout installed by the constructor.
    static_cast<QBoxLayout*>(layout())->setSpacing(qRound(t.spacing));
    styleLabel(*title_, t.titleFont, color(t.secondaryText));
    card_->apply(t);
    SettingsControl::environmentChanged();
}

SettingsRowBase::SettingsRowBase(QWidget* content, QWidget* parent) : SettingsControl(parent), content_(content) {}

QBoxLayout* SettingsRowBase::makeTexts(const QString& title, const std::optional<QString>& description)
{
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    title_ = wrappingLabel(title, this, "title");
    texts->addWidget(title_);
    if (description) {
        description_ = wrappingLabel(*description, this, "description");
        texts->addWidget(description_);
    }
    // Runs even without content; the helper returns early on null.
    nameForAccessibility(content_, title, description);
    return texts;
}

void SettingsRowBase::styleTexts(const SettingsTheme& theme)
{
    // Either label may be null: a row without a description, or a vertical row with an empty
    // title.
    if (title_)
        styleLabel(*title_, theme.titleFont, color(theme.primaryText));
    if (description_)
        styleLabel(*description_, theme.bodyFont, color(theme.secondaryText));
}

SettingsRow::SettingsRow(const QString& title, const std::optional<QString>& description, QWidget* content,
                         QWidget* parent)
    : SettingsRowBase(content, parent)
{
    setObjectName(QStringLiteral("SettingsRow"));
    layout_ = new QHBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    QBoxLayout* texts = makeTexts(title, description);
    texts->setAlignment(Qt::AlignVCenter);
    // The texts take the width the control leaves, so a long description wraps.
    layout_->addLayout(texts, 1);
    if (content)
        layout_->addWidget(content, 0, Qt::AlignVCenter);
    environmentChanged();
}

void SettingsRow::environmentChanged()
{
    const SettingsTheme t = theme();
    layout_->setSpacing(qRound(t.spacing));
    styleTexts(t);
    SettingsControl::environmentChanged();
}

VerticalSettingsRow::VerticalSettingsRow(const QString& title, const std::optional<QString>& description,
                                         QWidget* content, QWidget* parent)
    : SettingsRowBase(content, parent)
{
    setObjectName(QStringLiteral("VerticalSettingsRow"));
    layout_ = new QVBoxLayout(this);
    // An empty title leaves out both texts, so a description given alone is never shown and both
    // labels stay null.
    if (!title.isEmpty())
        layout_->addLayout(makeTexts(title, description));
    if (content)
        layout_->addWidget(content);
    environmentChanged();
}

void VerticalSettingsRow::environmentChanged()
{
    const SettingsTheme t = theme();
    const int padding = qRound(t.padding);
    // On a card, the card's padding insets it as it does the other rows, and
    // the card paints the band (edge to edge).
    const int inset = GroupCard::cardOf(*this) ? 0 : padding;
    layout_->setContentsMargins(inset, padding, inset, padding);
    layout_->setSpacing(qRound(t.spacing));
    styleTexts(t);
    SettingsControl::environmentChanged();
}

bool VerticalSettingsRow::event(QEvent* event)
{
    // The base handles the event first; the card repaint below never changes the returned value.
    const bool handled = SettingsRowBase::event(event);
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        if (GroupCard* card = GroupCard::cardOf(*this))
            card->update();  // its band moves with it
        break;
    default:
        break;
    }
    return handled;
}

void VerticalSettingsRow::paintEvent(QPaintEvent*)
{
    // On a card the row leaves its area to the band the card paints.
    if (GroupCard::cardOf(*this))
        return;
    QPainter p(this);
    p.fillRect(rect(), color(theme().primaryBackground));
}

}  // namespace SettingsKitUI
