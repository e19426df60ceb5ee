#pragma once

#include <QImage>
#include <QString>

class QWidget;

namespace ondral::test {

// Renders `widget` as the user would see it (laid out, polished, at its size)
// and returns the picture for pixel checks. When ONDRAL_SCREENSHOT_DIR is set,
// the picture is also written there as "<name>.png"; names follow
// "<src folder>-<what>[-<state>]", e.g. "overlay-pill-expanded".
QImage renderForGallery(QWidget& widget, const QString& name);

}  // namespace ondral::test
