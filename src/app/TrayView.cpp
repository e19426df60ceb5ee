#include "app/TrayView.h"

#include "app/MenuController.h"
#include "core/Logging.h"
#include "core/Uuid.h"
#include "platform/SymbolIcons.h"
#include "platform/UserNotificationCenter.h"

#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>

namespace ondral {

namespace {

constexpr int kTrayIconSize = 64;
constexpr int kDotSize = 8;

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

}  // namespace

TrayView::TrayView(MenuController& controller, Services services, QString noTrayHint, QObject* parent)
    : QObject(parent), controller_(controller), services_(std::move(services)), noTrayHint_(std::move(noTrayHint)),
      menu_(std::make_unique<QMenu>())
{
    menu_->setObjectName(QStringLiteral("trayMenu"));
    menu_->setToolTipsVisible(true);
    connect(&controller_, &MenuController::changed, this, &TrayView::rebuild);
    // Also when it opens, in case a change slipped by.
    connect(menu_.get(), &QMenu::aboutToShow, this, &TrayView::rebuild);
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
    if (items == shown_)
        return;
    shown_ = std::move(items);
    menu_->clear();
    fill(*menu_, shown_);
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
            QMenu* submenu = menu.addMenu(item.title);
            submenu->setToolTipsVisible(true);
            fill(*submenu, item.items);
            continue;
        }
        case MenuItem::Kind::Caption:
        case MenuItem::Kind::Status: {
            QAction* line = menu.addAction(item.title);
            line->setEnabled(false);
            if (item.kind == MenuItem::Kind::Status)
                line->setIcon(dotIcon(item.dot));
            continue;
        }
        case MenuItem::Kind::Action:
            break;
        }
        QAction* action = menu.addAction(item.title);
        if (!item.symbol.isEmpty())
            action->setIcon(platform::SymbolIcons::icon(item.symbol, iconColor));
        if (!item.shortcut.isEmpty()) {
            // Shown only: a tray menu has no focus to take key presses.
            action->setShortcut(QKeySequence(item.shortcut, QKeySequence::PortableText));
            action->setShortcutContext(Qt::WidgetShortcut);
            action->setShortcutVisibleInContextMenu(true);
        }
        action->setToolTip(item.toolTip.isEmpty() ? item.title : item.toolTip);
        action->setCheckable(item.checkable);
        action->setChecked(item.checked);
        if (item.tint == MenuItem::Tint::Accent) {
            QFont font = action->font();
            font.setBold(true);
            action->setFont(font);
        }
        connect(action, &QAction::triggered, this,
                [this, what = item.action, argument = item.argument] { controller_.trigger(what, argument); });
    }
}

QIcon TrayView::trayIcon(const QString& symbol)
{
    QImage picture(kTrayIconSize, kTrayIconSize, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    const QSize inner(kTrayIconSize - 4, kTrayIconSize - 4);
    const QImage edge = platform::SymbolIcons::image(symbol, inner, QColor(0, 0, 0, 150));
    const QImage face = platform::SymbolIcons::image(symbol, inner, QColor(0xF2, 0xF2, 0xF2));
    QPainter painter(&picture);
    for (const QPoint offset : {QPoint(1, 2), QPoint(3, 2), QPoint(2, 1), QPoint(2, 3)})
        painter.drawImage(offset, edge);
    painter.drawImage(QPoint(2, 2), face);
    painter.end();
    return QIcon(QPixmap::fromImage(picture));
}

}  // namespace ondral
