/*
 * Declares lcAutoUpdateKit, the category that the library's log messages use; Logging.cpp defines
 * it.
 */
#pragma once

#include <QLoggingCategory>

namespace AutoUpdateKit {
Q_DECLARE_LOGGING_CATEGORY(lcAutoUpdateKit)
}
