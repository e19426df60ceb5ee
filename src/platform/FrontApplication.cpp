#include "platform/FrontApplication.h"

// The interface's meta-object lives here; the desktop's provider is in linux/.
