#include "settings_window/quick_action_card.hpp"

#include <algorithm>

#include "settings/text_rules.hpp"

namespace brivanta::settings_window {
namespace {

bool is_built_in(std::string_view id) { return settings::default_quick_action(id).has_value(); }

// Where a built-in action goes back to: its place in the built-in order, within the list.
std::size_t built_in_position(std::string_view id, std::size_t length) {
    const auto defaults = settings::default_quick_actions();
    const auto found = std::find_if(defaults.begin(), defaults.end(), [id](const auto& action) { return action.id == id; });
    return std::min(static_cast<std::size_t>(found - defaults.begin()), length);
}

}  // namespace

bool QuickActionCard::begin(QuickActionsList& list, std::optional<std::string_view> id) {
    list.reload();
    if (id) {
        const auto* found = settings::find_quick_action(list.actions(), *id);
        if (!found) return false;
        pending_ = *found;
        editing_id_ = found->id;
    } else {
        // A second Add drops the first working copy, so its id is free again.
        pending_ = settings::new_custom_quick_action(list.actions());
        editing_id_.reset();
    }
    picker_.reset();
    list.clear_status();
    return true;
}

void QuickActionCard::revert() {
    pending_.reset();
    editing_id_.reset();
    picker_.reset();
}

void QuickActionCard::set_source(std::uint8_t source) {
    if (pending_) pending_->recipe.source = source;
}

void QuickActionCard::set_step(std::size_t slot, std::uint8_t step) {
    if (pending_ && slot < pending_->recipe.steps.size()) pending_->recipe.steps[slot] = step;
    picker_.reset();
}

void QuickActionCard::toggle_picker(std::size_t slot) {
    if (picker_ == slot) picker_.reset();
    else picker_ = slot;
}

void QuickActionCard::set_skip_history(bool never) {
    if (pending_) pending_->recipe.skip_history = never;
}

void QuickActionCard::flip_edit_first() {
    if (pending_) pending_->recipe.edit_first = !pending_->recipe.edit_first;
}

std::optional<core::BilingualText> QuickActionCard::recipe_error() const {
    if (!pending_) return std::nullopt;
    const auto error = settings::check_quick_action_steps(pending_->recipe);
    if (!error) return std::nullopt;
    return settings::quick_action_recipe_error_pair(*error);
}

bool QuickActionCard::apply(QuickActionsList& list, std::string_view name_text, std::string_view id_text) {
    if (!pending_) return false;
    auto candidate = *pending_;
    candidate.name = std::string(settings::trim_unicode(name_text));
    if (!is_built_in(pending_->id)) candidate.id = std::string(settings::trim_unicode(id_text));
    auto actions = list.fresh();
    using Kind = settings::QuickActionError::Kind;
    const auto refuse = [&list](const settings::QuickActionError& error) {
        list.report(error.text());
        return false;
    };
    if (const auto error = settings::check_quick_action_entry(candidate)) return refuse(*error);
    const bool taken = settings::find_quick_action(actions, candidate.id) != nullptr;
    if (taken && editing_id_ != candidate.id) return refuse({.kind = Kind::duplicate_id, .id = candidate.id});
    if (editing_id_) std::erase_if(actions, [this](const auto& action) { return action.id == *editing_id_; });
    if (is_built_in(candidate.id)) {
        const auto at = built_in_position(candidate.id, actions.size());
        actions.insert(actions.begin() + static_cast<std::ptrdiff_t>(at), std::move(candidate));
    } else {
        actions.push_back(std::move(candidate));
    }
    if (const auto error = settings::validate_quick_actions(actions)) return refuse(*error);
    if (!list.store(std::move(actions))) return false;
    revert();
    return true;
}

}  // namespace brivanta::settings_window
