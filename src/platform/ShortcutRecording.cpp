/*
 * Counts live sessions: only the first session to start and the last one to end emit
 * activeChanged, so overlapping recordings signal once in each direction.
 */
#include "platform/ShortcutRecording.h"

namespace ondral::platform {

ShortcutRecording::Session::Session(ShortcutRecording& recording) : recording_(recording)
{
    if (recording_.sessions_++ == 0)
        emit recording_.activeChanged(true);
}

ShortcutRecording::Session::~Session()
{
    if (--recording_.sessions_ == 0)
        emit recording_.activeChanged(false);
}

ShortcutRecording& ShortcutRecording::shared()
{
    static ShortcutRecording* recording = new ShortcutRecording;  // lives until exit, like its sessions' owners
    return *recording;
}

}  // namespace ondral::platform
