/*
 * Finds an installed application by identifier, preferring an exact match over one that differs
 * only in case.
 */
#include "platform/InstalledApplications.h"

namespace ondral::platform {

std::optional<InstalledApplication> InstalledApplications::application(const QString& identifier) const
{
    const QList<InstalledApplication> all = applications();
    // The exact pass runs over the whole list first, so asking for "foo" with both "Foo" and "foo"
    // listed returns "foo".
    for (const Qt::CaseSensitivity sensitivity : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
        for (const InstalledApplication& app : all) {
            if (app.identifier.compare(identifier, sensitivity) == 0)
                return app;
        }
    }
    return std::nullopt;
}

}  // namespace ondral::platform
