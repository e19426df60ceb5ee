#pragma once

#include "platform/HotKeyService.h"

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace ondral::platform::fake {

// An in-process hot-key service: registrations are kept in a table, and the
// test presses and releases combinations. Like the real service it refuses
// the function key and modifier and a combination that is already held;
// further refusals are scripted.
class FakeHotKeyService final : public HotKeyService {
public:
    struct Registration {
        std::uint16_t keyCode;
        std::uint32_t modifiers;
        std::uint32_t hotKeyId;
        HotKeyRef ref;
    };

    RegisterResult registerHotKey(std::uint16_t keyCode, std::uint32_t modifiers, std::uint32_t hotKeyId) override;
    Status unregisterHotKey(HotKeyRef hotKey) override;
    bool isAvailable() override { return true; }
    // Held from a delivered press until its release.
    bool isHotKeyHeld() const override { return !held_.empty(); }

    // Delivers a pressed or released event of the registered combination,
    // synchronously; false when nothing holds the combination or the service
    // is suspended.
    bool press(std::uint16_t keyCode, std::uint32_t modifiers);
    bool release(std::uint16_t keyCode, std::uint32_t modifiers);
    // Delivers an event with any id, known or not.
    void deliverEvent(std::uint32_t hotKeyId, EventKind kind);

    bool isRegistered(std::uint16_t keyCode, std::uint32_t modifiers) const;
    const std::vector<Registration>& registrations() const { return registrations_; }

    // Scripted answers.
    Status installStatus = kNoError;
    std::map<std::pair<std::uint16_t, std::uint32_t>, Status> refusals;  // (key code, modifiers) -> status
    Status unregisterStatus = kNoError;

    // What was asked, in order.
    std::vector<Registration> registerCalls;

protected:
    Status prepareEventHandling() override;
    void applySuspension(bool suspended) override;

private:
    bool deliverFor(std::uint16_t keyCode, std::uint32_t modifiers, EventKind kind);

    std::vector<Registration> registrations_;
    std::set<std::uint32_t> held_;  // hot-key ids pressed and not yet released
    HotKeyRef nextRef_ = 1;
};

}  // namespace ondral::platform::fake
