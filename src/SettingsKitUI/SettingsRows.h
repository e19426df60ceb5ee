#pragma once

#include "SettingsKitUI/SettingsControl.h"

#include <optional>

class QBoxLayout;
class QLabel;

namespace SettingsKitUI {

class GroupCard;

// A titled card framing a block of rows: the title in the theme's title
// font and secondary colour, then the content inset by the theme's padding
// on a rounded card (twice the theme's corner radius) with a border inside
// its edge.
class SettingsGroup : public SettingsControl {
    Q_OBJECT
public:
    explicit SettingsGroup(const QString& title, QWidget* content = nullptr, QWidget* parent = nullptr);

    QString title() const;
    // The card takes `content` (and deletes the one it held).
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }
    // The card's rectangle in the group's coordinates.
    QRect cardGeometry() const;

protected:
    void environmentChanged() override;

private:
    QLabel* title_;
    GroupCard* card_;
    QWidget* content_ = nullptr;
};

// What the two rows share: a title and an optional description (the texts)
// and the control they describe.
class SettingsRowBase : public SettingsControl {
    Q_OBJECT
public:
    QWidget* content() const { return content_; }
    // Null when the row shows no title or no description.
    QLabel* titleLabel() const { return title_; }
    QLabel* descriptionLabel() const { return description_; }

protected:
    SettingsRowBase(QWidget* content, QWidget* parent);
    // The texts, stacked 4 apart; the description wraps.
    QBoxLayout* makeTexts(const QString& title, const std::optional<QString>& description);
    // Title and description in the theme's fonts and colours.
    void styleTexts(const SettingsTheme& theme);

private:
    QLabel* title_ = nullptr;
    QLabel* description_ = nullptr;
    QWidget* content_;
};

// One setting laid out across: title and optional description on the
// leading side (the description wraps), the control on the trailing side.
class SettingsRow : public SettingsRowBase {
    Q_OBJECT
public:
    SettingsRow(const QString& title, const std::optional<QString>& description, QWidget* content,
                QWidget* parent = nullptr);

protected:
    void environmentChanged() override;

private:
    QBoxLayout* layout_;
};

// One setting laid out down: title and optional description above the
// control (both left out when the title is empty), inset by the theme's
// padding on a flat band of the theme's primary background. On a group's
// card the band reaches from edge to edge of the card and the texts and the
// control line up with the card's other rows.
class VerticalSettingsRow : public SettingsRowBase {
    Q_OBJECT
public:
    VerticalSettingsRow(const QString& title, const std::optional<QString>& description, QWidget* content,
                        QWidget* parent = nullptr);

protected:
    void environmentChanged() override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QBoxLayout* layout_;
};

// A label in a font and a colour.
void styleLabel(QLabel& label, const QFont& font, const QColor& color);

}  // namespace SettingsKitUI
