#include "app/SettingsWindowStyle.h"

#include "SettingsKitUI/WindowFit.h"

#include <QApplication>
#include <QEvent>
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
    // A size and place the window was given (the user's, or the last ones
    // kept) stay, within the range and the screen; a window never sized or
    // placed gets the first size, centred.
    const bool sized = window.testAttribute(Qt::WA_Resized);
    const bool placed = window.testAttribute(Qt::WA_Moved);
    window.setMinimumSize(kMinimumSize);
    window.setMaximumSize(kMaximumSize);
    SettingsKitUI::fitToScreen(window, sized ? window.size().expandedTo(kMinimumSize).boundedTo(kMaximumSize) : kSize,
                               placed ? std::optional(window.pos()) : std::nullopt);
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
