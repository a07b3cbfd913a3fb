#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/error.hpp"
#include "core/named_thread.hpp"
#include "kestrelwire/core/bindings.hpp"
#include "settings/settings_record.hpp"
#include "settings/trigger_binding.hpp"

namespace kestrelwire {
class InputListener;
}

// Key and mouse combinations that the system's hotkeys cannot express, recognised by the
// `kestrelwire` listener; its events reach the loop through the thread "brivanta-trigger-events".
// Every binding set has a generation, and an event carries it in its id (generation × 256 +
// command number), so events of an older set are told apart and dropped.
namespace brivanta::resident {

// Listener notices waiting for the loop, at most 8.
struct ListenerNotices {
    std::mutex mutex;
    std::deque<std::string> texts;
};
inline constexpr std::size_t kListenerNoticeLimit = 8;

using TriggerList = std::vector<std::pair<std::size_t, settings::TriggerCombination>>;

struct TriggerListenerState {
    std::shared_ptr<kestrelwire::InputListener> listener;
    core::NamedThread events;
    std::uint64_t generation = 0;
    TriggerList bindings;
    std::shared_ptr<ListenerNotices> notices = std::make_shared<ListenerNotices>();
    bool xtest_is_physical = false;  // tests under a virtual X server
};

// The generation after `generation`: never 0.
std::uint64_t next_generation(std::uint64_t generation);
// The commands bound to a trigger combination, in command order.
TriggerList collect_trigger_list(const settings::Settings& settings);
std::vector<kestrelwire::TriggerBinding> collect_trigger_bindings(const TriggerList& list, std::uint64_t generation);
// True when the listener's validation refuses the set (a trigger key held by another, two equal).
bool triggers_overlap(const TriggerList& list);

// What the events thread does with the listener's events: fired ids and notices for the loop.
struct TriggerSink {
    std::function<void(std::uint64_t id)> fired;
    std::function<void()> notices_waiting;
};

// Starts, updates or stops the listener for the trigger bindings of `settings`.
core::Result<void> update_trigger_listener(TriggerListenerState& state, const settings::Settings& settings,
                                           const TriggerSink& sink);
// Pauses matching (a new generation, matching off) or restores the stored set under a new one.
core::Result<void> set_listener_bindings(TriggerListenerState& state, bool restore);
void stop_trigger_listener(TriggerListenerState& state);
std::vector<std::string> take_listener_notices(ListenerNotices& notices);

}  // namespace brivanta::resident
