/*
 * Implements the platform-independent side of the hot key service: the event handlers kept in
 * install order, the suspended flag and the status texts. Subclasses hook in through
 * prepareEventHandling and applySuspension, and call deliver, which hands an event to each handler
 * in turn until one returns kNoError.
 */
#include "platform/HotKeyService.h"

#include <algorithm>

namespace ondral::platform {

HotKeyService::InstallResult HotKeyService::installEventHandler(EventHandler handler)
{
    // A refused preparation installs nothing and returns no reference.
    if (const Status status = prepareEventHandling(); status != kNoError)
        return {status, std::nullopt};
    // References start at 1 and only grow, so a removed handler's reference is not handed out
    // again.
    const HandlerRef ref = nextHandler_++;
    handlers_.emplace_back(ref, std::move(handler));
    return {kNoError, ref};
}

void HotKeyService::removeEventHandler(HandlerRef handler)
{
    // Removing an unknown or already removed reference changes nothing.
    std::erase_if(handlers_, [handler](const auto& entry) { return entry.first == handler; });
}

void HotKeyService::setSuspended(bool suspended)
{
    // setSuspended calls applySuspension only on a real change, so repeating the same state does
    // nothing.
    if (suspended_ == suspended)
        return;
    suspended_ = suspended;
    applySuspension(suspended);
}

HotKeyService::Status HotKeyService::counterpartStatus(std::uint16_t keyCode, std::uint32_t modifiers)
{
    // For example, key code 63, or any modifiers with bit 16 set, gives kNoCounterpart whatever
    // the other bits.
    return keyCode == kFunctionKeyCode || (modifiers & Function) ? kNoCounterpart : kNoError;
}

QString HotKeyService::statusDescription(Status status)
{
    switch (status) {
    case kNoDisplay:
        return QStringLiteral("There is no X11 display to register global shortcuts with");
    case kNoCounterpart:
        return QStringLiteral("The fn key cannot be part of a global shortcut here");
    case kKeyNotOnKeyboard:
        return QStringLiteral("The key is not on the current keyboard layout");
    case kCombinationTaken:
        return QStringLiteral("Another program already uses this combination");
    default:
        return QStringLiteral("Unknown error");
    }
}

void HotKeyService::deliver(const Event& event) const
{
    // A copy, so that a handler may install or remove handlers.
    const auto handlers = handlers_;
    for (const auto& [ref, handler] : handlers) {
        // The first handler to return kNoError ends delivery; when none does, the event is
        // dropped.
        if (handler(event) == kNoError)
            return;
    }
}

}  // namespace ondral::platform
