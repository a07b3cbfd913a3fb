#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/input.hpp"

namespace brivanta::ui {

// A keystroke as written in a binding: modifiers then the key, joined by "-" ("ctrl-shift-s",
// "alt-backtick", "escape").
struct Keystroke {
    Modifiers modifiers;
    std::string key;
    friend bool operator==(const Keystroke&, const Keystroke&) = default;
};

// nullopt for an empty key or an unknown modifier.
std::optional<Keystroke> parse_keystroke(std::string_view text);
bool keystroke_matches(const Keystroke& stroke, const KeyDownEvent& event);

// An action is named "<namespace>::<Name>" ("capture::Undo"). A binding applies where an element
// on the focus path declares its context, or everywhere without one.
struct KeyBinding {
    Keystroke keystroke;
    std::string action;
    std::optional<std::string> context;
};

class Keymap {
public:
    // Later bindings win over earlier ones for the same keystroke.
    void bind(KeyBinding binding) { bindings_.push_back(std::move(binding)); }
    void clear() { bindings_.clear(); }
    // The actions bound to this key in these contexts (innermost context last), best match first.
    std::vector<std::string> actions_for(const KeyDownEvent& event,
                                         const std::vector<std::string>& contexts) const;

private:
    std::vector<KeyBinding> bindings_;
};

// A hook on the calling thread that sees every action before its handlers: returning true
// consumes it. Hooks run newest first; the registration ends when the returned handle drops.
using ActionHook = std::function<bool(std::string_view action)>;
class ActionHookRegistration {
public:
    explicit ActionHookRegistration(ActionHook hook);
    ~ActionHookRegistration();
    ActionHookRegistration(const ActionHookRegistration&) = delete;
    ActionHookRegistration& operator=(const ActionHookRegistration&) = delete;

private:
    std::size_t id_;
};
// True when a hook of this thread consumed the action.
bool run_action_hooks(std::string_view action);

} // namespace brivanta::ui
