#pragma once

#include "SettingsKitUI/Binding.h"

#include <QWidget>

class QLineEdit;

namespace ondral {

// A frameless line edit in white text (placeholder in faint white) on no
// background of its own, for fields whose owner paints the fill.
void stylePlainField(QLineEdit& field);

// The search box of the settings pages: a magnifying glass and a plain
// one-line field on a faint rounded fill. Every keystroke writes the bound
// text; a change made elsewhere shows at once.
class SettingsSearchField : public QWidget {
    Q_OBJECT
public:
    SettingsSearchField(SettingsKitUI::Binding<QString> text, const QString& placeholder, QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return field_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SettingsKitUI::Binding<QString> text_;
    QLineEdit* field_;
};

}  // namespace ondral
