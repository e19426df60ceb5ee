/*
 * Shows a "Scope" label and a combo box whose first entry is the global scope and whose following
 * entries map by position onto the given bundle identifiers. Choosing an entry writes the matching
 * VocabularyScope into the binding; every change of the binding, and every choice, runs refresh(),
 * which selects the entry for the bound scope. The control paints its own rounded background and
 * border from the settings theme, and environmentChanged applies the theme's padding and fonts.
 */
#include "vocabulary/VocabularyScopePicker.h"

#include "SettingsKitUI/SettingsRows.h"
#include "SettingsKitUI/ThemedStyles.h"
#include "overlay/Painting.h"
#include "platform/InstalledApplications.h"
#include "platform/SymbolIcons.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace ondral {

namespace {

constexpr int kIconSize = 14;
constexpr qreal kIconRadius = 3;

// `icon` at 14 by 14, its corners rounded, sharp at `dpr`.
QIcon roundedIcon(const QIcon& icon, qreal dpr)
{
    // The canvas is sized in device pixels: at a ratio of 2 it is 28 by 28 pixels and is drawn as
    // 14 by 14.
    QPixmap canvas(QSize(kIconSize, kIconSize) * dpr);
    canvas.setDevicePixelRatio(dpr);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF square(0, 0, kIconSize, kIconSize);
    // Clipping to the rounded square cuts the icon's corners.
    painter.setClipPath(overlay::roundedRect(square, kIconRadius));
    icon.paint(&painter, square.toRect());
    // The painter must end before the pixmap is wrapped in an icon.
    painter.end();
    return QIcon(canvas);
}

}  // namespace

VocabularyScopePicker::VocabularyScopePicker(SettingsKitUI::Binding<VocabularyScope> scope,
                                             QStringList availableBundleIds,
                                             const platform::InstalledApplications& applications, QWidget* parent)
    : SettingsControl(parent), scope_(std::move(scope)), bundleIds_(std::move(availableBundleIds))
{
    setObjectName(QStringLiteral("vocabularyScopePicker"));
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(8);
    label_ = new QLabel(QStringLiteral("Scope"), this);
    comboBox_ = new QComboBox(this);
    comboBox_->setAccessibleName(QStringLiteral("Scope"));
    comboBox_->setIconSize(QSize(kIconSize, kIconSize));
    label_->setBuddy(comboBox_);
    layout->addWidget(label_);
    layout->addWidget(comboBox_, 1);
    SettingsKitUI::applyThemedPickerStyle(*comboBox_);
    // The menu lies flat on the picker's own frame.
    comboBox_->setStyleSheet(QStringLiteral("QComboBox { background: transparent; border: none; padding: 1px 4px; }"));

    const qreal dpr = devicePixelRatioF();
    // Entry 0, the global scope, gets an unrounded symbol and no item data.
    comboBox_->addItem(platform::SymbolIcons::icon(QStringLiteral("globe"), palette().color(QPalette::Text)),
                       QStringLiteral("Global"));
    for (const QString& identifier : bundleIds_) {
        const std::optional<platform::InstalledApplication> app = applications.application(identifier);
        // The "app" symbol stands in when the application is not found or has no icon.
        const QIcon icon = app && !app->icon.isNull()
                               ? app->icon
                               : platform::SymbolIcons::icon(QStringLiteral("app"), palette().color(QPalette::Text));
        // Entry i + 1 stands for bundleIds_[i]; its item data holds that identifier.
        comboBox_->addItem(roundedIcon(icon, dpr), app && !app->name.isEmpty() ? app->name : identifier, identifier);
    }
    // QComboBox emits activated only for the user's choices, not for setCurrentIndex, so refresh()
    // does not feed back into choose().
    connect(comboBox_, &QComboBox::activated, this, &VocabularyScopePicker::choose);
    // The observer is tied to this widget as its context.
    scope_.observe(this, [this] { refresh(); });
    refresh();
}

QStringList VocabularyScopePicker::entryTexts() const
{
    QStringList texts;
    for (int i = 0; i < comboBox_->count(); ++i)
        texts << comboBox_->itemText(i);
    return texts;
}

void VocabularyScopePicker::choose(int index)
{
    // Example: with identifiers ["a", "b"], index 2 writes app("b"). Indices outside 0 to the
    // list's size leave the binding unchanged.
    if (index == 0)
        scope_.setValue(VocabularyScope::global());
    else if (index > 0 && index <= bundleIds_.size())
        scope_.setValue(VocabularyScope::app(bundleIds_.at(index - 1)));
    // The menu is reset to whatever the binding holds after the write, including after an index
    // that was ignored.
    refresh();
}

void VocabularyScopePicker::refresh()
{
    const VocabularyScope scope = scope_.value();
    // A scope the menu does not offer shows no entry.
    const int index = scope.isGlobal() ? 0 : (bundleIds_.contains(*scope.application) ? int(bundleIds_.indexOf(*scope.application)) + 1 : -1);
    comboBox_->setCurrentIndex(index);
}

void VocabularyScopePicker::environmentChanged()
{
    const SettingsKitUI::SettingsTheme theme = this->theme();
    // A quarter of the theme's padding, rounded, on every side.
    const int inset = qRound(theme.padding / 4);
    layout()->setContentsMargins(inset, inset, inset, inset);
    SettingsKitUI::styleLabel(*label_, theme.bodyFont, color(theme.primaryText));
    comboBox_->setFont(theme.bodyFont);
    // The base class's handling runs after the picker's own styling.
    SettingsControl::environmentChanged();
}

void VocabularyScopePicker::paintEvent(QPaintEvent*)
{
    const SettingsKitUI::SettingsTheme theme = this->theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half the border width so a stroke centred on this outline stays inside the widget.
    const QRectF bounds = QRectF(rect()).adjusted(theme.borderWidth / 2, theme.borderWidth / 2, -theme.borderWidth / 2,
                                                  -theme.borderWidth / 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color(theme.primaryBackground));
    painter.drawPath(overlay::roundedRect(bounds, theme.cornerRadius));
    // A zero border width draws no stroke.
    if (theme.borderWidth > 0)
        SettingsKitUI::strokeCentred(painter, bounds, theme.cornerRadius, QPen(color(theme.borderColor), theme.borderWidth));
}

}  // namespace ondral
