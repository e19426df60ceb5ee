#pragma once

#include "SettingsKitUI/Binding.h"
#include "SettingsKitUI/Choice.h"
#include "SettingsKitUI/Environment.h"
#include "SettingsKitUI/Motion.h"
#include "SettingsKit/SettingsSection.h"
#include "support/Contrast.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace SettingsKitUI::test {

// A small option type for the choice controls.
enum class Quality { fast, balanced, accurate, custom };

// A bound value that records every write made through its binding.
template <typename T>
struct Recorded {
    explicit Recorded(T initial) : state(initial) {}
    State<T> state;
    QList<T> writes;
    Binding<T> binding()
    {
        return Binding<T>([this] { return state.value(); },
                          [this](const T& v) {
                              writes << v;
                              state.setValue(v);
                          })
            .observedBy(&state, &StateSignals::changed);
    }
};

// Widget tests run with every animation jumping to its end, unless a test
// turns them on to look at a timing contract.
class WidgetTest : public ::testing::Test {
protected:
    WidgetTest() { setAnimationsEnabled(false); }
    ~WidgetTest() override { setAnimationsEnabled(true); }
};

// A window of a fixed background that holds one control with a margin, under
// a theme; what a page would put the control on.
class Host : public QWidget {
public:
    Host(const QColor& background, std::optional<SettingsTheme> theme, int margin = 16) : background_(background)
    {
        setObjectName(QStringLiteral("host"));
        layout_ = new QVBoxLayout(this);
        layout_->setContentsMargins(margin, margin, margin, margin);
        if (theme)
            setSettingsTheme(*this, *theme);
    }
    template <typename W>
    W* hold(W* widget, int width = 0)
    {
        layout_->addWidget(widget);
        if (width > 0)
            resize(width, heightForWidthOrHint(width));
        return widget;
    }
    int heightForWidthOrHint(int width) const
    {
        const int h = layout_->hasHeightForWidth() ? layout_->totalHeightForWidth(width) : sizeHint().height();
        return std::max(h, minimumSizeHint().height());
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), background_); }

private:
    QColor background_;
    QVBoxLayout* layout_;
};

// The background metallic controls are meant for, and a light window's.
inline QColor darkBackground() { return QColor(28, 30, 36); }
inline QColor lightBackground() { return QColor(236, 236, 236); }

// Lays a window out and paints it, without showing it on a screen.
inline QImage paint(QWidget& widget)
{
    widget.ensurePolished();
    QCoreApplication::processEvents();
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Two colours equal within a rounding step per channel.
inline bool near(const QColor& a, const QColor& b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

using ondral::test::over;

// Pointer input at a point of a widget.
inline void press(QWidget* w, QPointF at) { QTest::mousePress(w, Qt::LeftButton, {}, at.toPoint()); }
inline void release(QWidget* w, QPointF at) { QTest::mouseRelease(w, Qt::LeftButton, {}, at.toPoint()); }
inline void dragTo(QWidget* w, QPointF at)
{
    QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move);
}
inline void click(QWidget* w, QPointF at) { QTest::mouseClick(w, Qt::LeftButton, {}, at.toPoint()); }
// The pointer entering and leaving a widget.
inline void enter(QWidget* w)
{
    QEnterEvent event(QPointF(1, 1), QPointF(1, 1), w->mapToGlobal(QPointF(1, 1)));
    QCoreApplication::sendEvent(w, &event);
}
inline void leave(QWidget* w)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(w, &event);
}

// A sidebar entry, and a configuration of a list of them.
struct Section {
    QString id_, title_, icon_;
    QString id() const { return id_; }
    QString title() const { return title_; }
    QString icon() const { return icon_; }
    friend bool operator==(const Section&, const Section&) = default;
    friend size_t qHash(const Section& s, size_t seed = 0) { return qHashMulti(seed, s.id_, s.title_, s.icon_); }
};

struct Configuration : SettingsKit::SettingsConfiguration {
    QList<Section> list;
    explicit Configuration(QList<Section> l) : list(std::move(l)) {}
    QList<SettingsKit::AnySettingsSection> sections() const override { return {list.begin(), list.end()}; }
};

}  // namespace SettingsKitUI::test

template <>
struct SettingsKitUI::ChoiceTraits<SettingsKitUI::test::Quality> {
    using Quality = SettingsKitUI::test::Quality;
    static QList<Quality> allCases() { return {Quality::fast, Quality::balanced, Quality::accurate, Quality::custom}; }
    static QString description(Quality q)
    {
        switch (q) {
        case Quality::fast:
            return QStringLiteral("Fast");
        case Quality::balanced:
            return QStringLiteral("Balanced");
        case Quality::accurate:
            return QStringLiteral("Accurate");
        case Quality::custom:
            return QStringLiteral("Custom");
        }
        return {};
    }
    static QString rawValue(Quality q) { return description(q).toLower(); }
};
