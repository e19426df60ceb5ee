/*
 * Defines the library's logging category, named AutoUpdateKit, declared in Logging.h.
 */
#include "AutoUpdateKit/Logging.h"

namespace AutoUpdateKit {
Q_LOGGING_CATEGORY(lcAutoUpdateKit, "AutoUpdateKit")
}
