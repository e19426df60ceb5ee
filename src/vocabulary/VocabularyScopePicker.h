#pragma once

#include "SettingsKitUI/Binding.h"
#include "SettingsKitUI/SettingsControl.h"

#include <QStringList>

#include <optional>

class QComboBox;
class QLabel;

namespace ondral {

namespace platform {
class InstalledApplications;
}

// Which vocabulary list a rule editor works on: the global one, or that of
// one application, named by its identifier (its X11 window class).
struct VocabularyScope {
    std::optional<QString> application;

    static VocabularyScope global() { return {}; }
    static VocabularyScope app(QString identifier) { return {std::move(identifier)}; }
    bool isGlobal() const { return !application; }

    friend bool operator==(const VocabularyScope&, const VocabularyScope&) = default;
};

// A compact menu for choosing a VocabularyScope: "Global" first, then the
// given applications in their order, each with its icon and name (the
// installed application's, else the "app" symbol and the identifier).
// Framed in the settings theme of its environment.
class VocabularyScopePicker : public SettingsKitUI::SettingsControl {
    Q_OBJECT
public:
    VocabularyScopePicker(SettingsKitUI::Binding<VocabularyScope> scope, QStringList availableBundleIds,
                          const platform::InstalledApplications& applications, QWidget* parent = nullptr);

    QComboBox* comboBox() const { return comboBox_; }
    // The entries' texts, in menu order.
    QStringList entryTexts() const;
    // Chooses the entry at `index`, as the user does.
    void choose(int index);

protected:
    void environmentChanged() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    SettingsKitUI::Binding<VocabularyScope> scope_;
    QStringList bundleIds_;
    QLabel* label_;
    QComboBox* comboBox_;
};

}  // namespace ondral
