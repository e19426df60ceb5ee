#include "platform/HotKeyService.h"

#include <algorithm>

namespace ondral::platform {

HotKeyService::InstallResult HotKeyService::installEventHandler(EventHandler handler)
{
    if (const Status status = prepareEventHandling(); status != kNoError)
        return {status, std::nullopt};
    const HandlerRef ref = nextHandler_++;
    handlers_.emplace_back(ref, std::move(handler));
    return {kNoError, ref};
}

void HotKeyService::removeEventHandler(HandlerRef handler)
{
    std::erase_if(handlers_, [handler](const auto& entry) { return entry.first == handler; });
}

HotKeyService::Status HotKeyService::counterpartStatus(std::uint16_t keyCode, std::uint32_t modifiers)
{
    return keyCode == kFunctionKeyCode || (modifiers & Function) ? kNoCounterpart : kNoError;
}

void HotKeyService::deliver(const Event& event) const
{
    // A copy, so that a handler may install or remove handlers.
    const auto handlers = handlers_;
    for (const auto& [ref, handler] : handlers) {
        if (handler(event) == kNoError)
            return;
    }
}

}  // namespace ondral::platform
