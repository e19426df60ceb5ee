#include "settings/SettingsView.h"

#include "settings/SettingsSectionBuilder.h"
#include "settings/SettingsSections.h"

#include "overlay/DesignSystem.h"
#include "overlay/VisualEffectView.h"

#include "SettingsKitUI/Environment.h"
#include "SettingsKitUI/SettingsTheme.h"
#include "SettingsKitUI/SettingsView.h"

#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace ondral {

namespace {

constexpr qreal kMaterialOpacity = 0.15;

// Light text on the dark backdrop for what draws with the palette (the
// sidebar, the header, the page area's scroll bar).
QPalette darkPalette(const QPalette& base)
{
    QPalette palette = base;
    const QColor backdrop = SettingsView::backdropColor();
    const QColor accent = DesignSystem::settingsTheme().accentColor.resolve(base);
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, backdrop);
        palette.setColor(group, QPalette::WindowText, Qt::white);
        palette.setColor(group, QPalette::Base, backdrop.lighter(140));
        palette.setColor(group, QPalette::AlternateBase, backdrop.lighter(160));
        palette.setColor(group, QPalette::Text, Qt::white);
        palette.setColor(group, QPalette::Button, backdrop.lighter(180));
        palette.setColor(group, QPalette::ButtonText, Qt::white);
        palette.setColor(group, QPalette::Highlight, accent);
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
        palette.setColor(group, QPalette::PlaceholderText, QColor(255, 255, 255, 110));
    }
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(255, 255, 255, 110));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(255, 255, 255, 110));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(255, 255, 255, 110));
    return palette;
}

bool isSettingsShortcut(const QEvent& event)
{
    if (event.type() != QEvent::ShortcutOverride && event.type() != QEvent::KeyPress)
        return false;
    const auto& key = static_cast<const QKeyEvent&>(event);
    return key.keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_Comma);
}

}  // namespace

QColor SettingsView::backdropColor()
{
    return QColor::fromRgbF(0.06f, 0.07f, 0.09f);
}

SettingsView::SettingsView(const SettingsSectionBuilder& builder, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("OndralSettingsView"));
    setMinimumSize(kMinimumSize);
    setMaximumSize(kMaximumSize);
    setPalette(darkPalette(palette()));
    SettingsKitUI::setSettingsTheme(*this, DesignSystem::settingsTheme());
    SettingsKitUI::setSettingsSliderConfiguration(
        *this, SettingsKitUI::SettingsSliderConfiguration{.showTicks = false, .showValue = true,
                                                          .style = SettingsKitUI::SliderStyle::minimal});

    sections_ = new SettingsKitUI::SettingsView(
        std::make_shared<OndralSettingsConfiguration>(),
        [&builder](const SettingsKit::AnySettingsSection& section) { return builder.build(section.id()); }, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sections_);
}

void SettingsView::paintEvent(QPaintEvent*)
{
    // The window manager frames the window and casts its shadow; the
    // content fills it edge to edge.
    QPainter painter(this);
    painter.fillRect(rect(), backdropColor());
    QPainterPath whole;
    whole.addRect(rect());
    overlay::paintVisualEffect(painter, whole, VisualEffectMaterial::HudWindow, VisualEffectBlendingMode::BehindWindow,
                               kMaterialOpacity);
}

SettingsWindowController::SettingsWindowController(const SettingsSectionBuilder& builder, QObject* parent)
    : QObject(parent), builder_(builder)
{
    qApp->installEventFilter(this);
}

SettingsWindowController::~SettingsWindowController()
{
    delete window_;
}

SettingsView* SettingsWindowController::view() const
{
    return window_ ? window_->findChild<SettingsView*>() : nullptr;
}

void SettingsWindowController::show(const QString& section)
{
    if (!window_) {
        auto* window = new QWidget(nullptr, Qt::Window);
        window->setObjectName(QStringLiteral("settingsWindow"));
        window->setAttribute(Qt::WA_DeleteOnClose);
        auto* view = new SettingsView(builder_, window);
        window->setWindowTitle(OndralSettingsConfiguration().windowTitle());
        window->setMinimumSize(SettingsView::kMinimumSize);
        window->setMaximumSize(SettingsView::kMaximumSize);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        window->resize(kSize);
        window_ = window;
    }
    if (!section.isEmpty())
        view()->sections()->selectSection(section);
    window_->show();
    window_->raise();
    window_->activateWindow();
}

bool SettingsWindowController::eventFilter(QObject* watched, QEvent* event)
{
    // Ctrl+, in a window of the application; not in the settings window,
    // which is open already, nor in a menu, whose own row answers it.
    if (isSettingsShortcut(*event) && watched->isWidgetType()) {
        const QWidget* window = static_cast<QWidget*>(watched)->window();
        if (window != window_ && window->windowType() != Qt::Popup && window->isActiveWindow()) {
            if (event->type() == QEvent::KeyPress)
                show();
            event->accept();
            return event->type() == QEvent::KeyPress;
        }
    }
    return false;
}

}  // namespace ondral
