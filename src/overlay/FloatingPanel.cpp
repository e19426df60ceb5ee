#include "overlay/FloatingPanel.h"

#include "platform/FloatingPanels.h"
#include "platform/Scheduler.h"
#include "platform/ScreenProvider.h"

#include <QPainterPath>
#include <QRegion>
#include <QWindow>

namespace ondral {

PanelServices PanelServices::system()
{
    return {platform::ScreenProvider::system(), platform::FloatingPanels::system(), platform::Scheduler::main()};
}

std::optional<QPoint> panelOriginOnPointerScreen(const QList<QRect>& screens, std::optional<QPoint> pointer,
                                                 QSize panelSize, int bottomOffset)
{
    if (!pointer)
        return std::nullopt;
    for (const QRect& frame : screens) {
        if (!frame.contains(*pointer))
            continue;
        // The centre by the frame's exact extent: x + width / 2, not QRect::center(),
        // which rounds toward the top-left for even sizes.
        const int x = frame.x() + (frame.width() - panelSize.width()) / 2;
        const int y = frame.y() + frame.height() - bottomOffset - panelSize.height();
        return QPoint(x, y);
    }
    return std::nullopt;
}

FloatingPanel::FloatingPanel(const Options& options, const PanelServices& services)
    : QWidget(nullptr), services_(services), bottomOffset_(options.bottomOffset),
      translucent_(services.desktop.hasCompositor())
{
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    if (!options.takesFocusWhenClicked)
        flags |= Qt::WindowDoesNotAcceptFocus;
    if (!options.castsShadow)
        flags |= Qt::NoDropShadowWindowHint;
    // A window manager wraps the windows it manages in frames of its own,
    // which would take the clicks a click-through panel lets pass; such a
    // panel stays unmanaged (it then shows on every desktop by itself).
    if (options.transparentForInput)
        flags |= Qt::WindowTransparentForInput | Qt::BypassWindowManagerHint;
    setWindowFlags(flags);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    if (!options.takesFocusWhenClicked)
        setFocusPolicy(Qt::NoFocus);
    if (translucent_)
        setAttribute(Qt::WA_TranslucentBackground);
    else
        setAutoFillBackground(false);
    resize(options.size);
    move(0, 0);
    positionOnActiveScreen();
}

FloatingPanel::~FloatingPanel() = default;

void FloatingPanel::setContentView(QWidget* view)
{
    if (content_ == view)
        return;
    delete content_.data();
    content_ = view;
    if (view) {
        view->setParent(this);
        view->setGeometry(rect());
        view->show();
    }
}

void FloatingPanel::positionOnActiveScreen()
{
    if (const auto origin = panelOriginOnPointerScreen(services_.screens.screenFrames(),
                                                       services_.screens.pointerPosition(), size(), bottomOffset_))
        move(*origin);
}

void FloatingPanel::setContentShape(const QPainterPath& shape)
{
    if (translucent_)
        return;
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

void FloatingPanel::declareContentShape(const QWidget& view, const QPainterPath& shape)
{
    if (FloatingPanel* panel = of(&view))
        panel->setContentShape(shape.translated(view.mapTo(panel, QPoint(0, 0))));
}

FloatingPanel* FloatingPanel::of(const QWidget* widget)
{
    return widget ? qobject_cast<FloatingPanel*>(widget->window()) : nullptr;
}

bool FloatingPanel::canPaintTranslucent(const QWidget* widget)
{
    const FloatingPanel* panel = of(widget);
    return !panel || panel->isTranslucent();
}

void FloatingPanel::showEvent(QShowEvent* event)
{
    // Before Qt maps the window: the states the window manager reads at map time.
    winId();
    if (QWindow* window = windowHandle())
        services_.desktop.prepareToShow(*window);
    QWidget::showEvent(event);
}

void FloatingPanel::resizeEvent(QResizeEvent* event)
{
    if (content_)
        content_->setGeometry(rect());
    QWidget::resizeEvent(event);
}

}  // namespace ondral
