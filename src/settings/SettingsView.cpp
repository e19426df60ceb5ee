/*
 * Hosts the settings window. SettingsView paints a translucent backdrop and wraps the library's
 * section view, which asks the builder for each page. SettingsWindowController creates the window
 * on its first show and places it at the frame kept in user defaults when that frame is still
 * reachable on a screen. It saves the frame again on close and, if a window exists, on
 * destruction. An application-wide event filter closes the window on Escape or Ctrl+W, and opens
 * it on Ctrl+comma from another active window that is not a popup.
 */
#include "settings/SettingsView.h"

#include "settings/SettingsSectionBuilder.h"
#include "settings/SettingsSections.h"

#include "overlay/VisualEffectView.h"
#include "overlay/WindowLook.h"

#include "SettingsKitUI/Environment.h"
#include "SettingsKitUI/SettingsView.h"
#include "SettingsKitUI/WindowFit.h"
#include "SettingsKitUI/WindowFront.h"
#include "core/AppSettings.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <array>
#include <cmath>

namespace ondral {

namespace {

// The opacity of the visual-effect layer painted over the backdrop fill.
constexpr qreal kMaterialOpacity = 0.15;

// How much of a kept frame must lie on a screen for the user to reach it.
constexpr QSize kReachable{120, 40};

bool isCloseKey(const QEvent& event)
{
    if (event.type() != QEvent::KeyPress)
        return false;
    const auto combination = static_cast<const QKeyEvent&>(event).keyCombination();
    // The combination must match exactly, so Shift+Escape, for example, does not close the window.
    return combination == QKeyCombination(Qt::Key_Escape) || combination == QKeyCombination(Qt::ControlModifier, Qt::Key_W);
}

bool isSettingsShortcut(const QEvent& event)
{
    // ShortcutOverride is matched as well, so the filter can claim Ctrl+comma before a shortcut in
    // the focused widget takes it.
    if (event.type() != QEvent::ShortcutOverride && event.type() != QEvent::KeyPress)
        return false;
    const auto& key = static_cast<const QKeyEvent&>(event);
    return key.keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_Comma);
}

}  // namespace

SettingsView::SettingsView(const SettingsSectionBuilder& builder, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("OndralSettingsView"));
    // The window holds the range; on a screen smaller than its minimum the
    // view goes as small as its sidebar and scrolling page allow.
    setMaximumSize(kMaximumSize);
    useWindowLook(*this);
    SettingsKitUI::setSettingsSliderConfiguration(
        *this, SettingsKitUI::SettingsSliderConfiguration{.showTicks = false, .showValue = true,
                                                          .style = SettingsKitUI::SliderStyle::minimal});

    sections_ = new SettingsKitUI::SettingsView(
        std::make_shared<OndralSettingsConfiguration>(),
        [&builder](const SettingsKit::AnySettingsSection& section) { return builder.build(section.id()); }, this);
    // Listing Development as an unlisted section lets selectSection reach it even though the
    // sidebar has no row for it.
    sections_->setUnlistedSections({developmentSection()});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sections_);
}

void SettingsView::paintEvent(QPaintEvent*)
{
    // The window manager frames the window and casts its shadow; the
    // content fills it edge to edge.
    QPainter painter(this);
    // The backdrop is filled first, and the effect is drawn over the whole rect at
    // kMaterialOpacity.
    painter.fillRect(rect(), windowBackdrop());
    QPainterPath whole;
    whole.addRect(rect());
    overlay::paintVisualEffect(painter, whole, VisualEffectMaterial::HudWindow, VisualEffectBlendingMode::BehindWindow,
                               kMaterialOpacity);
}

std::optional<QRect> SettingsWindowController::keptFrame(const QVariant& stored, const QList<QRect>& screens)
{
    // A stored value that is not a map converts to an empty map. Each field is then invalid and
    // fails the type check below.
    const QVariantMap frame = stored.toMap();
    const QStringList fields{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("width"), QStringLiteral("height")};
    std::array<int, 4> numbers{};
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const QVariant value = frame.value(fields[int(i)]);
        const int type = value.typeId();
        // Only numbers are accepted. A numeric string such as "100" rejects the whole frame.
        if (type != QMetaType::Int && type != QMetaType::LongLong && type != QMetaType::Double)
            return std::nullopt;
        const double number = value.toDouble();
        // NaN, infinities and magnitudes above one million are rejected, which keeps the int
        // conversion in range. The conversion truncates: 10.9 becomes 10.
        if (!std::isfinite(number) || std::abs(number) > 1e6)
            return std::nullopt;
        numbers[i] = int(number);
    }
    // The stored width and height are raised to the minimum and lowered to the maximum, so an
    // out-of-range stored size still yields a usable window.
    const QSize size = QSize(numbers[2], numbers[3]).expandedTo(SettingsView::kMinimumSize).boundedTo(SettingsView::kMaximumSize);
    const QRect kept(QPoint(numbers[0], numbers[1]), size);
    // The title bar's strip must be reachable, or the window could not be moved back.
    const QRect titleBar(kept.topLeft(), QSize(size.width(), kReachable.height()));
    for (const QRect& screen : screens) {
        const QRect shown = screen.intersected(titleBar);
        // Example: on a 1920 by 1080 screen at the origin, a frame at x 1850 and y 100 shows only
        // 70 pixels of its title strip, fewer than 120, so that screen does not count. A frame at
        // y 1060 shows 20 pixels of height, fewer than 40.
        if (shown.width() >= kReachable.width() && shown.height() >= kReachable.height())
            return kept;
    }
    // Also reached when `screens` is empty.
    return std::nullopt;
}

SettingsWindowController::SettingsWindowController(const SettingsSectionBuilder& builder, QObject* parent)
    : QObject(parent), builder_(builder)
{
    // The whole application is filtered, so the key handling below sees key presses in any window.
    qApp->installEventFilter(this);
}

SettingsWindowController::~SettingsWindowController()
{
    if (window_)
        keepFrame();
    delete window_;
}

void SettingsWindowController::keepFrame() const
{
    // Saved as plain ints under the same four field names that keptFrame reads back.
    builder_.services().settings.userDefaults().setObject(
        kFrameKey, QVariantMap{{QStringLiteral("x"), window_->x()},
                               {QStringLiteral("y"), window_->y()},
                               {QStringLiteral("width"), window_->width()},
                               {QStringLiteral("height"), window_->height()}});
}

SettingsView* SettingsWindowController::view() const
{
    // The view is found as a child of the window each time rather than kept in a field.
    return window_ ? window_->findChild<SettingsView*>() : nullptr;
}

void SettingsWindowController::show(const QString& section)
{
    if (!window_) {
        auto* window = new QWidget(nullptr, Qt::Window);
        window->setObjectName(QStringLiteral("settingsWindow"));
        // The window is deleted when closed, so the next show builds a new one and restores its
        // frame.
        window->setAttribute(Qt::WA_DeleteOnClose);
        useWindowLook(*window);  // for the dialogs it opens
        auto* view = new SettingsView(builder_, window);
        window->setWindowTitle(OndralSettingsConfiguration().windowTitle());
        window->setMinimumSize(SettingsView::kMinimumSize);
        window->setMaximumSize(SettingsView::kMaximumSize);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        QList<QRect> screens;
        for (const QScreen* screen : QGuiApplication::screens())
            screens << screen->availableGeometry();
        const auto kept = keptFrame(builder_.services().settings.userDefaults().storedObject(kFrameKey), screens);
        // Without a kept frame, kSize is used and no position is given, which leaves the placement
        // to fitToScreen.
        SettingsKitUI::fitToScreen(*window, kept ? kept->size() : kSize,
                                   kept ? std::optional(kept->topLeft()) : std::nullopt);
        window_ = window;
    }
    // An empty section leaves the current selection as it is.
    if (!section.isEmpty())
        view()->sections()->selectSection(section);
    // Runs for a new window and for one already open.
    SettingsKitUI::bringToFront(*window_);
}

bool SettingsWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_ && window_) {
        // A key no control of the window took reaches the window itself.
        if (isCloseKey(*event)) {
            window_->close();
            return true;
        }
        // The frame is saved while the window still exists, before WA_DeleteOnClose deletes it.
        // The Close event is not consumed.
        if (event->type() == QEvent::Close)
            keepFrame();
    }
    // Ctrl+, in a window of the application; not in the settings window,
    // which is open already, nor in a menu, whose own row answers it.
    if (isSettingsShortcut(*event) && watched->isWidgetType()) {
        const QWidget* window = static_cast<QWidget*>(watched)->window();
        // This leaves out the settings window itself, popups such as menus, and windows that are
        // not active.
        if (window != window_ && window->windowType() != Qt::Popup && window->isActiveWindow()) {
            if (event->type() == QEvent::KeyPress)
                show();
            // Accepting the ShortcutOverride keeps Qt from treating Ctrl+comma as a shortcut, so
            // it arrives as a key press. Only that key press opens the window and is filtered out.
            event->accept();
            return event->type() == QEvent::KeyPress;
        }
    }
    // Any other event goes on to its target unchanged.
    return false;
}

}  // namespace ondral
