/*
 * Turns any captured exception into display text.
 */
#include "SettingsKit/Error.h"

namespace SettingsKit {

QString errorDescription(const std::exception_ptr& error)
{
    if (!error)
        return {};
    // Error is caught before std::exception because it derives from it; a null pointer yields an
    // empty string.
    try {
        std::rethrow_exception(error);
    } catch (const Error& e) {
        return e.localizedDescription();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

}  // namespace SettingsKit
