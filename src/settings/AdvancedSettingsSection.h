#pragma once

#include "settings/SectionPage.h"

#include <QPointer>

namespace ondral {

class StyledButton;
class SettingsReset;

// The "Advanced" page: "Reset All Settings", after a confirmation.
class AdvancedSettingsSection : public SectionPage {
    Q_OBJECT
public:
    explicit AdvancedSettingsSection(SettingsReset& reset, QWidget* parent = nullptr);

    StyledButton* resetButton() const { return resetButton_; }
    // The confirmation while it is shown, else null.
    QMessageBox* resetConfirmation() const { return confirmation_; }
    bool showResetConfirmation() const { return confirmation_ != nullptr; }

private:
    StyledButton* resetButton_;
    QPointer<QMessageBox> confirmation_;
};

}  // namespace ondral
