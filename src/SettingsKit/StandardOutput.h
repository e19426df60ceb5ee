#pragma once

#include <QString>

namespace SettingsKit {

// The library keeps no log: its warnings are single lines on standard output.
void printLine(const QString& line);

}  // namespace SettingsKit
