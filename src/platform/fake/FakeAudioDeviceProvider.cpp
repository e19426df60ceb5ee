#include "platform/fake/FakeAudioDeviceProvider.h"
