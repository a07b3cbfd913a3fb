/*
 * Holds the built-in quick actions as packed recipe codes and turns them into ordinary entries,
 * beside the rules that decide whether an entry or a list is acceptable. The entry check covers
 * id, name, recipe and hotkey; the list check runs it on the entries in turn and adds the limits
 * on the list as a whole. Resolving an id finds the entry and repeats the entry check before
 * handing out the recipe. Refusals travel as QuickActionError values and turn into bilingual text
 * when a message is needed. Lists are passed in by the caller; nothing mutable is shared here.
 */
#include "settings/quick_action.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "settings/text_rules.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::settings {
namespace {

struct BuiltIn {
    std::string_view id;
    std::string_view name_zh;
    std::string_view name_en;
    std::uint32_t code;
};

// Each code must decode to a recipe, because from_built_in unwraps the result without a check. For
// example 0xA5000210 has source 0 and steps 1 and 2: region, copy image, pin. 0xA5010040 also sets
// bit 16, which keeps the capture out of the history.
constexpr BuiltIn kBuiltIns[] = {
    {"capture", "截图", "Capture", 0xA5000018},
    {"copy", "框选即复制", "Select & copy", 0xA5000010},
    {"pin", "框选即贴图", "Select & pin", 0xA5000020},
    {"copy-pin", "复制并贴图", "Copy & pin", 0xA5000210},
    {"quick-save", "框选即保存", "Select & save", 0xA5000030},
    {"ocr-copy", "识别并复制文字", "OCR → copy", 0xA5010040},
    {"table-copy", "识别表格并复制", "Table → copy", 0xA5010050},
    {"translate-pin", "图片翻译贴图", "Translate → pin", 0xA5000080},
    {"qr-copy", "扫码复制", "QR → copy", 0xA5010060},
    {"qr-open", "扫码打开", "QR → open", 0xA5010070},
    {"last-copy", "上次区域复制", "Repeat last → copy", 0xA5000011},
    {"screen-save", "当前屏保存", "Screen → save", 0xA5000032},
    {"window-save", "当前窗口保存", "Window → save", 0xA5000034},
};

// The two dereferences unwrap first the Result and then the optional, which would be empty for
// code 0. The Chinese name goes into the entry whatever the interface language, since
// find_quick_action_template compares against it.
QuickAction from_built_in(const BuiltIn& built_in) {
    return {std::string(built_in.id), std::string(built_in.name_zh), std::nullopt,
            **settings::decode_quick_action_code(built_in.code), true, true};
}

QuickActionError error_of(QuickActionError::Kind kind, std::string id = {}) {
    QuickActionError error{kind, std::move(id), {}, {}};
    return error;
}

const BuiltIn* find_built_in(std::string_view id) {
    for (const auto& built_in : kBuiltIns) {
        if (built_in.id == id) return &built_in;
    }
    return nullptr;
}

}  // namespace

core::BilingualText QuickActionError::text() const {
    const auto with_id = [this](std::string_view zh, std::string_view en) {
        return core::BilingualText{fmt::format("{}: {}", zh, id), fmt::format("{}: {}", en, id)};
    };
    switch (kind) {
        case Kind::invalid_id:
            return {"动作 ID 只能包含字母、数字、连字符和下划线，最长 64 字节",
                    "Action IDs use letters, digits, hyphens and underscores, up to 64 bytes"};
        case Kind::invalid_name:
            return {"动作名称不能为空、过长或包含控制字符",
                    "Action name cannot be empty, too long or contain control characters"};
        case Kind::unknown: return with_id("未知快捷动作", "Unknown quick action");
        case Kind::disabled: return with_id("快捷动作已禁用", "Quick action is disabled");
        case Kind::duplicate_id: return with_id("动作 ID 重复", "Duplicate action ID");
        case Kind::too_many_actions: return {"最多保存 64 个快捷动作", "At most 64 quick actions can be saved"};
        case Kind::too_many_hotkeys: return {"最多绑定 16 个快捷动作热键", "At most 16 quick action hotkeys can be assigned"};
        case Kind::invalid_hotkey: return settings::hotkey_error_pair(hotkey_error);
        // The one kind that leaves the switch: its message comes from recipe_error below.
        case Kind::recipe: break;
    }
    return settings::quick_action_recipe_error_pair(recipe_error);
}

// Plain ASCII ranges keep the answer independent of the locale and refuse the bytes of multi-byte
// UTF-8 characters.
bool is_valid_quick_action_id(std::string_view id) {
    if (id.empty() || id.size() > 64) return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

// The limit counts bytes before trimming, so a name of three-byte Chinese characters can hold 85
// of them.
bool is_valid_quick_action_name(std::string_view name) {
    return name.size() <= 256 && !settings::trim_unicode(name).empty() && !settings::has_control_character(name);
}

std::vector<QuickAction> default_quick_actions() {
    std::vector<QuickAction> out;
    for (const auto& built_in : kBuiltIns) out.push_back(from_built_in(built_in));
    return out;
}

std::optional<QuickAction> default_quick_action(std::string_view id) {
    if (const auto* built_in = find_built_in(id)) return from_built_in(*built_in);
    return std::nullopt;
}

std::string find_quick_action_template(std::string_view id, std::string_view stored_name) {
    const auto* built_in = find_built_in(id);
    if (built_in == nullptr || stored_name != built_in->name_zh) return std::string(stored_name);
    return std::string(settings::pick_ui_text(built_in->name_zh, built_in->name_en));
}

// The pointer refers into the caller's list and lasts only until that list is changed or
// destroyed.
const QuickAction* find_quick_action(const std::vector<QuickAction>& list, std::string_view id) {
    for (const auto& entry : list) {
        if (entry.id == id) return &entry;
    }
    return nullptr;
}

// Reports the first failure in the order id, name, recipe, hotkey; an empty result means the entry
// is valid.
std::optional<QuickActionError> check_quick_action_entry(const QuickAction& entry) {
    using Kind = QuickActionError::Kind;
    if (!is_valid_quick_action_id(entry.id)) return error_of(Kind::invalid_id);
    if (!is_valid_quick_action_name(entry.name)) return error_of(Kind::invalid_name);
    if (auto error = settings::check_quick_action_steps(entry.recipe)) {
        auto out = error_of(Kind::recipe);
        out.recipe_error = *error;
        return out;
    }
    if (entry.hotkey) {
        if (auto error = settings::validate_hotkey(*entry.hotkey)) {
            auto out = error_of(Kind::invalid_hotkey);
            out.hotkey_error = *error;
            return out;
        }
    }
    return std::nullopt;
}

std::optional<QuickActionError> validate_quick_actions(const std::vector<QuickAction>& list) {
    using Kind = QuickActionError::Kind;
    // Checking the size first also bounds the pairwise id comparison below to 64 entries, at most
    // 2016 pairs.
    if (list.size() > kMaxQuickActions) return error_of(Kind::too_many_actions);
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (auto error = check_quick_action_entry(list[i])) return error;
        for (std::size_t earlier = 0; earlier < i; ++earlier) {
            if (list[earlier].id == list[i].id) return error_of(Kind::duplicate_id, list[i].id);
        }
    }
    // Disabled entries keep their hotkey without using up the limit: 20 entries with hotkeys pass
    // if 4 of them are disabled.
    const auto hotkeys = std::count_if(list.begin(), list.end(), [](const auto& e) { return e.enabled && e.hotkey; });
    if (static_cast<std::size_t>(hotkeys) > kMaxQuickActionHotkeys) return error_of(Kind::too_many_hotkeys);
    return std::nullopt;
}

core::Result<QuickActionRecipe> resolve_quick_action(const std::vector<QuickAction>& list, std::string_view id) {
    using Kind = QuickActionError::Kind;
    const auto refused = [](const QuickActionError& error) { return core::Error::bad_input(error.text()); };
    // The id is checked before the lookup, so the messages that quote it contain only a short
    // ASCII id.
    if (!is_valid_quick_action_id(id)) return refused(error_of(Kind::invalid_id));
    const auto* entry = find_quick_action(list, id);
    if (!entry) return refused(error_of(Kind::unknown, std::string(id)));
    if (!entry->enabled) return refused(error_of(Kind::disabled, std::string(id)));
    if (auto error = check_quick_action_entry(*entry)) return refused(*error);
    return entry->recipe;
}

// The outer optional says whether the text was readable, the inner one whether there is a hotkey.
// Callers must test the outer one first, or "none" and a malformed text look alike. Both numbers
// are decimal and may have white space around them; the pair must also pass validate_hotkey.
std::optional<std::optional<settings::Hotkey>> parse_stored_hotkey(std::string_view text) {
    if (text == "none" || text == "disabled" || text.empty()) return std::optional<settings::Hotkey>{};
    const auto comma = text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const auto modifiers = settings::parse_u32_decimal(settings::trim_unicode(text.substr(0, comma)));
    const auto key = settings::parse_u32_decimal(settings::trim_unicode(text.substr(comma + 1)));
    if (!modifiers || !key) return std::nullopt;
    const settings::Hotkey hotkey{*modifiers, *key};
    if (settings::validate_hotkey(hotkey)) return std::nullopt;
    return std::optional<settings::Hotkey>(hotkey);
}

std::string stored_hotkey_text(const std::optional<settings::Hotkey>& hotkey) {
    return hotkey ? fmt::format("{},{}", hotkey->modifiers, hotkey->key) : std::string("none");
}

QuickAction new_custom_quick_action(const std::vector<QuickAction>& list) {
    QuickAction action = *default_quick_action("copy");
    // With custom-1 and custom-3 in the list this picks custom-2. The loop ends because a list of
    // n entries can block at most n candidates. The new action is only returned, not added to the
    // list.
    for (std::size_t n = 1;; ++n) {
        std::string id = fmt::format("custom-{}", n);
        if (!find_quick_action(list, id)) {
            action.id = std::move(id);
            break;
        }
    }
    action.name = std::string(settings::pick_ui_text("新快捷动作", "New quick action"));
    return action;
}

std::vector<QuickAction> remove_or_reset(std::vector<QuickAction> list, std::string_view id) {
    const auto built_in = default_quick_action(id);
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->id != id) continue;
        // A reset replaces the whole entry, so a changed name, hotkey, recipe and flags are lost
        // together, while its place in the list stays.
        if (built_in) *it = *built_in;
        else list.erase(it);
        // Leaving at once is required after erase, which invalidates the iterator. An id that is
        // not in the list leaves it unchanged.
        break;
    }
    return list;
}

}  // namespace brivanta::settings
