#pragma once

#include "platform/FloatingPanels.h"

#include <QList>
#include <QPointer>
#include <QWindow>

namespace ondral::platform::fake {

// A desktop whose compositor the test switches; it records the panels it prepared.
class FakeFloatingPanels final : public FloatingPanels {
public:
    explicit FakeFloatingPanels(bool compositor = true) : compositor(compositor) {}

    bool hasCompositor() const override { return compositor; }
    void prepareToShow(QWindow& panel) override { prepared.append(&panel); }

    bool compositor;
    QList<QPointer<QWindow>> prepared;
};

}  // namespace ondral::platform::fake
