#pragma once

#include "SettingsKitUI/Binding.h"
#include "SettingsKitUI/SettingsRows.h"

#include <optional>

class QHBoxLayout;
class QLineEdit;

namespace SettingsKitUI {

class ThemedTextField;

// The text row of a settings page: the title (and an optional description),
// then a one-line themed field bound to a string, plain or masked, followed
// by the caller's trailing widget (if any). Every edit is written to the
// binding as it is typed; the row adds no validation.
class SettingsTextField : public SettingsRow {
    Q_OBJECT
public:
    // `width`: a fixed width for the field; absent, it takes the room the row
    // gives it. The row takes `trailingContent`.
    SettingsTextField(const QString& title, const std::optional<QString>& description, const QString& placeholder,
                      Binding<QString> text, bool isSecure = false, std::optional<qreal> width = std::nullopt,
                      QWidget* trailingContent = nullptr, QWidget* parent = nullptr);

    ThemedTextField* field() const { return field_; }
    QLineEdit* lineEdit() const;
    QWidget* trailingContent() const { return trailing_; }

    bool isSecure() const { return secure_; }
    // A masked field sits closer in its box (two thirds of the padding across,
    // a third down); the text stays as it is.
    void setSecure(bool secure);

protected:
    void environmentChanged() override;

private:
    Binding<QString> text_;
    bool secure_ = false;
    ThemedTextField* field_;
    QWidget* trailing_;
    QHBoxLayout* trailingLayout_ = nullptr;
};

}  // namespace SettingsKitUI
