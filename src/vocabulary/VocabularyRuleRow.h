#pragma once

#include "SettingsKitUI/Binding.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLineEdit;

namespace ondral {

class HoverFade;

// One of the row's small square buttons: a symbol on a faint tile.
class RuleRowButton : public QAbstractButton {
    Q_OBJECT
public:
    RuleRowButton(const QString& symbol, const QString& accessibleName, const QColor& symbolColor,
                  QWidget* parent = nullptr);

    QString symbol() const { return symbol_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    QColor symbolColor_;
};

// The editable line of one vocabulary rule: the term as transcribed, an
// arrow, its replacement, and buttons that move the rule up or down or
// delete it (each only when its action is given). The row owns no rule: its
// fields write through their bindings at every keystroke. The background
// brightens while the pointer is over the row; a selected row is outlined in
// the accent colour. A click on the row, or focus in one of its fields,
// activates it; the click also takes the keyboard focus to the row. The
// fields share the width the shown buttons leave; a text longer than its field
// shows its start except while it is being edited.
class VocabularyRuleRow : public QWidget {
    Q_OBJECT
public:
    using Action = std::function<void()>;

    VocabularyRuleRow(SettingsKitUI::Binding<QString> incorrect, SettingsKitUI::Binding<QString> correct,
                      Action onMoveUp = {}, Action onMoveDown = {}, Action onDelete = {}, QWidget* parent = nullptr);

    // Replaces the actions; a button is shown exactly when its action is given.
    void setActions(Action onMoveUp, Action onMoveDown, Action onDelete);
    // Reads both bindings again (a field's text and cursor stay as they are
    // when its value did not change).
    void refresh();

    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    bool isHovered() const;
    // The background's opacity as drawn now: 0.4 at rest, 0.6 under the pointer.
    qreal backgroundOpacity() const;

    QLineEdit* incorrectField() const { return incorrectField_; }
    QLineEdit* correctField() const { return correctField_; }
    RuleRowButton* moveUpButton() const { return moveUp_; }
    RuleRowButton* moveDownButton() const { return moveDown_; }
    RuleRowButton* deleteButton() const { return delete_; }

signals:
    void activated();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* makeField(const QString& placeholder, const SettingsKitUI::Binding<QString>& binding);

    SettingsKitUI::Binding<QString> incorrect_;
    SettingsKitUI::Binding<QString> correct_;
    Action onMoveUp_;
    Action onMoveDown_;
    Action onDelete_;
    QLineEdit* incorrectField_;
    QLineEdit* correctField_;
    RuleRowButton* moveUp_;
    RuleRowButton* moveDown_;
    RuleRowButton* delete_;
    bool selected_ = false;
    HoverFade* hover_;
};

}  // namespace ondral
