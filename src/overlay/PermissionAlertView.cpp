/*
 * Builds the permission alert card. A Header paints the gradient symbol, the title and a wrapped
 * explanation, and one Row per permission paints its state and places its Grant button.
 * PermissionAlertView stacks these in a fixed-size column inset by the shadow room. It wires the
 * buttons to its model, mirrors the model's flags into the rows, and asks the model to check on
 * show and on reactivation. PermissionAlertWindow hosts the view in a floating panel above the
 * overlay and closes it on dismissRequested. PermissionAlertPresenter keeps one window at a time
 * and closes the old one before creating a new one.
 */
#include "overlay/PermissionAlertView.h"

#include "overlay/CustomButtonStyle.h"
#include "overlay/DesignSystem.h"
#include "overlay/InvisibleWindow.h"
#include "overlay/Painting.h"
#include "overlay/TranscriptionBackgroundView.h"
#include "platform/SymbolIcons.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cmath>

namespace ondral {

namespace {

constexpr int kPadding = 32;
constexpr int kSectionSpacing = 24;
constexpr int kSpacing = 12;
constexpr qreal kCardRadius = 20;
constexpr qreal kHeaderSymbol = 56;
// The fixed wrapping width of the explanation, narrower than the 416-pixel content width, so the
// text stays a centred column.
constexpr qreal kExplanationWidth = 320;
constexpr qreal kExplanationLineSpacing = 2;
constexpr qreal kRowRadius = 12;
constexpr int kRowPaddingH = 16;
constexpr int kRowPaddingV = 12;
constexpr qreal kRowSymbol = 16;
// The 16-pixel row symbol sits centred in a 24-pixel slot, (24 - 16) / 2 = 4 pixels in, so titles
// line up whatever the symbol's shape.
constexpr qreal kRowSymbolFrame = 24;
constexpr qreal kCheckSize = 18;
// Display scale handed to each row's Grant button.
constexpr qreal kGrantScale = 0.9;
// Room around the card for its shadow (black at 0.4, radius 24, 12 down).
constexpr QMargins kShadowRoom{36, 24, 36, 48};
// The card's bottom edge this far above the overlay panel's top.
constexpr int kGapAboveOverlay = 8;

QFont titleFont()
{
    return DesignSystem::Fonts::systemFont(20, QFont::DemiBold);
}

QFont explanationFont()
{
    return DesignSystem::Fonts::systemFont(14);
}

QFont rowTitleFont()
{
    return DesignSystem::Fonts::systemFont(14, QFont::Medium);
}

// The symbol in a gradient from orange at the top left to red at the bottom right.
void paintGradientSymbol(QPainter& painter, const QRectF& rect, const QString& name)
{
    // A painter without a device falls back to a ratio of 1.
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Renders at device pixels. For example, a 56-pixel rect at a ratio of 2 gives a 112 by 112
    // image, so the symbol stays sharp.
    QImage image = platform::SymbolIcons::image(name, (rect.size() * dpr).toSize(), Qt::white);
    {
        QPainter tint(&image);
        // SourceIn keeps the symbol's alpha and takes its colour from the fill, so the gradient
        // shows only where the white symbol was drawn.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        QLinearGradient gradient(QPointF(0, 0), QPointF(image.width(), image.height()));
        gradient.setColorAt(0, QColor::fromRgbF(1.0f, 0.6f, 0.2f));
        gradient.setColorAt(1, QColor::fromRgbF(1.0f, 0.3f, 0.3f));
        tint.fillRect(image.rect(), gradient);
    }
    // With the ratio set, drawImage draws the image at the rect's logical size rather than at its
    // pixel size.
    image.setDevicePixelRatio(dpr);
    painter.drawImage(rect.topLeft(), image);
}

}  // namespace

// The symbol, the title and the explanation, centred.
class PermissionAlertView::Header : public QWidget {
public:
    explicit Header(const PermissionAlertModel::Texts& texts, QWidget* parent) : QWidget(parent), texts_(texts)
    {
        setObjectName(QStringLiteral("permissionAlertHeader"));
        explanation_.setDefaultFont(explanationFont());
        explanation_.setDocumentMargin(0);
        explanation_.setPlainText(texts_.explanation);
        QTextOption option(Qt::AlignHCenter);
        option.setWrapMode(QTextOption::WordWrap);
        explanation_.setDefaultTextOption(option);
        QTextCursor cursor(&explanation_);
        cursor.select(QTextCursor::Document);
        QTextBlockFormat spacing;
        // Adds 2 pixels between the explanation's lines.
        spacing.setLineHeight(kExplanationLineSpacing, QTextBlockFormat::LineDistanceHeight);
        cursor.mergeBlockFormat(spacing);
        // With the width fixed, size().height() gives the wrapped height that sizeHint needs.
        explanation_.setTextWidth(kExplanationWidth);
        setAccessibleName(texts_.title);
        setAccessibleDescription(texts_.explanation);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        // Symbol, gap, title, gap, explanation. The width is the card's 480 less 32 of padding on
        // each side, which is 416.
        const qreal height = kHeaderSymbol + kSpacing + titleHeight() + kSpacing + explanation_.size().height();
        return QSizeF(kCardWidth - 2 * kPadding, std::ceil(height)).toSize();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const qreal centre = width() / 2.0;
        // The symbol is horizontally centred at the top of the header.
        paintGradientSymbol(painter, QRectF(centre - kHeaderSymbol / 2, 0, kHeaderSymbol, kHeaderSymbol), texts_.symbol);
        qreal y = kHeaderSymbol + kSpacing;
        painter.setFont(titleFont());
        painter.setPen(DesignSystem::Colors::white90());
        painter.drawText(QRectF(0, y, width(), titleHeight()), Qt::AlignCenter,
                         QFontMetricsF(titleFont()).elidedText(texts_.title, Qt::ElideRight, width()));
        y += titleHeight() + kSpacing;
        // Moves the painter so the 320-wide document starts centred under the title. The layout
        // draws in its own coordinates from the origin.
        painter.translate(centre - kExplanationWidth / 2, y);
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette.setColor(QPalette::Text, DesignSystem::Colors::white70());
        explanation_.documentLayout()->draw(&painter, context);
    }

private:
    // Rounded up so sizeHint and paintEvent use the same whole-pixel height.
    static qreal titleHeight() { return std::ceil(QFontMetricsF(titleFont()).height()); }

    PermissionAlertModel::Texts texts_;
    QTextDocument explanation_;
};

// One permission: its symbol and name, and "Grant" or a green check mark;
// "Missing" in place of "Grant" where nothing can grant it.
class PermissionAlertView::Row : public QWidget {
public:
    enum class Grant { Offered, Impossible };

    Row(const QString& symbol, const QString& title, Grant grant, QWidget* parent)
        : QWidget(parent), symbol_(symbol), title_(title)
    {
        setObjectName(QStringLiteral("permissionRow"));
        setAccessibleName(title);
        // Only a row whose permission can be granted gets a button. Otherwise grant_ stays null,
        // and resizeEvent and paintEvent rely on that.
        if (grant == Grant::Offered) {
            grant_ = new StyledButton(QStringLiteral("Grant"), {CustomButtonStyle::Style::Secondary}, this);
            grant_->setObjectName(QStringLiteral("grantButton"));
            grant_->setAccessibleName(QStringLiteral("Grant ") + title);
            grant_->setDisplayScale(kGrantScale);
        }
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // Null where nothing can grant the permission.
    StyledButton* grant() const { return grant_; }

    void setGranted(bool granted)
    {
        granted_ = granted;
        // Once granted, the button hides and the check mark is painted in its place at the right
        // edge.
        if (grant_)
            grant_->setVisible(!granted);
        setAccessibleDescription(granted ? QStringLiteral("Granted") : kMissing);
        update();
    }

    QSize sizeHint() const override
    {
        // The row is as tall as its tallest item (the 18-pixel check, the button's hint or the
        // title line) plus 12 pixels above and below.
        const int content = std::max({qCeil(kCheckSize), grant_ ? grant_->sizeHint().height() : 0,
                                      qCeil(QFontMetricsF(rowTitleFont()).height())});
        return {kCardWidth - 2 * kPadding, content + 2 * kRowPaddingV};
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        // A row with no button has nothing to position.
        if (!grant_)
            return;
        const QSize button = grant_->sizeHint();
        // The button sits 16 pixels in from the right and is vertically centred, where the check
        // mark appears once the permission is granted.
        grant_->setGeometry(width() - kRowPaddingH - button.width(), (height() - button.height()) / 2, button.width(),
                            button.height());
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const QRectF bounds = rect();
        painter.setPen(Qt::NoPen);
        painter.setBrush(DesignSystem::Colors::white10());
        painter.drawPath(overlay::roundedRect(bounds, kRowRadius));
        // A half-pixel border drawn inside the fill, so the row's outline does not grow.
        overlay::strokeInside(painter, bounds, kRowRadius, DesignSystem::Colors::white08(), 0.5);

        const qreal midY = bounds.center().y();
        // The symbol turns green together with the check mark when the permission is granted.
        const QColor symbolColor = granted_ ? DesignSystem::SystemColors::green() : DesignSystem::Colors::white70();
        const qreal symbolLeft = kRowPaddingH + (kRowSymbolFrame - kRowSymbol) / 2;
        platform::SymbolIcons::paint(painter, QRectF(symbolLeft, midY - kRowSymbol / 2, kRowSymbol, kRowSymbol), symbol_,
                                     symbolColor);
        const qreal titleLeft = kRowPaddingH + kRowSymbolFrame + kSpacing;
        const QRectF text(titleLeft, 0, width() - titleLeft - kRowPaddingH, height());
        painter.setFont(rowTitleFont());
        painter.setPen(DesignSystem::Colors::white());
        painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, title_);
        // "Missing" shows only for a row with no button that is not granted. A row with a button
        // says the same through the button itself.
        if (!granted_ && !grant_) {
            painter.setFont(explanationFont());
            painter.setPen(DesignSystem::Colors::white70());
            painter.drawText(text, Qt::AlignVCenter | Qt::AlignRight, kMissing);
        }
        if (granted_)
            platform::SymbolIcons::paint(painter,
                                         QRectF(width() - kRowPaddingH - kCheckSize, midY - kCheckSize / 2, kCheckSize, kCheckSize),
                                         QStringLiteral("checkmark.circle.fill"), DesignSystem::SystemColors::green());
    }

private:
    static inline const QString kMissing = QStringLiteral("Missing");

    QString symbol_;
    QString title_;
    bool granted_ = false;
    StyledButton* grant_ = nullptr;
};

PermissionAlertView::PermissionAlertView(PermissionType type, platform::MicrophoneAccess& microphone,
                                         const platform::Accessibility& accessibility,
                                         platform::SystemSettings& settings, QWidget* parent)
    : QWidget(parent), model_(type, microphone, accessibility, settings)
{
    setObjectName(QStringLiteral("permissionAlertView"));
    setAttribute(Qt::WA_TranslucentBackground);
    const PermissionAlertModel::Texts texts = PermissionAlertModel::texts(type);
    setAccessibleName(texts.title);

    auto* column = new QVBoxLayout(this);
    // The shadow room comes outside the 32-pixel padding, so children lay out inside the card
    // while the widget also covers the shadow.
    column->setContentsMargins(kShadowRoom + QMargins(kPadding, kPadding, kPadding, kPadding));
    column->setSpacing(kSectionSpacing);
    // The widget takes the layout's size and cannot be resized, so the card's size depends only on
    // its content.
    column->setSizeConstraint(QLayout::SetFixedSize);
    column->addWidget(new Header(texts, this));

    auto* rows = new QVBoxLayout;
    rows->setSpacing(kSpacing);
    if (model_.showsMicrophoneRow()) {
        microphoneRow_ =
            new Row(QStringLiteral("mic.fill"), PermissionAlertModel::kMicrophoneRowTitle, Row::Grant::Offered, this);
        // Safe to dereference, since an Offered row always creates its button.
        connect(microphoneRow_->grant(), &QAbstractButton::clicked, &model_, &PermissionAlertModel::requestMicrophone);
        rows->addWidget(microphoneRow_);
    }
    if (model_.showsAccessibilityRow()) {
        // Accessibility comes with the session, so its row has no Grant button.
        accessibilityRow_ = new Row(QStringLiteral("keyboard.fill"), PermissionAlertModel::kAccessibilityRowTitle,
                                    Row::Grant::Impossible, this);
        rows->addWidget(accessibilityRow_);
    }
    column->addLayout(rows);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(kSpacing);
    // The stretches on both sides centre the buttons.
    buttons->addStretch();
    later_ = new StyledButton(QStringLiteral("Later"), {CustomButtonStyle::Style::Secondary}, this);
    later_->setObjectName(QStringLiteral("laterButton"));
    buttons->addWidget(later_);
    connect(later_, &QAbstractButton::clicked, &model_, &PermissionAlertModel::later);
    // Only an Accessibility-only alert goes without Open Settings.
    if (model_.offersSettings()) {
        openSettings_ = new StyledButton(QStringLiteral("Open Settings"), {CustomButtonStyle::Style::Primary}, this);
        openSettings_->setObjectName(QStringLiteral("openSettingsButton"));
        buttons->addWidget(openSettings_);
        connect(openSettings_, &QAbstractButton::clicked, &model_, &PermissionAlertModel::openSettings);
    }
    buttons->addStretch();
    column->addLayout(buttons);

    auto showFlags = [this] {
        if (microphoneRow_)
            microphoneRow_->setGranted(model_.microphoneGranted());
        if (accessibilityRow_)
            accessibilityRow_->setGranted(model_.accessibilityGranted());
    };
    connect(&model_, &PermissionAlertModel::changed, this, showFlags);
    // Sets the rows' initial state from the model, where both flags start false, before any check
    // has run.
    showFlags();

    // Back in the application (its window was clicked): the user may have granted something meanwhile.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // A hidden alert does not check, so it cannot ask to be dismissed while off screen.
        if (state == Qt::ApplicationActive && isVisible())
            model_.check();
    });
    // Applies the fixed size now, so sizeHint and the panel size match before the view is shown.
    adjustSize();
}

PermissionAlertView::~PermissionAlertView() = default;

StyledButton* PermissionAlertView::microphoneGrantButton() const
{
    return microphoneRow_ ? microphoneRow_->grant() : nullptr;
}

QRect PermissionAlertView::cardRect() const
{
    // For example, a view 480 + 36 + 36 = 552 wide gives a card from x 36 to x 516.
    return rect().marginsRemoved(kShadowRoom);
}

void PermissionAlertView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    const QPainterPath shape = overlay::roundedRect(card, kCardRadius);
    // The shadow is painted only where FloatingPanel::canPaintTranslucent allows it for this
    // widget.
    if (FloatingPanel::canPaintTranslucent(this))
        overlay::paintShadow(painter, shape, DesignSystem::Shadows::large());
    // The card floats over the desktop on its own: the overlay's dark
    // background under its faint white fill keeps the text readable on any
    // wallpaper.
    overlay::paintTranscriptionBackground(painter, shape);
    painter.setPen(Qt::NoPen);
    painter.setBrush(DesignSystem::Colors::white05());
    painter.drawPath(shape);
    // A 1-pixel border inside the card's edge.
    overlay::strokeInside(painter, card, kCardRadius, DesignSystem::Colors::white15b(), 1);
}

void PermissionAlertView::resizeEvent(QResizeEvent* event)
{
    // Keeps the declared shape in step with the card's new rectangle.
    declareShape();
    QWidget::resizeEvent(event);
}

void PermissionAlertView::showEvent(QShowEvent* event)
{
    declareShape();
    QWidget::showEvent(event);
    // Runs after the base show. If everything is already granted, the resulting dismissRequested
    // closes the window through the queued connection.
    model_.check();
}

void PermissionAlertView::declareShape()
{
    // Declares only the rounded card as the content shape, leaving out the shadow room around it.
    FloatingPanel::declareContentShape(*this, overlay::roundedRect(cardRect(), kCardRadius));
}

PermissionAlertWindow::PermissionAlertWindow(PermissionAlertView* view, const PanelServices& services)
    : FloatingPanel({.size = view->sizeHint(),
                     .bottomOffset = InvisibleWindow::kBottomOffset + InvisibleWindow::kSize.height() + kGapAboveOverlay -
                                     kShadowRoom.bottom(),
                     .transparentForInput = false,
                     .castsShadow = false,
                     .takesFocusWhenClicked = true},
                    services),
      view_(view)
{
    setObjectName(QStringLiteral("permissionAlertPanel"));
    setWindowTitle(PermissionAlertModel::texts(view->model().type()).title);
    setContentView(view);
    // Dismissed by its own buttons or checks: closing from within a handler of
    // the view waits for the handler to end.
    connect(&view->model(), &PermissionAlertModel::dismissRequested, this, &QWidget::close, Qt::QueuedConnection);
}

PermissionAlertPresenter::PermissionAlertPresenter(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services))
{
}

PermissionAlertPresenter::~PermissionAlertPresenter()
{
    // A window still open when the presenter goes is closed.
    dismiss();
}

void PermissionAlertPresenter::present(PermissionType type)
{
    // Closes any shown alert first, so at most one is open.
    dismiss();
    auto* view = new PermissionAlertView(type, services_.microphone, services_.accessibility, services_.settings);
    window_ = new PermissionAlertWindow(view, services_.panels);
    window_->show();
}

void PermissionAlertPresenter::dismiss()
{
    // window_ is a QPointer, so it is null once its window has been destroyed, and nothing is
    // closed twice.
    if (window_)
        window_->close();
}

}  // namespace ondral
