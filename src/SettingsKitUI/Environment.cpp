/*
 * Lets a widget set a theme and control configurations for its subtree, and lets any widget look
 * up the nearest value set above it. The values live in a hidden EnvironmentScope child that is
 * found by its object name. A setter creates the scope on the first non-empty value, stores the
 * value, then sends a custom environment-change event to the widget and every descendant. A lookup
 * walks up the parent widgets and falls back to the metallic theme or a default-constructed
 * configuration. affectsEnvironment() also counts reparenting, palette changes and showing as
 * reasons to re-read these values.
 */
#include "SettingsKitUI/Environment.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

namespace SettingsKitUI {

namespace {

// The values one widget sets for its subtree, kept in a hidden child object.
class EnvironmentScope final : public QObject {
public:
    // Parented to its widget, so it is deleted with it; the object name is how scopeOf() finds it.
    explicit EnvironmentScope(QWidget* owner) : QObject(owner) { setObjectName(kName); }
    static constexpr const char* kName = "SettingsKitUI.environment";

    std::optional<SettingsTheme> theme;
    std::optional<SettingsPickerConfiguration> picker;
    std::optional<SettingsSliderConfiguration> slider;
    std::optional<SettingsStepperConfiguration> stepper;
};

// Only direct children are searched, so a scope belongs to one widget, and the first child with
// the name is taken.
EnvironmentScope* scopeOf(const QWidget& widget)
{
    for (QObject* child : widget.children()) {
        if (child->objectName() == QLatin1String(EnvironmentScope::kName))
            return static_cast<EnvironmentScope*>(child);
    }
    return nullptr;
}

void announceChange(QWidget& scope)
{
    // A widget may rebuild its children when told, so each is held weakly:
    // one deleted on the way is passed over (its replacement was built
    // with the new values).
    QList<QPointer<QWidget>> widgets{&scope};
    // The list is built before any event is sent, so widgets created by handlers during the loop
    // get no event.
    for (QWidget* below : scope.findChildren<QWidget*>())
        widgets << below;
    for (const QPointer<QWidget>& widget : widgets) {
        if (!widget)
            continue;
        // A fresh event is built for each widget, and sendEvent() delivers it synchronously.
        QEvent event(environmentChangeEvent());
        QCoreApplication::sendEvent(widget, &event);
    }
}

template <typename T>
void setValue(QWidget& widget, std::optional<T> EnvironmentScope::*field, std::optional<T> value)
{
    EnvironmentScope* scope = scopeOf(widget);
    if (!scope) {
        // Clearing a value on a widget that has no scope does nothing and sends no event.
        if (!value)
            return;
        scope = new EnvironmentScope(&widget);
    }
    // Storing nullopt clears this widget's value, so lookups continue on to its ancestors; the
    // scope object stays behind.
    scope->*field = std::move(value);
    announceChange(widget);
}

template <typename T>
T resolve(const QWidget& widget, std::optional<T> EnvironmentScope::*field, const T& fallback)
{
    // The nearest widget with this field set wins. A child's theme hides its parent's, but a child
    // scope without a theme passes the lookup upward.
    for (const QWidget* w = &widget; w; w = w->parentWidget()) {
        if (const EnvironmentScope* scope = scopeOf(*w); scope && scope->*field)
            return *(scope->*field);
    }
    return fallback;
}

}  // namespace

void setSettingsTheme(QWidget& scope, std::optional<SettingsTheme> theme)
{
    setValue(scope, &EnvironmentScope::theme, std::move(theme));
}

void setSettingsPickerConfiguration(QWidget& scope, std::optional<SettingsPickerConfiguration> configuration)
{
    setValue(scope, &EnvironmentScope::picker, configuration);
}

void setSettingsSliderConfiguration(QWidget& scope, std::optional<SettingsSliderConfiguration> configuration)
{
    setValue(scope, &EnvironmentScope::slider, configuration);
}

void setSettingsStepperConfiguration(QWidget& scope, std::optional<SettingsStepperConfiguration> configuration)
{
    setValue(scope, &EnvironmentScope::stepper, configuration);
}

SettingsTheme settingsTheme(const QWidget& widget)
{
    return resolve(widget, &EnvironmentScope::theme, SettingsTheme::metallic());
}

SettingsPickerConfiguration settingsPickerConfiguration(const QWidget& widget)
{
    return resolve(widget, &EnvironmentScope::picker, SettingsPickerConfiguration{});
}

SettingsSliderConfiguration settingsSliderConfiguration(const QWidget& widget)
{
    return resolve(widget, &EnvironmentScope::slider, SettingsSliderConfiguration{});
}

SettingsStepperConfiguration settingsStepperConfiguration(const QWidget& widget)
{
    return resolve(widget, &EnvironmentScope::stepper, SettingsStepperConfiguration{});
}

QEvent::Type environmentChangeEvent()
{
    // Registered once, on first use, through a function-local static.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

bool affectsEnvironment(const QEvent& event)
{
    switch (event.type()) {
    case QEvent::ParentChange:
    case QEvent::PaletteChange:
    case QEvent::Show:
        return true;
    default:
        // ParentChange and Show matter because the chain of ancestors, and with it every resolved
        // value, may be different afterwards.
        return event.type() == environmentChangeEvent();
    }
}

}  // namespace SettingsKitUI
