/*
 * Holds the device provider interface's out-of-line destructor.
 */
#include "platform/AudioDeviceProvider.h"

namespace ondral::platform {

AudioDeviceProvider::~AudioDeviceProvider() = default;

}  // namespace ondral::platform
