#pragma once

#include "SettingsKitUI/Binding.h"
#include "SettingsKitUI/ClosedRange.h"
#include "SettingsKitUI/Configurations.h"
#include "SettingsKitUI/SettingsRows.h"
#include "SettingsKitUI/ValueTrack.h"

#include <concepts>
#include <optional>

namespace SettingsKitUI {

// What a slider row shows and edits; every slider style draws the same values.
struct SliderParameters {
    QString title;
    std::optional<QString> description;
    Binding<double> value;
    // Bounds the value is clamped into when the user sets it; a bound value
    // outside them is shown as it is until then.
    ClosedRange<double> range;
    // The grid of multiples of the step (from zero) values snap to; absent,
    // zero, negative or not finite: continuous.
    std::optional<double> step;
    // Appended to the value text as it is (a caller who wants a space passes it).
    std::optional<QString> unit;
    // Whether the value label shows; absent: the slider configuration decides.
    std::optional<bool> showValue;
    // Digits after the decimal point in the value text.
    int precision = 0;
};

// The minimal slider's track: 180 wide, snapping to the grid from zero,
// with a tick per step when that makes 1 to 20 ticks.
class MinimalSliderTrack : public FlatTrack {
    Q_OBJECT
public:
    explicit MinimalSliderTrack(const SliderParameters& parameters, QWidget* parent = nullptr);

    double boundValue() const override { return parameters_.value.value(); }

protected:
    int tickCount() const override;
    double fractionOf(double value) const override;
    double valueOnTrack(qreal x, qreal trackWidth) const override;
    void commit(double value) override { parameters_.value.setValue(value); }
    std::optional<double> valueForKey(int key) const override;
    QString valueText() const override;

private:
    SliderParameters parameters_;  // with a usable step or none
};

// A slider drawn flat: a settings row whose trailing side holds a 180 by 32
// track with a soft accent fill, a thin accent thumb and tick marks, and the
// monospaced value label. A drag or a click writes the bound value once.
class MinimalSettingsSlider : public SettingsRow {
    Q_OBJECT
public:
    explicit MinimalSettingsSlider(const SliderParameters& parameters, QWidget* parent = nullptr);

    MinimalSliderTrack* track() const { return track_; }
    ValuePill* valueLabel() const { return label_; }
    bool showsValue() const;

protected:
    void environmentChanged() override;

private:
    std::optional<bool> showValue_;
    MinimalSliderTrack* track_;
    ValuePill* label_;
};

// The track of the modern and compact sliders: a thin bar filled up to a
// small thumb that grows under the pointer and more while dragged.
class ModernSliderTrack : public ValueTrack {
    Q_OBJECT
public:
    ModernSliderTrack(const SliderParameters& parameters, bool compact, QWidget* parent = nullptr);

    bool isCompact() const { return compact_; }
    double boundValue() const override { return parameters_.value.value(); }
    // The thumb's centre for the shown value (it follows the pointer directly).
    qreal thumbCentre() const;
    // The thumb's scale as drawn now: 1.3 x 1.1 while dragged, 1.1 x 1.05
    // under the pointer, else 1.
    QSizeF thumbScale() const;
    // The motions of the latest hover and drag changes.
    Motion hoverMotion() const;
    Motion dragMotion() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QString accessibleValue() const override;

protected:
    double valueAt(qreal x) const override;
    void commit(double value) override { parameters_.value.setValue(value); }
    std::optional<double> valueForKey(int key) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    SliderParameters parameters_;  // with a usable step or none
    bool compact_;
    AnimatedValue* hover_;
    AnimatedValue* drag_;
};

// The modern and compact slider layouts: the texts and the value label above
// a full-width track, or texts, label and a 120-wide track on one line.
class ModernSliderRow : public SettingsRowBase {
    Q_OBJECT
public:
    ModernSliderRow(const SliderParameters& parameters, bool compact, QWidget* parent = nullptr);

    ModernSliderTrack* track() const { return track_; }
    ValuePill* valueLabel() const { return label_; }
    bool showsValue() const;

protected:
    void environmentChanged() override;

private:
    std::optional<bool> showValue_;
    ModernSliderTrack* track_;
    ValuePill* label_;
};

// The slider control: it draws the style of the slider configuration in
// force where it stands (modern, compact, or the minimal slider) and follows
// changes of it at once; the bound value is untouched by a change of style.
class ModernSettingsSlider : public SettingsControl {
    Q_OBJECT
public:
    explicit ModernSettingsSlider(const SliderParameters& parameters, QWidget* parent = nullptr);

    // The style drawn now.
    SliderStyle drawnStyle() const { return drawnStyle_; }
    // The minimal slider drawn in the minimal style, else null.
    MinimalSettingsSlider* minimalSlider() const;
    // The modern or compact drawing, else null.
    ModernSliderRow* modernRow() const;
    // The track and the value label of whichever style is drawn.
    ValueTrack* track() const;
    ValuePill* valueLabel() const;
    bool showsValue() const;

protected:
    void environmentChanged() override;

private:
    void build();

    SliderParameters parameters_;
    SliderStyle drawnStyle_ = SliderStyle::modern;
    QWidget* presentation_ = nullptr;
};

// The settings slider for a floating-point setting of any precision: the
// page's slider configuration chooses how it is drawn.
template <std::floating_point T>
class SettingsSlider : public ModernSettingsSlider {
public:
    SettingsSlider(const QString& title, const std::optional<QString>& description, Binding<T> value,
                   ClosedRange<T> range, std::optional<T> step = std::nullopt,
                   std::optional<QString> unit = std::nullopt, std::optional<bool> showValue = std::nullopt,
                   int precision = 0, QWidget* parent = nullptr)
        : ModernSettingsSlider(
              SliderParameters{
                  .title = title,
                  .description = description,
                  .value = Binding<double>::mapped(
                      value, [](const T& v) { return static_cast<double>(v); },
                      [](const double& v) { return static_cast<T>(v); }),
                  .range = ClosedRange<double>(range.lower, range.upper),
                  .step = step ? std::optional<double>(*step) : std::nullopt,
                  .unit = std::move(unit),
                  .showValue = showValue,
                  .precision = precision,
              },
              parent)
    {
        setObjectName(QStringLiteral("SettingsSlider"));
    }
};

}  // namespace SettingsKitUI
