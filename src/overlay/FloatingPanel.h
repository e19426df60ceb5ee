#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

class QPainterPath;

namespace ondral::platform {
class FloatingPanels;
class Scheduler;
class ScreenProvider;
}  // namespace ondral::platform

namespace ondral {

// The desktop services a floating panel uses; tests hand in fakes.
struct PanelServices {
    const platform::ScreenProvider& screens;
    platform::FloatingPanels& desktop;
    platform::Scheduler& scheduler;

    static PanelServices system();
};

// Where a panel of `panelSize` goes: centred on the first screen whose full
// frame holds the pointer (its right and bottom edges are outside it), with
// its bottom edge `bottomOffset` above the screen's bottom edge. Nothing when
// no screen holds the pointer or the pointer is unknown.
std::optional<QPoint> panelOriginOnPointerScreen(const QList<QRect>& screens, std::optional<QPoint> pointer,
                                                 QSize panelSize, int bottomOffset);

// A frameless, always-on-top tool window that never takes the keyboard focus
// nor activates the application, on every desktop and out of the taskbar. It
// hosts one content view that fills it. Where no compositor runs, the panel is
// opaque and cut to the shape its content declares, so no black rectangle
// shows around a rounded card. Closing a panel releases it.
class FloatingPanel : public QWidget {
    Q_OBJECT
public:
    ~FloatingPanel() override;

    // Takes ownership of `view` and lays it over the whole panel; a previous
    // view is deleted.
    virtual void setContentView(QWidget* view);
    QWidget* contentView() const { return content_; }

    // Moves the panel to the screen under the pointer; leaves it where it is
    // when no screen holds the pointer.
    void positionOnActiveScreen();

    // Whether the panel's clear pixels show what lies beneath (a compositor ran
    // when the panel was made). Views paint opaque where this is false.
    bool isTranslucent() const { return translucent_; }
    // The outline of what the content paints, in panel coordinates: the
    // panel's shape where it cannot be translucent.
    void setContentShape(const QPainterPath& shape);
    // The same for a view anywhere in a panel, `shape` in the view's own
    // coordinates; nothing outside a panel.
    static void declareContentShape(const QWidget& view, const QPainterPath& shape);

    // The panel `widget` lies in, if any.
    static FloatingPanel* of(const QWidget* widget);
    // Whether `widget` may paint translucent pixels: true outside a panel
    // (a normal window, an offscreen render) and in a composited one.
    static bool canPaintTranslucent(const QWidget* widget);

protected:
    struct Options {
        QSize size;
        int bottomOffset = 0;
        bool transparentForInput = false;
        bool castsShadow = false;
        // Takes the focus when the user clicks it (it never does on showing).
        bool takesFocusWhenClicked = false;
    };
    FloatingPanel(const Options& options, const PanelServices& services);

    const PanelServices& services() const { return services_; }
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    PanelServices services_;
    int bottomOffset_;
    bool translucent_;
    QPointer<QWidget> content_;
};

}  // namespace ondral
