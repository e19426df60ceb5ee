#include "app/SettingsWindowStyle.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>

namespace ondral {

SettingsWindowStyle::SettingsWindowStyle(QObject* parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

bool SettingsWindowStyle::qualifies(const QString& title, const QString& className)
{
    const QString lower = title.toLower();
    return lower.contains(QStringLiteral("settings")) || lower.contains(QStringLiteral("preferences")) ||
           className.contains(QStringLiteral("Settings"));
}

bool SettingsWindowStyle::qualifies(const QWidget& window)
{
    return window.isWindow() && qualifies(window.windowTitle(), QString::fromLatin1(window.metaObject()->className()));
}

void SettingsWindowStyle::apply(QWidget& window)
{
    window.setMinimumSize(kMinimumSize);
    window.setMaximumSize(kMaximumSize);
    window.resize(kSize);
    const QScreen* screen = window.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame(QPoint(), kSize);
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
}

void SettingsWindowStyle::applyToAll()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qualifies(*window))
            apply(*window);
    }
}

bool SettingsWindowStyle::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow() && !event->spontaneous() && qualifies(*widget))
            apply(*widget);
    }
    return false;
}

}  // namespace ondral
