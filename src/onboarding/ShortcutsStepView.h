#pragma once

#include <QGraphicsView>
#include <QPointer>
#include <QWidget>

class QGraphicsProxyWidget;
class QLabel;
class QMessageBox;

namespace HotkeyKit {
class HotkeyRecorder;
}

namespace ondral {

class ShortcutsStepModel;

// Shows a widget drawn at `scale` times its size, still taking clicks and
// keys; as large as the scaled widget.
class ScaledWidgetHost : public QGraphicsView {
    Q_OBJECT
public:
    ScaledWidgetHost(QWidget* content, qreal scale, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    QSize sizeHint() const override;

protected:
    void focusInEvent(QFocusEvent* event) override;
    // Tab leaves the host like any control, instead of walking the scene.
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fit();

    QWidget* content_;
    QGraphicsProxyWidget* proxy_;
    qreal scale_;
};

// The shortcut step: a large recorder of the shortcut that starts and stops
// a recording, the application's own (shown with its current value), why a
// recorded combination could not be used when it cannot, and the conflict
// alert for one that clashes with another shortcut.
class ShortcutsStepView : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kRecorderScale = 1.8;

    explicit ShortcutsStepView(ShortcutsStepModel& model, QWidget* parent = nullptr);

    HotkeyKit::HotkeyRecorder* recorder() const { return recorder_; }
    ScaledWidgetHost* recorderHost() const { return host_; }
    // "Click above to change", or why a key or the last combination was not
    // used: wrapped under the recorder.
    QLabel* hintLabel() const { return hint_; }
    // While it asks, the conflict alert; null otherwise.
    QMessageBox* conflictAlert() const;

signals:
    // A recorded combination is the shortcut now: the flow may take the keyboard on.
    void shortcutTaken();

private:
    void refresh();
    void showHint();

    ShortcutsStepModel& model_;
    HotkeyKit::HotkeyRecorder* recorder_;
    ScaledWidgetHost* host_;
    QLabel* hint_;
    QPointer<QMessageBox> alert_;
};

}  // namespace ondral
