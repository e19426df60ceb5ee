/*
 * Tests the toast stack: ToastManager keeps the toasts and their dismiss tasks and signals
 * changes, ToastDrag turns a press, move and release into an outcome, ToastView draws one toast
 * with its buttons, and ToastContainer places the manager's toasts over a window. RecordedTask
 * takes the place of a scheduled dismiss so a test can see whether dismiss() cancelled it.
 */
#include "overlay/Toast.h"
#include "overlay/ToastContainer.h"
#include "overlay/ToastView.h"
#include "support/QtPrinters.h"

#include <QAbstractButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace ondral;

namespace {

// A task that only records whether it was cancelled.
class RecordedTask final : public platform::ScheduledTask {
public:
    void cancel() override { cancelled = true; }
    bool isCancelled() const override { return cancelled; }
    bool cancelled = false;
};

// Without an id the toast keeps the one it was built with. The tests rely on those ids being
// distinct, and they pass an id only to make two toasts share one.
Toast toastWith(const QString& message, std::optional<QUuid> id = std::nullopt)
{
    Toast toast;
    toast.message = message;
    if (id)
        toast.id = *id;
    return toast;
}

TEST(ToastManagerTest, DismissCancelsTheTaskAndRemovesEveryToastWithTheId)
{
    ToastManager manager;
    const Toast a = toastWith("a"), b = toastWith("b");
    // twin shares a's id, so a single dismiss must remove both toasts.
    const Toast twin = toastWith("a again", a.id);
    manager.setToasts({a, b, twin});
    auto task = std::make_shared<RecordedTask>();
    // Only a has a dismiss task; b is dismissed below without one.
    manager.setDismissTasks({{a.id, task}});

    manager.dismiss(a.id);
    EXPECT_TRUE(task->cancelled);
    EXPECT_TRUE(manager.dismissTasks().isEmpty());
    ASSERT_EQ(manager.toasts().size(), 1);
    EXPECT_EQ(manager.toasts().front().message, "b");

    // No task for the id: the toast goes all the same.
    manager.dismiss(b.id);
    EXPECT_TRUE(manager.toasts().isEmpty());
}

TEST(ToastManagerTest, ObserversHearOnlyOfChangedIds)
{
    ToastManager manager;
    const Toast a = toastWith("a"), b = toastWith("b");
    manager.setToasts({a, b});
    QSignalSpy toastsChanged(&manager, &ToastManager::toastsChanged);
    QSignalSpy tasksChanged(&manager, &ToastManager::dismissTasksChanged);

    // The same ids in the same order with new messages must not fire toastsChanged.
    manager.setToasts({toastWith("other text", a.id), toastWith("more", b.id)});
    EXPECT_EQ(toastsChanged.count(), 0);
    // An unknown id changes neither list, so neither signal may fire.
    manager.dismiss(QUuid::createUuid());  // in neither list
    EXPECT_EQ(toastsChanged.count(), 0);
    EXPECT_EQ(tasksChanged.count(), 0);
    // The same ids in a new order count as a change and fire exactly once.
    manager.setToasts({b, a});
    EXPECT_EQ(toastsChanged.count(), 1);
}

TEST(ToastTypeTest, SymbolAndColourByKind)
{
    EXPECT_EQ(symbolName(Toast::ToastType::Success), "checkmark.circle.fill");
    EXPECT_EQ(symbolName(Toast::ToastType::Error), "xmark.circle.fill");
    EXPECT_EQ(symbolName(Toast::ToastType::Warning), "exclamationmark.triangle.fill");
    EXPECT_EQ(symbolName(Toast::ToastType::Info), "info.circle.fill");
    EXPECT_NE(color(Toast::ToastType::Success), color(Toast::ToastType::Error));
}

TEST(ToastDragTest, OnlyAFarSidewaysDragDismisses)
{
    struct Case {
        QPointF end;
        ToastDrag::Outcome outcome;
    };
    // Offsets are measured from the press point. Dismissal needs the horizontal distance to be
    // more than 100 either way: 100 springs back, 100.5 dismisses. The vertical part never
    // decides.
    const Case cases[] = {
        {{100, 0}, ToastDrag::Outcome::SpringBack},  // exactly 100: back
        {{-100, 30}, ToastDrag::Outcome::SpringBack},
        {{100.5, 0}, ToastDrag::Outcome::Dismiss},
        {{-140, -60}, ToastDrag::Outcome::Dismiss},
        {{0, 400}, ToastDrag::Outcome::SpringBack},  // vertical never decides
        {{6, 6}, ToastDrag::Outcome::None},          // never recognised: a click
    };
    for (const Case& c : cases) {
        ToastDrag drag;
        drag.press({50, 50});
        const auto offset = drag.move(QPointF(50, 50) + c.end);
        // Once a drag is recognised, move returns the whole offset from the press. Before that it
        // returns nullopt, as for the {6, 6} row.
        if (c.outcome != ToastDrag::Outcome::None)
            EXPECT_EQ(offset, c.end);
        else
            EXPECT_EQ(offset, std::nullopt);
        EXPECT_EQ(drag.release(QPointF(50, 50) + c.end), c.outcome) << c.end.x() << "," << c.end.y();
    }
}

TEST(ToastViewTest, ButtonsDismissOrActWithoutDismissing)
{
    int dismissed = 0, acted = 0;
    Toast toast = toastWith("Saved");
    toast.action = Toast::ToastAction{QStringLiteral("Undo"), [&] { ++acted; }};
    ToastView view(toast, [&] { ++dismissed; });
    view.resize(view.sizeHint());
    // The buttons are looked up by object name, so ToastView must keep these names.
    auto* action = view.findChild<QAbstractButton*>(QStringLiteral("toastAction"));
    auto* close = view.findChild<QAbstractButton*>(QStringLiteral("toastClose"));
    ASSERT_TRUE(action && close);
    // The action runs its callback without dismissing; only the close button calls the dismiss
    // callback.
    action->click();
    EXPECT_EQ(acted, 1);
    EXPECT_EQ(dismissed, 0);
    close->click();
    EXPECT_EQ(dismissed, 1);

    // A sideways drag over 100 dismisses too.
    const QPoint start = view.cardRect().center() - QPoint(60, 0);
    QTest::mousePress(&view, Qt::LeftButton, {}, start);
    // Built by hand so that the move reports the left button as held.
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(120, 0)), view.mapToGlobal(QPointF(start + QPoint(120, 0))),
                     Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&view, &move);
    EXPECT_EQ(view.displacement(), QPointF(120, 0));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, start + QPoint(120, 0));
    // 120 is past the 100 limit, so the release dismisses and the count reaches 2.
    EXPECT_EQ(dismissed, 2);
}

TEST(ToastViewTest, ALongMessageShowsTwoLines)
{
    // Eighty words should be cut at two lines, so the long view must be exactly as tall as the
    // twelve-word view and taller than a one-word view.
    const QString longText = QStringLiteral("word ").repeated(80);
    ToastView longView(toastWith(longText), {});
    ToastView shortView(toastWith("Short"), {});
    ToastView twoLineView(toastWith(QStringLiteral("word ").repeated(12)), {});
    // All three heights are taken at one shared width so only their line counts differ.
    const int width = longView.sizeHint().width();
    EXPECT_EQ(longView.heightForWidth(width), twoLineView.heightForWidth(width));
    EXPECT_GT(twoLineView.heightForWidth(width), shortView.heightForWidth(width));
}

TEST(ToastContainerTest, StacksTheToastsAndLetsClicksThroughElsewhere)
{
    ToastManager manager;
    QWidget window;
    window.resize(800, 600);
    window.show();
    // apply puts a container over the window and returns it. The container covers the whole window
    // rect and follows its size.
    ToastContainer* container = ToastModifier::apply(window, manager);
    EXPECT_EQ(container->geometry(), window.rect());
    // With no toasts the container is hidden so it catches no clicks.
    EXPECT_FALSE(container->isVisibleTo(&window));  // nothing to show, nothing in the way

    const Toast first = toastWith("First"), second = toastWith("Second");
    manager.setToasts({first, second});
    ASSERT_EQ(container->toastViews().size(), 2);
    EXPECT_TRUE(container->isVisibleTo(&window));
    const auto card = [&](int index) {
        return container->toastViews()[index]->cardRect().translated(container->toastViews()[index]->pos());
    };
    // The entry animations end with the first card 20 points from the top; a
    // slow machine (a sanitizer build) may take longer than they last.
    EXPECT_TRUE(QTest::qWaitFor([&] { return card(0).top() == 20; }, 5000));
    const QRect top = card(0);
    const QRect next = card(1);
    EXPECT_EQ(top.top(), 20);
    // Cards are 400 wide here and share one centre line. QRect::bottom() is inclusive, so a gap of
    // 8 means next.top() = top.bottom() + 1 + 8.
    EXPECT_EQ(top.width(), 400);
    EXPECT_EQ(top.center().x(), next.center().x());
    EXPECT_EQ(next.top() - top.bottom() - 1, 8);
    // The mask covers only the cards, so a click at (10, 300) beside them reaches the window
    // below.
    EXPECT_TRUE(container->mask().contains(top.center()));
    EXPECT_FALSE(container->mask().contains(QPoint(10, 300)));

    window.resize(300, 600);  // a narrow window narrows the cards
    EXPECT_EQ(container->geometry(), window.rect());
    // A 300-wide window leaves 300 - 40 = 260 for each card.
    EXPECT_EQ(container->toastViews()[0]->cardRect().width(), 300 - 40);

    // Dismissing through the manager removes the matching view and keeps the other.
    manager.dismiss(first.id);
    ASSERT_EQ(container->toastViews().size(), 1);
    EXPECT_EQ(container->toastViews()[0]->toast().id, second.id);
}

}  // namespace
