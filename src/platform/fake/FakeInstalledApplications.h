#pragma once

#include "platform/InstalledApplications.h"

namespace ondral::platform::fake {

// The applications a test lists.
class FakeInstalledApplications final : public InstalledApplications {
public:
    QList<InstalledApplication> applications() const override { return installed; }

    QList<InstalledApplication> installed;
};

}  // namespace ondral::platform::fake
