/*
 * Keeps a kestrelwire listener in step with the trigger combinations in the settings and hands its
 * events to the sink. update_trigger_listener collects and checks the bindings, starts the
 * listener and its events thread when first needed, and sends the set; set_listener_bindings
 * pauses and restores it, and stop_trigger_listener ends both. TriggerListenerState has no lock,
 * so calls that use it must not overlap. The events thread shares only the listener and the
 * notices, which have their own mutex, and works on a copy of the sink.
 */
#include "resident/trigger_listener.hpp"

#include <chrono>
#include <variant>

#include "kestrelwire/x11/listener.hpp"
#include "settings/command_binding.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::resident {

namespace {

// Bounds how long the events thread waits for an event before it looks at the cancel token again.
constexpr auto kEventWait = std::chrono::milliseconds(250);

core::Error listener_error(std::string text) { return core::Error::untranslated(core::ErrorKind::unavailable, std::move(text)); }

// The listener answers with a refusal text or with nothing, and nothing means the command was
// accepted.
core::Result<void> send(kestrelwire::InputListener& listener, kestrelwire::ListenerCommand command) {
    if (auto refused = listener.send(std::move(command))) return listener_error(*refused);
    return {};
}

// Runs on the events thread, so both functions of the sink are called there and must be fit for
// that. Its shared pointers keep the listener and the notices alive while it runs.
void events_main(std::shared_ptr<kestrelwire::InputListener> listener, std::shared_ptr<ListenerNotices> notices,
                 TriggerSink sink, const core::CancelToken& cancel) {
    while (!cancel.is_cancelled()) {
        auto event = listener->receive(kEventWait);
        if (!event) continue;
        if (const auto* fired = std::get_if<kestrelwire::Triggered>(&*event)) {
            sink.fired(fired->id);
        } else if (const auto* error = std::get_if<kestrelwire::ListenerError>(&*event)) {
            {
                // The lock ends before the sink is called, so a sink that takes the notices at
                // once does not deadlock. When 8 texts are waiting a further one is dropped, but
                // the sink is still told.
                std::lock_guard lock(notices->mutex);
                if (notices->texts.size() < kListenerNoticeLimit) notices->texts.push_back(error->text);
            }
            sink.notices_waiting();
        }
    }
}

}  // namespace

std::uint64_t next_generation(std::uint64_t generation) { return generation == ~std::uint64_t{0} ? 1 : generation + 1; }

TriggerList collect_trigger_list(const settings::Settings& settings) {
    TriggerList list;
    for (const auto& info : settings::all_commands()) {
        if (auto trigger = settings::active_command_trigger(settings, info.command)) {
            list.emplace_back(static_cast<std::size_t>(info.command), std::move(*trigger));
        }
    }
    return list;
}

std::vector<kestrelwire::TriggerBinding> collect_trigger_bindings(const TriggerList& list, std::uint64_t generation) {
    std::vector<kestrelwire::TriggerBinding> bindings;
    for (const auto& [command, trigger] : list) {
        // The low byte is the command number plus one, so it is not zero, and the generation sits
        // above it: generation 3 with command 4 gives 773. Command numbers must stay below 255, or
        // they would spill into the generation.
        bindings.push_back(settings::library_trigger_binding(trigger, (generation << 8) | (command + 1)));
    }
    return bindings;
}

bool triggers_overlap(const TriggerList& list) {
    std::vector<kestrelwire::TriggerBinding> bindings;
    // The ids are just positions counted from 1, because these bindings are validated and not
    // sent.
    for (std::size_t i = 0; i < list.size(); ++i) bindings.push_back(settings::library_trigger_binding(list[i].second, i + 1));
    return std::holds_alternative<kestrelwire::TriggerBindingError>(kestrelwire::validate_trigger_bindings(std::move(bindings)));
}

core::Result<void> update_trigger_listener(TriggerListenerState& state, const settings::Settings& settings,
                                           const TriggerSink& sink) {
    auto list = collect_trigger_list(settings);
    // stop_trigger_listener leaves the stored bindings in place, so an unchanged list that is not
    // empty must still go on when there is no listener, or it would not be started again.
    if (list == state.bindings && (state.listener || list.empty())) return {};
    if (list.empty()) {
        stop_trigger_listener(state);
        state.bindings.clear();
        state.generation = next_generation(state.generation);
        return {};
    }
    // Checked before any state changes, so a refused set leaves the previous one working.
    if (triggers_overlap(list)) {
        return core::Error::bad_input({"键盘／鼠标组合相互冲突：一个组合的触发键是另一个组合按住的键",
                                       "The key/mouse combinations conflict: one combination's trigger key is held by another"});
    }
    const auto generation = next_generation(state.generation);
    if (!state.listener) {
        kestrelwire::ListenerOptions options;
        options.treat_xtest_as_physical = state.xtest_is_physical;
        auto started = kestrelwire::InputListener::start(options);
        if (!started) return listener_error(started.error());
        state.listener = std::make_shared<kestrelwire::InputListener>(std::move(*started));
        state.events = core::NamedThread("brivanta-trigger-events",
                                         [listener = state.listener, notices = state.notices, sink](core::CancelToken cancel) {
                                             events_main(listener, notices, sink, cancel);
                                             return core::Result<void>{};
                                         });
    }
    BRIVANTA_TRY_VOID(send(*state.listener, kestrelwire::SetBindings{collect_trigger_bindings(list, generation)}));
    // Stored only once the listener has accepted the set, so a failed send leaves the old list and
    // generation in place.
    state.bindings = std::move(list);
    state.generation = generation;
    return {};
}

core::Result<void> set_listener_bindings(TriggerListenerState& state, bool restore) {
    if (!state.listener) return {};
    // Raised for a pause as well, so events already on their way carry an outdated generation. On
    // restoring, the bindings go out before matching is switched on, and if they are refused it
    // stays as it was.
    state.generation = next_generation(state.generation);
    if (restore) {
        BRIVANTA_TRY_VOID(send(*state.listener, kestrelwire::SetBindings{collect_trigger_bindings(state.bindings, state.generation)}));
    }
    return send(*state.listener, kestrelwire::SetEnabled{restore});
}

void stop_trigger_listener(TriggerListenerState& state) {
    if (!state.listener) return;
    // The cancel request has to precede the join, since it is what ends the loop in events_main. A
    // sink must not call this function, because the events thread would then wait for itself.
    state.events.request_cancel();
    state.listener->stop();
    state.events.join();
    state.listener.reset();
}

std::vector<std::string> take_listener_notices(ListenerNotices& notices) {
    // Copying and clearing under one lock means a notice arriving meanwhile is kept for the next
    // call, not lost.
    std::lock_guard lock(notices.mutex);
    std::vector<std::string> texts(notices.texts.begin(), notices.texts.end());
    notices.texts.clear();
    return texts;
}

}  // namespace brivanta::resident
