/*
 * An in-process hot-key service for tests. registerHotKey() logs every call, applies its refusal
 * checks and stores accepted registrations under increasing refs. press() and release() find the
 * registered combination and pass it to deliverEvent(). deliverEvent() keeps held_ in step with
 * the events, and that set drives isHotKeyHeld() and the releases sent on suspension.
 */
#include "platform/fake/FakeHotKeyService.h"

#include <algorithm>
#include <utility>

namespace ondral::platform::fake {

HotKeyService::Status FakeHotKeyService::prepareEventHandling()
{
    return installStatus;
}

HotKeyService::RegisterResult FakeHotKeyService::registerHotKey(std::uint16_t keyCode, std::uint32_t modifiers,
                                                                std::uint32_t hotKeyId)
{
    // Logged before any check, so registerCalls also holds refused attempts; the ref is 0 because
    // none has been given yet.
    registerCalls.push_back({keyCode, modifiers, hotKeyId, 0});
    // The checks run in this order: the base class's counterpartStatus(), then the scripted
    // refusals, then a duplicate combination.
    if (const Status status = counterpartStatus(keyCode, modifiers); status != kNoError)
        return {status, std::nullopt};
    if (const auto refusal = refusals.find({keyCode, modifiers}); refusal != refusals.end())
        return {refusal->second, std::nullopt};
    if (isRegistered(keyCode, modifiers))
        return {kCombinationTaken, std::nullopt};
    // nextRef_ starts at 1 and only grows, so a ref is never reused, even after unregistering.
    const HotKeyRef ref = nextRef_++;
    registrations_.push_back({keyCode, modifiers, hotKeyId, ref});
    return {kNoError, ref};
}

HotKeyService::Status FakeHotKeyService::unregisterHotKey(HotKeyRef hotKey)
{
    // An unknown ref removes nothing, and the scripted unregisterStatus is still returned.
    std::erase_if(registrations_, [hotKey](const Registration& r) { return r.ref == hotKey; });
    return unregisterStatus;
}

bool FakeHotKeyService::press(std::uint16_t keyCode, std::uint32_t modifiers)
{
    return deliverFor(keyCode, modifiers, EventKind::Pressed);
}

bool FakeHotKeyService::release(std::uint16_t keyCode, std::uint32_t modifiers)
{
    return deliverFor(keyCode, modifiers, EventKind::Released);
}

bool FakeHotKeyService::isRegistered(std::uint16_t keyCode, std::uint32_t modifiers) const
{
    return std::any_of(registrations_.begin(), registrations_.end(),
                       [&](const Registration& r) { return r.keyCode == keyCode && r.modifiers == modifiers; });
}

bool FakeHotKeyService::deliverFor(std::uint16_t keyCode, std::uint32_t modifiers, EventKind kind)
{
    const auto it = std::find_if(registrations_.begin(), registrations_.end(),
                                 [&](const Registration& r) { return r.keyCode == keyCode && r.modifiers == modifiers; });
    // While suspended, even a registered combination delivers nothing.
    if (it == registrations_.end() || isSuspended())
        return false;
    deliverEvent(it->hotKeyId, kind);
    return true;
}

void FakeHotKeyService::applySuspension(bool suspended)
{
    // As on the display: a combination held at that moment is let go.
    if (suspended) {
        // held_ is emptied before the releases go out, so each held id gets exactly one release
        // and none is left held.
        for (std::uint32_t hotKeyId : std::exchange(held_, {}))
            deliver({hotKeyId, EventKind::Released});
    }
}

void FakeHotKeyService::deliverEvent(std::uint32_t hotKeyId, EventKind kind)
{
    // Releasing an id that was never pressed leaves held_ unchanged, but the event is still
    // delivered.
    if (kind == EventKind::Pressed)
        held_.insert(hotKeyId);
    else
        held_.erase(hotKeyId);
    deliver({hotKeyId, kind});
}

}  // namespace ondral::platform::fake
