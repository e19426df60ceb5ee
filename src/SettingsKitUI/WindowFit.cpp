#include "SettingsKitUI/WindowFit.h"

#include "platform/WindowPlacement.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace SettingsKitUI {

namespace {

using ondral::platform::ScreenProvider;

// The frame the window manager put around `window`, once it is mapped and
// the frame is known. Right after mapping, Qt may still report a frame
// taken from a half-made one; what no window manager draws counts as unknown.
std::optional<QMargins> knownFrame(const QWidget& window)
{
    if (!window.isVisible())
        return std::nullopt;
    const QRect frame = window.frameGeometry();
    const QRect inner = window.geometry();
    const QMargins known(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                         frame.bottom() - inner.bottom());
    const int largest = 2 * ondral::platform::kAssumedWindowFrame.top();
    for (const int side : {known.left(), known.top(), known.right(), known.bottom()}) {
        if (side < 0 || side > largest)
            return std::nullopt;
    }
    if (known.isNull())
        return std::nullopt;
    return known;
}

QMargins frameOf(const QWidget& window)
{
    if (window.windowFlags().testFlag(Qt::FramelessWindowHint))
        return {};
    return knownFrame(window).value_or(ondral::platform::kAssumedWindowFrame);
}

// Fits the window once more as soon as its frame is known after it is
// shown: a frame larger than the one assumed may stick out of the screen, and
// a window made smaller than designed may take the room a thinner one leaves.
class FrameCheck final : public QObject {
public:
    FrameCheck(QWidget& window, QSize designed, const ScreenProvider& screens)
        : QObject(&window), window_(window), designed_(designed), screens_(screens)
    {
        window.installEventFilter(this);
        if (QWindow* handle = window.windowHandle())
            handle->installEventFilter(this);
    }

    void setDesigned(QSize designed) { designed_ = designed; }
    bool isWaiting() const { return !finished_; }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &window_ && event->type() == QEvent::Show) {
            if (QWindow* handle = window_.windowHandle())
                handle->installEventFilter(this);  // once more where it was there before: filters are not doubled
        } else if (watched == &window_ && event->type() == QEvent::Hide) {
            finish();
        } else if ((event->type() == QEvent::Expose || event->type() == QEvent::Move) && window_.windowHandle() &&
                   window_.windowHandle()->isExposed() && knownFrame(window_)) {
            finish();
            // After the event is handled, not inside it.
            QTimer::singleShot(0, &window_, [window = QPointer<QWidget>(&window_), designed = designed_, &screens = screens_] {
                if (!window)
                    return;
                const QRect frame = window->frameGeometry();
                const bool smaller = window->width() < designed.width() || window->height() < designed.height();
                if (smaller || !ondral::platform::openingArea(screens, frame).contains(frame))
                    fitToScreen(*window, designed, window->pos(), screens);
            });
        }
        return false;
    }

private:
    void finish()
    {
        finished_ = true;
        window_.removeEventFilter(this);
        if (QWindow* handle = window_.windowHandle())
            handle->removeEventFilter(this);
        deleteLater();
    }

    QWidget& window_;
    QSize designed_;
    const ScreenProvider& screens_;
    bool finished_ = false;
};

}  // namespace

void fitToScreen(QWidget& window, QSize designed, std::optional<QPoint> kept, const ScreenProvider& screens)
{
    const bool framed = !window.windowFlags().testFlag(Qt::FramelessWindowHint);
    const bool mapped = window.windowHandle() && window.windowHandle()->isVisible();
    // A mapped window whose frame is not known yet is sized now and placed
    // once the frame is known: its place cannot be read before (it would be
    // its content's).
    const bool placeNow = !framed || !mapped || knownFrame(window);
    if (framed && (!mapped || !placeNow)) {
        bool waiting = false;
        for (QObject* child : window.children()) {
            if (auto* check = dynamic_cast<FrameCheck*>(child); check && check->isWaiting()) {
                check->setDesigned(designed);
                waiting = true;
            }
        }
        if (!waiting)
            new FrameCheck(window, designed, screens);
    }

    const QWidget* parent = window.parentWidget() ? window.parentWidget()->window() : nullptr;
    const bool overParent = !kept && parent && parent->isVisible();
    std::optional<QRect> near;
    if (kept)
        near = QRect(*kept, designed);
    else if (overParent)
        near = parent->frameGeometry();
    const QRect area = ondral::platform::openingArea(screens, near);
    if (area.isEmpty())
        return;

    ondral::platform::WindowRequest request{designed, kept, std::nullopt};
    if (overParent)
        request.centre = parent->frameGeometry().center();
    const auto placement = ondral::platform::placeWindow(request, area, frameOf(window));
    if (window.minimumSize() == window.maximumSize()) {
        window.setFixedSize(placement.size);
    } else {
        window.setMinimumSize(window.minimumSize().boundedTo(placement.size));
        window.resize(placement.size);
    }
    if (placeNow)
        window.move(placement.position);
}

}  // namespace SettingsKitUI
