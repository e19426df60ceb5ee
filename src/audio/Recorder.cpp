#include "audio/Recorder.h"

namespace ondral {

Recorder::~Recorder() = default;

}  // namespace ondral
