/*
 * Lays the manager's toasts over a host widget. sync matches the manager's list to the live cards
 * by id, creating new cards and sending dropped ones out. relayout stacks the current cards and
 * masks the layer to the cards' union, so clicks elsewhere pass through. Any card's move or
 * deletion reruns relayout.
 */
#include "overlay/ToastContainer.h"

#include "overlay/ToastView.h"

#include <QEvent>
#include <QRegion>

#include <algorithm>

namespace ondral {

namespace {

constexpr int kSpacing = 8;
constexpr int kPadding = 20;

// Keeps the container at its content's size and above the content's children.
class FollowContent final : public QObject {
public:
    // Parented to the container, so the filter goes away with it.
    FollowContent(QWidget& content, ToastContainer& container) : QObject(&container), container_(container)
    {
        content.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Returning false lets the content still handle the event. A newly added child would cover
        // the layer, so the layer is raised again.
        if (event->type() == QEvent::Resize)
            container_.setGeometry(static_cast<QWidget*>(watched)->rect());
        else if (event->type() == QEvent::ChildAdded)
            container_.raise();
        return false;
    }

private:
    ToastContainer& container_;
};

}  // namespace

ToastContainer::ToastContainer(ToastManager& manager, QWidget* parent) : QWidget(parent), manager_(manager)
{
    setObjectName(QStringLiteral("toastContainer"));
    connect(&manager_, &ToastManager::toastsChanged, this, &ToastContainer::sync);
    sync();
}

QList<ToastView*> ToastContainer::toastViews() const
{
    QList<ToastView*> views;
    for (const QPointer<ToastView>& view : views_)
        if (view)
            views.append(view);
    return views;
}

void ToastContainer::sync()
{
    QList<QPointer<ToastView>> unused = views_;
    QList<QPointer<ToastView>> kept;
    for (const Toast& toast : manager_.toasts()) {
        // Each view is matched at most once, so a toast that stays reuses its card without
        // animating again.
        const auto match = std::find_if(unused.begin(), unused.end(),
                                        [&](const QPointer<ToastView>& view) { return view && view->toast().id == toast.id; });
        if (match != unused.end()) {
            kept.append(*match);
            unused.erase(match);
            continue;
        }
        const QUuid id = toast.id;
        // Captures the id by value, so the card dismisses its own toast even after the list
        // changes.
        auto* view = new ToastView(toast, [this, id] { manager_.dismiss(id); }, this);
        connect(view, &ToastView::displacementChanged, this, &ToastContainer::relayout);
        // Queued so relayout runs once the QPointer in leaving_ reads null.
        connect(view, &QObject::destroyed, this, &ToastContainer::relayout, Qt::QueuedConnection);
        kept.append(view);
        view->show();
        view->animateEntry();
    }
    for (const QPointer<ToastView>& view : unused) {
        if (!view)
            continue;
        leaving_.append(view);
        view->animateExitAndDelete();
    }
    views_ = kept;
    relayout();
}

void ToastContainer::relayout()
{
    leaving_.removeIf([](const QPointer<ToastView>& view) { return view.isNull(); });
    const int margin = ToastView::kShadowMargin;
    // In a 300-wide container, the card is min(400, 260) = 260 and the view 284 with its shadow;
    // the width used is never below 40.
    const int cardWidth = std::min(ToastView::kMaximumWidth, width() - 2 * kPadding);
    const int viewWidth = std::max(cardWidth, 40) + 2 * margin;
    int cardTop = kPadding;
    QRegion region;
    for (const QPointer<ToastView>& view : views_) {
        if (!view)
            continue;
        const int height = view->heightForWidth(viewWidth);
        const QPointF shift = view->displacement();
        // The view starts one shadow margin above cardTop, so the card itself lands on cardTop.
        view->setGeometry(QRect(QPoint((width() - viewWidth) / 2, cardTop - margin), QSize(viewWidth, height))
                              .translated(shift.toPoint()));
        region += view->cardRect().translated(view->pos());
        // A view 68 high holds a 44-high card, so the next card starts 52 lower.
        cardTop += height - 2 * margin + kSpacing;
    }
    for (const QPointer<ToastView>& view : leaving_) {
        const QPointF shift = view->displacement();
        // Leaving cards keep their height and only re-centre and follow their sideways slide.
        view->move(QPoint((width() - view->width()) / 2, view->y()) + QPoint(qRound(shift.x()), 0));
        region += view->cardRect().translated(view->pos());
    }
    // Without cards the layer is hidden and takes no clicks.
    setVisible(!region.isEmpty());
    if (!region.isEmpty())
        setMask(region);
}

void ToastContainer::resizeEvent(QResizeEvent* event)
{
    relayout();
    QWidget::resizeEvent(event);
}

ToastContainer* ToastModifier::apply(QWidget& content, ToastManager& manager)
{
    auto* container = new ToastContainer(manager, &content);
    container->setGeometry(content.rect());
    new FollowContent(content, *container);
    container->raise();
    return container;
}

}  // namespace ondral
