#include "kestrelwire/core/bindings.hpp"

#include <algorithm>

namespace kestrelwire {
namespace {

bool is_valid_button(const TriggerButton& button) {
    if (const auto* key = std::get_if<Key>(&button)) return key->code >= 1 && key->code <= 254;
    return true;
}

bool contains(const std::vector<TriggerButton>& list, const TriggerButton& button) {
    return std::find(list.begin(), list.end(), button) != list.end();
}

}  // namespace

std::string_view TriggerBindingError::display_text() const {
    switch (kind) {
        case Kind::too_many_bindings: return "最多可添加 64 个触发器，请删除不再使用的触发器后重试。";
        case Kind::too_many_held: return "每个组合最多包含 8 个前缀按键，请减少同时按住的按键。";
        case Kind::invalid_button: return "组合包含不支持的按键，请重新录制。";
        case Kind::duplicate_id: return "触发器编号重复，请重新添加该触发器。";
        case Kind::duplicate_held: return "组合中的前缀按键重复，请重新录制。";
        case Kind::terminal_in_held: return "目标键不能同时作为当前组合的前缀，请调整组合后重试。";
        case Kind::duplicate_trigger: return "已存在相同组合，请编辑已有触发器。";
        case Kind::terminal_is_prefix: break;
    }
    return "目标键已作为另一组合的前缀，请调整组合或删除冲突触发器。";
}

std::variant<std::vector<TriggerBinding>, TriggerBindingError> validate_trigger_bindings(
    std::vector<TriggerBinding> bindings) {
    using Kind = TriggerBindingError::Kind;
    if (bindings.size() > kMaxBindings) return TriggerBindingError{Kind::too_many_bindings};
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        auto& binding = bindings[i];
        for (std::size_t earlier = 0; earlier < i; ++earlier) {
            if (bindings[earlier].id == binding.id) return TriggerBindingError{Kind::duplicate_id, binding.id};
        }
        if (binding.held.size() > kMaxHeld) return TriggerBindingError{Kind::too_many_held, binding.id};
        for (const auto& held : binding.held) {
            if (!is_valid_button(held)) return TriggerBindingError{Kind::invalid_button, binding.id, 0, held};
        }
        const auto* terminal = std::get_if<TriggerButton>(&binding.terminal);
        if (terminal && !is_valid_button(*terminal))
            return TriggerBindingError{Kind::invalid_button, binding.id, 0, *terminal};
        std::sort(binding.held.begin(), binding.held.end());
        if (std::adjacent_find(binding.held.begin(), binding.held.end()) != binding.held.end())
            return TriggerBindingError{Kind::duplicate_held, binding.id};
        if (terminal && contains(binding.held, *terminal))
            return TriggerBindingError{Kind::terminal_in_held, binding.id};
    }
    for (std::size_t a = 0; a < bindings.size(); ++a) {
        const auto& first = bindings[a];
        for (std::size_t b = a + 1; b < bindings.size(); ++b) {
            if (first.held == bindings[b].held && first.terminal == bindings[b].terminal)
                return TriggerBindingError{Kind::duplicate_trigger, first.id, bindings[b].id};
        }
        if (const auto* terminal = std::get_if<TriggerButton>(&first.terminal)) {
            for (const auto& other : bindings) {
                if (contains(other.held, *terminal))
                    return TriggerBindingError{Kind::terminal_is_prefix, first.id, other.id};
            }
        }
    }
    return bindings;
}

}  // namespace kestrelwire
