/*
 * Parses binding text into keystrokes, ranks the actions bound to a pressed key, and runs the
 * hooks that may consume an action. Keymap keeps its bindings in the order they were added, which
 * actions_for reads as their age. Hooks are independent of any Keymap: they live in one list per
 * thread, which registrations fill and empty by id.
 */
#include "ui/keymap.hpp"

#include <algorithm>
#include <utility>

namespace brivanta::ui {

std::optional<Keystroke> parse_keystroke(std::string_view text) {
    Keystroke stroke;
    // The key is what follows the last "-", except that a trailing "-" names the minus key.
    while (true) {
        // Each round takes one modifier off the front: "ctrl-shift-s" leaves "shift-s", then "s".
        // In "ctrl--" the rest is "-", whose dash is its last character, so the loop ends and the
        // key becomes "minus".
        const auto dash = text.find('-');
        if (dash == std::string_view::npos || dash + 1 == text.size()) break;
        const std::string_view part = text.substr(0, dash);
        if (part == "ctrl" || part == "control")
            stroke.modifiers.control = true;
        else if (part == "alt")
            stroke.modifiers.alt = true;
        else if (part == "shift")
            stroke.modifiers.shift = true;
        else if (part == "win" || part == "super" || part == "cmd")
            stroke.modifiers.platform = true;
        else if (part == "fn")
            stroke.modifiers.function = true;
        else
            return std::nullopt;
        text.remove_prefix(dash + 1);
    }
    if (text.empty()) return std::nullopt;
    stroke.key = text == "-" ? "minus" : std::string(text);
    return stroke;
}

bool keystroke_matches(const Keystroke& stroke, const KeyDownEvent& event) {
    return stroke.key == event.key && stroke.modifiers.control == event.modifiers.control &&
           stroke.modifiers.alt == event.modifiers.alt &&
           stroke.modifiers.shift == event.modifiers.shift &&
           stroke.modifiers.platform == event.modifiers.platform;
}

std::vector<std::string> Keymap::actions_for(const KeyDownEvent& event,
                                             const std::vector<std::string>& contexts) const {
    // Deeper contexts first, then global bindings; within one depth the newest binding first.
    std::vector<std::pair<int, std::string>> ranked;
    for (std::size_t i = bindings_.size(); i-- > 0;) {
        const auto& b = bindings_[i];
        if (!keystroke_matches(b.keystroke, event)) continue;
        int depth = -1;
        if (b.context) {
            const auto it = std::find(contexts.rbegin(), contexts.rend(), *b.context);
            if (it == contexts.rend()) continue;
            // The search starts at the innermost context, so a name that occurs twice counts at
            // its deeper place. With contexts {"a", "b"}, a binding for "b" gets 2, one for "a"
            // gets 1, and a global one stays at -1.
            depth = static_cast<int>(std::distance(it, contexts.rend()));
        }
        ranked.emplace_back(depth, b.action);
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::string> actions;
    for (auto& r : ranked)
        actions.push_back(std::move(r.second));
    return actions;
}

namespace {

struct Hooks {
    std::size_t next_id = 1;
    std::vector<std::pair<std::size_t, ActionHook>> list;
};

Hooks& thread_hooks() {
    // The list belongs to the calling thread, so a registration must be destroyed on the thread
    // that made it; elsewhere its id would be looked up in another list.
    thread_local Hooks hooks;
    return hooks;
}

} // namespace

ActionHookRegistration::ActionHookRegistration(ActionHook hook) : id_(thread_hooks().next_id++) {
    thread_hooks().list.emplace_back(id_, std::move(hook));
}

ActionHookRegistration::~ActionHookRegistration() {
    std::erase_if(thread_hooks().list, [this](const auto& h) { return h.first == id_; });
}

bool run_action_hooks(std::string_view action) {
    // A copy, so that a hook may register or drop hooks while it runs.
    const auto hooks = thread_hooks().list;
    for (auto it = hooks.rbegin(); it != hooks.rend(); ++it)
        if (it->second(action)) return true;
    return false;
}

} // namespace brivanta::ui
