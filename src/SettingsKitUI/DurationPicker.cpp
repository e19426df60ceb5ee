/*
 * Builds a settings row of preset buttons and keeps their highlight in step with a bound minute
 * count. Each button paints itself from its own AnimatedValue, blending between the theme's
 * secondary and primary colours, and highlightOne() drives those values from a selected position.
 * A click first highlights its button with a spring animation, then writes the preset's value. The
 * initial state, and any change reported by the binding's observer, re-highlight the matching
 * preset without animation. Theme spacing and text styles are applied in environmentChanged().
 */
#include "SettingsKitUI/DurationPicker.h"

#include "SettingsKitUI/Motion.h"
#include "SettingsKitUI/ThemedStyles.h"

#include <QBoxLayout>
#include <QPainter>

namespace SettingsKitUI {

namespace {

// The size each preset button is given for its painted label.
constexpr QSize kPresetLabel{44, 28};

}  // namespace

QList<DurationPreset> SettingsDurationPicker::defaultPresets()
{
    return {{QStringLiteral("15m"), 15}, {QStringLiteral("25m"), 25}, {QStringLiteral("30m"), 30},
            {QStringLiteral("45m"), 45}, {QStringLiteral("60m"), 60}};
}

SettingsDurationPicker::SettingsDurationPicker(const QString& title, const std::optional<QString>& description,
                                               Binding<int> minutes, ClosedRange<int> range,
                                               std::optional<QList<DurationPreset>> presets, QWidget* parent)
    : SettingsRowBase(nullptr, parent),
      minutes_(std::move(minutes)),
      range_(range),
      presets_(presets ? *presets : defaultPresets())
{
    setObjectName(QStringLiteral("SettingsDurationPicker"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    QBoxLayout* texts = makeTexts(title, description);
    layout->addLayout(texts);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    // Each button captures its own index i, so a click highlights that position even when two
    // presets share a value. A later re-highlight through selectedPreset() picks the first preset
    // with that value.
    for (qsizetype i = 0; i < presets_.size(); ++i) {
        const DurationPreset preset = presets_.at(i);
        auto* button = new ThemedButton(ThemedButton::Style::preset, this);
        button->setObjectName(QStringLiteral("preset-%1").arg(preset.value));
        button->setAccessibleName(preset.label);
        // Starts at 0, so the button is unlit; each change repaints only this button.
        auto* highlight = new AnimatedValue(0, button);
        connect(highlight, &AnimatedValue::changed, button, qOverload<>(&QWidget::update));
        button->setLabel(kPresetLabel, [button, highlight, preset](QPainter& p, const QRectF& rect,
                                                                   const SettingsTheme& theme) {
            const QPalette& palette = button->palette();
            // The highlight value blends both the background and the text colour, so they move
            // together while the highlight animates.
            const qreal on = highlight->value();
            p.setPen(Qt::NoPen);
            p.setBrush(mix(theme.secondaryBackground.resolve(palette), theme.primaryBackground.resolve(palette), on));
            p.drawRoundedRect(rect, theme.cornerRadius, theme.cornerRadius);
            p.setFont(theme.titleFont);
            p.setPen(mix(theme.secondaryText.resolve(palette), theme.primaryText.resolve(palette), on));
            p.drawText(rect, Qt::AlignCenter, preset.label);
        });
        // The animated highlight is set before the value is written. If the binding has an
        // observer, it then re-highlights without animation.
        connect(button, &QAbstractButton::clicked, this, [this, preset, i] {
            showSelection(static_cast<int>(i), true);
            minutes_.setValue(preset.value);  // as it is: neither compared with the range nor rounded
        });
        row->addWidget(button);
        buttons_ << button;
        highlight_ << highlight;
    }
    row->addStretch(1);
    layout->addLayout(row);

    // The connection lasts as long as this row; changes made elsewhere move the highlight without
    // animation.
    minutes_.observe(this, [this] { showSelection(selectedPreset(), false); });
    // Sets the initial highlight in case the bound value already equals a preset.
    showSelection(selectedPreset(), false);
    environmentChanged();
}

std::optional<int> SettingsDurationPicker::selectedPreset() const
{
    // The first match wins. The result is none when the minutes equal no preset, such as 20 with
    // the default presets.
    const int minutes = minutes_.value();
    for (qsizetype i = 0; i < presets_.size(); ++i) {
        if (presets_.at(i).value == minutes)
            return static_cast<int>(i);
    }
    return std::nullopt;
}

void SettingsDurationPicker::showSelection(std::optional<int> selected, bool animated)
{
    // The theme is read on every call, so the spring uses the current response and damping.
    const SettingsTheme t = theme();
    highlightOne(highlight_, selected,
                 animated ? std::optional(Motion::spring(t.springResponse, t.springDamping)) : std::nullopt);
}

void SettingsDurationPicker::environmentChanged()
{
    const SettingsTheme t = theme();
    // Relies on the layout being the QVBoxLayout made in the constructor.
    static_cast<QBoxLayout*>(layout())->setSpacing(qRound(t.spacing));
    styleTexts(t);
    // The base handling runs after this row's own spacing and text styling.
    SettingsControl::environmentChanged();
}

}  // namespace SettingsKitUI
