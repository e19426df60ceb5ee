#include "app/TrayView.h"

#include "app/MenuController.h"
#include "core/Logging.h"
#include "core/Uuid.h"
#include "platform/SymbolIcons.h"
#include "platform/UserNotificationCenter.h"

#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QRegularExpression>
#include <QStyleOptionMenuItem>
#include <QSystemTrayIcon>
#include <QTextDocument>

#include <algorithm>
#include <utility>

namespace ondral {

namespace {

constexpr int kDotSize = 8;

// The tray icon is a dark round badge with the symbol in white on it and a
// light rim around it: the badge stands out on light panels, the symbol and
// the rim on dark ones. It is drawn at each size a tray commonly asks for,
// so its edges fall on whole pixels instead of a large picture being shrunk.
constexpr int kTrayIconSizes[] = {16, 22, 24, 32, 48, 64, 128};
constexpr qreal kTrayGlyphShare = 0.64;  // of the badge's side
const QColor kTrayBadge(0x26, 0x29, 0x2E);
const QColor kTrayRim(255, 255, 255, 130);
const QColor kTrayGlyph(0xFA, 0xFA, 0xFA);

QPixmap trayBadge(const QString& symbol, int side)
{
    QImage picture(side, side, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF whole(0, 0, side, side);
    const qreal rim = std::max(1.0, side / 22.0);
    painter.setBrush(kTrayRim);
    painter.drawEllipse(whole);
    painter.setCompositionMode(QPainter::CompositionMode_Source);  // the badge covers its part of the rim
    painter.setBrush(kTrayBadge);
    painter.drawEllipse(whole.adjusted(rim, rim, -rim, -rim));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const int glyph = qRound(side * kTrayGlyphShare);
    const int inset = (side - glyph) / 2;
    painter.drawImage(inset, inset, platform::SymbolIcons::image(symbol, QSize(glyph, glyph), kTrayGlyph));
    painter.end();
    return QPixmap::fromImage(picture);
}

QIcon dotIcon(const QColor& color)
{
    // A menu icon's square with the dot in its middle, drawn at twice the
    // resolution so it stays round on high-density screens.
    constexpr int kSquare = 16;
    QPixmap pixmap(kSquare * 2, kSquare * 2);
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const qreal inset = (kSquare - kDotSize) / 2.0;
    painter.drawEllipse(QRectF(inset, inset, kDotSize, kDotSize));
    painter.end();
    // The line cannot be chosen, yet its dot keeps its colour.
    QIcon icon;
    icon.addPixmap(pixmap, QIcon::Normal);
    icon.addPixmap(pixmap, QIcon::Disabled);
    return icon;
}

// Marks a checked row that shows an icon with a check mark at its end, in
// the row's text colour. The usual styles mark such a row only by a sunken
// frame behind its icon, which hardly shows, least of all in a dark menu.
class TrayMenuStyle final : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element != CE_MenuItem || !item || !marksAtTheEnd(*item)) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        QStyleOptionMenuItem unmarked = *item;
        unmarked.checked = false;
        QProxyStyle::drawControl(element, &unmarked, painter, widget);
        if (!item->checked)
            return;
        const bool selected = (item->state & State_Selected) && (item->state & State_Enabled);
        const QColor color = item->palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        const int side = markSide(option, widget);
        const QRect mark(item->rect.right() - kMarkMargin - side, item->rect.center().y() - side / 2, side, side);
        platform::SymbolIcons::paint(*painter, visualRect(item->direction, item->rect, mark),
                                     QStringLiteral("checkmark"), color);
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (type == CT_MenuItem && item && marksAtTheEnd(*item))
            result.rwidth() += markSide(option, widget) + kMarkMargin;
        return result;
    }

private:
    static constexpr int kMarkMargin = 8;

    static bool marksAtTheEnd(const QStyleOptionMenuItem& item)
    {
        return item.menuItemType == QStyleOptionMenuItem::Normal &&
               item.checkType != QStyleOptionMenuItem::NotCheckable && !item.icon.isNull();
    }
    int markSide(const QStyleOption* option, const QWidget* widget) const
    {
        return pixelMetric(PM_SmallIconSize, option, widget);
    }
};

}  // namespace

TrayView::TrayView(MenuController& controller, Services services, QString noTrayHint, QObject* parent)
    : QObject(parent), controller_(controller), services_(std::move(services)), noTrayHint_(std::move(noTrayHint)),
      menuStyle_(std::make_unique<TrayMenuStyle>()), menu_(std::make_unique<QMenu>())
{
    menu_->setObjectName(QStringLiteral("trayMenu"));
    menu_->setStyle(menuStyle_.get());
    menu_->setToolTipsVisible(true);
    connect(&controller_, &MenuController::changed, this, &TrayView::rebuild);
    connect(menu_.get(), &QMenu::aboutToShow, this, &TrayView::menuAboutToShow);
    connect(menu_.get(), &QMenu::aboutToHide, this, &TrayView::menuAboutToHide);
    rebuild();
}

TrayView::~TrayView()
{
    if (retryTask_)
        retryTask_->cancel();
}

bool TrayView::systemTrayAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayView::start()
{
    if (services_.isTrayAvailable()) {
        showIcon();
        return;
    }
    AppLogger::log(LogLevel::Info, LogCategory::Ui, QStringLiteral("No system tray yet; looking again for a while"));
    retryTask_ = services_.scheduler.every(kRetryInterval, [this] { retry(); });
}

void TrayView::retry()
{
    if (services_.isTrayAvailable()) {
        retryTask_->cancel();
        showIcon();
        return;
    }
    if (--retriesLeft_ > 0)
        return;
    retryTask_->cancel();
    AppLogger::log(LogLevel::Notice, LogCategory::Ui, QStringLiteral("No system tray appeared; running without an icon"));
    services_.userNotifications.add({newUuidString(), QStringLiteral("Ondral runs without a tray icon"), noTrayHint_});
}

void TrayView::showIcon()
{
    // A new icon each time, so Qt picks the kind of tray that is there now.
    icon_ = std::make_unique<QSystemTrayIcon>();
    icon_->setToolTip(kToolTip);
    icon_->setContextMenu(menu_.get());
    shownSymbol_ = controller_.iconSymbol();
    icon_->setIcon(trayIcon(shownSymbol_));
    connect(icon_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            menu_->popup(QCursor::pos());
    });
    icon_->show();
    AppLogger::log(LogLevel::Info, LogCategory::Ui, QStringLiteral("Tray icon shown"));
}

void TrayView::rebuild()
{
    const QString symbol = controller_.iconSymbol();
    if (icon_ && symbol != shownSymbol_) {
        shownSymbol_ = symbol;
        icon_->setIcon(trayIcon(symbol));
    }
    MenuItems items = controller_.items();
    if (items != shown_) {
        if (!refillSubmenus(items)) {
            if (menuOpen_) {
                changedWhileOpen_ = true;
                return;
            }
            // The old submenus go too; one may be sending the change that led here.
            for (QAction* action : menu_->actions()) {
                if (QMenu* submenu = action->menu())
                    submenu->deleteLater();
            }
            menu_->clear();
            fill(*menu_, items);
        }
        shown_ = std::move(items);
    }
    applyChecks(*menu_, shown_);
}

void TrayView::menuAboutToShow()
{
    // Also when it opens, in case a change slipped by, or came while it was
    // open (a tray that shows it over D-Bus may not say it has closed).
    menuOpen_ = false;
    changedWhileOpen_ = false;
    rebuild();
    menuOpen_ = true;
}

void TrayView::menuAboutToHide()
{
    menuOpen_ = false;
    // Once the chosen row's action has run: the row is still in use until then.
    if (std::exchange(changedWhileOpen_, false))
        QMetaObject::invokeMethod(this, &TrayView::rebuild, Qt::QueuedConnection);
}

void TrayView::applyChecks(QMenu& menu, const MenuItems& items)
{
    const QList<QAction*> actions = menu.actions();
    for (std::size_t i = 0; i < items.size() && i < static_cast<std::size_t>(actions.size()); ++i) {
        QAction* action = actions.at(static_cast<qsizetype>(i));
        if (QMenu* submenu = action->menu())
            applyChecks(*submenu, items[i].items);
        else if (items[i].checkable)
            action->setChecked(items[i].checked);
    }
}

QString TrayView::menuText(const QString& title)
{
    // A run of line breaks and the blanks around it; \v is any vertical space.
    static const QRegularExpression lineBreaks(QStringLiteral("\\s*\\v\\s*"));
    QString text = title.trimmed();
    text.replace(lineBreaks, QStringLiteral(" \u21B5 "));
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return text;
}

bool TrayView::refillSubmenus(const MenuItems& items)
{
    // Only when nothing but submenu rows changed: a submenu that changes as
    // it opens is refilled in place and opens with its new rows.
    const auto outline = [](MenuItems rows) {
        for (MenuItem& row : rows)
            row.items.clear();
        return rows;
    };
    if (outline(items) != outline(shown_))
        return false;
    const QList<QAction*> actions = menu_->actions();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].items == shown_[i].items)
            continue;
        QMenu* submenu = actions.at(static_cast<qsizetype>(i))->menu();
        submenu->clear();
        fill(*submenu, items[i].items);
    }
    return true;
}

void TrayView::fill(QMenu& menu, const MenuItems& items)
{
    const QColor iconColor = menu.palette().color(QPalette::Text);
    for (const MenuItem& item : items) {
        switch (item.kind) {
        case MenuItem::Kind::Separator:
            menu.addSeparator();
            continue;
        case MenuItem::Kind::Submenu: {
            QMenu* submenu = menu.addMenu(menuText(item.title));
            submenu->setStyle(menuStyle_.get());
            submenu->setToolTipsVisible(true);
            fill(*submenu, item.items);
            if (item.action != MenuAction::None) {
                connect(submenu, &QMenu::aboutToShow, this,
                        [this, what = item.action, argument = item.argument] { controller_.trigger(what, argument); });
            }
            continue;
        }
        case MenuItem::Kind::Caption:
        case MenuItem::Kind::Status: {
            QAction* line = menu.addAction(menuText(item.title));
            line->setEnabled(false);
            if (item.kind == MenuItem::Kind::Status)
                line->setIcon(dotIcon(item.dot));
            continue;
        }
        case MenuItem::Kind::Action:
            break;
        }
        // The keys go after a tab, where a menu shows a shortcut: written as
        // people read them (Qt would name Super "Meta"), and taking no key.
        QAction* action = menu.addAction(item.shortcut.isEmpty() ? menuText(item.title)
                                                                 : menuText(item.title) + QLatin1Char('\t') + item.shortcut);
        if (!item.symbol.isEmpty())
            action->setIcon(platform::SymbolIcons::icon(item.symbol, iconColor));
        // A tool tip that looks like markup is shown as such: titles name presets, devices, transcriptions.
        action->setToolTip(Qt::convertFromPlainText(item.toolTip.isEmpty() ? item.title : item.toolTip));
        action->setCheckable(item.checkable);
        action->setChecked(item.checked);
        if (item.tint == MenuItem::Tint::Accent) {
            QFont font = action->font();
            font.setBold(true);
            action->setFont(font);
        }
        connect(action, &QAction::triggered, this, [this, what = item.action, argument = item.argument] {
            controller_.trigger(what, argument);
            rebuild();  // when the choice changed nothing, the row's own flip of its mark is undone here
        });
    }
}

QIcon TrayView::trayIcon(const QString& symbol)
{
    QIcon icon;
    for (const int side : kTrayIconSizes)
        icon.addPixmap(trayBadge(symbol, side));
    return icon;
}

}  // namespace ondral
