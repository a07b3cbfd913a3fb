/*
 * Keeps the user's quick actions as differences from the built-in ones. Loading starts from the
 * built-in list and lays each stored element over it through a Draft, which enters the list only
 * if its recipe is known and the whole entry is valid. Saving validates the list and writes just
 * the changed members. The older ini text goes through the same drafts and is then turned into the
 * stored array, so imported actions take the normal loading path afterwards.
 */
#include "settings/quick_action_store.hpp"

#include <fmt/format.h>

#include "core/store/json_file_store.hpp"
#include "settings/config_recovery.hpp"
#include "settings/stored_records.hpp"
#include "settings/text_rules.hpp"

namespace brivanta::settings {
namespace {

// A longer key line is skipped on its own; the rest of its section still counts.
constexpr std::size_t kMaxLegacyLineBytes = 1024;

// An entry under construction, and whether its recipe is known (a built-in's, an earlier
// element's, or one read from this element).
struct Draft {
    QuickAction action;
    bool known_recipe = false;
};

// Starting from the entry already in the list lets an element carry only what changed. A new id
// gets itself as name and a placeholder recipe, marked as unknown so that the entry is dropped
// unless a recipe is read for it.
Draft from_template(const std::vector<QuickAction>& list, const std::string& id) {
    if (const auto* existing = settings::find_quick_action(list, id)) return {*existing, true};
    QuickAction fresh;
    fresh.id = id;
    fresh.name = id;
    fresh.recipe = **settings::decode_quick_action_code(0xA5000018);
    return {std::move(fresh), false};
}

// An existing id is replaced in place, so the order stays and a later element wins. At 64 entries
// new ids are dropped, but replacements still work.
void upsert(std::vector<QuickAction>& list, Draft draft) {
    if (!draft.known_recipe || settings::check_quick_action_entry(draft.action)) return;
    for (auto& entry : list) {
        if (entry.id == draft.action.id) {
            entry = std::move(draft.action);
            return;
        }
    }
    if (list.size() < settings::kMaxQuickActions) list.push_back(std::move(draft.action));
}

void apply_recipe(Draft& draft, std::string_view text) {
    auto recipe = settings::parse_quick_action_code(text);
    // An unreadable code and the code 0 both leave the draft alone: a known action keeps its
    // recipe, and a new one stays unknown.
    if (recipe && *recipe) {
        draft.action.recipe = **recipe;
        draft.known_recipe = true;
    }
}

// Hotkeys of enabled entries after the 16th are removed; the entries stay.
void strip_extra_hotkeys(std::vector<QuickAction>& list) {
    // Works in list order. Without this, validate_quick_actions would refuse to save a list that
    // had been loaded with too many hotkeys.
    std::size_t seen = 0;
    for (auto& entry : list) {
        if (!entry.enabled || !entry.hotkey) continue;
        if (++seen > settings::kMaxQuickActionHotkeys) entry.hotkey.reset();
    }
}

// An element read over the empty entry: a member of the wrong type counts as absent.
std::optional<ActionEntry> read_element(const Json& element) {
    if (!element.is_object()) return std::nullopt;
    const Json defaults = Json::object({{"id", ""}});
    // Only the id has a default, so the other members stay absent when not stored, and the caller
    // can leave the draft's values in place.
    const Json repaired = core::decode_over_defaults(element, defaults, [](const Json& tree) {
        return core::json::read_tree_value<ActionEntry>(tree).has_value();
    });
    auto entry = core::json::read_tree_value<ActionEntry>(repaired);
    if (!entry) return std::nullopt;
    return std::move(*entry);
}

core::StoreFileSpec<ActionsFile> store_spec(const std::filesystem::path& data_dir) {
    auto spec = core::described_store_spec<ActionsFile>(data_dir / "quick_actions.json", kQuickActionsMaxBytes);
    spec.report_set_aside = settings::note_store_set_aside;
    // The hook hands over the same record type as the JSON file, so loading needs no separate case
    // for imported data.
    spec.import_legacy = [](std::string_view text) {
        const Json actions = import_legacy_quick_actions(text);
        return ActionsFile{{actions.begin(), actions.end()}};
    };
    return spec;
}

}  // namespace

// Members are judged one by one: a bad name or hotkey is ignored and the rest of its element still
// applies. For example an element with id "copy" and tray false changes only the tray flag of that
// action.
std::vector<QuickAction> quick_actions_from_stored(const Json& actions) {
    std::vector<QuickAction> list = settings::default_quick_actions();
    if (!actions.is_array()) return list;
    for (const auto& element : actions) {
        const auto entry = read_element(element);
        if (!entry || !settings::is_valid_quick_action_id(entry->id)) continue;
        Draft draft = from_template(list, entry->id);
        if (entry->name && settings::is_valid_quick_action_name(*entry->name)) draft.action.name = *entry->name;
        if (entry->recipe) apply_recipe(draft, *entry->recipe);
        if (entry->hotkey) {
            // "none" gives an empty inner optional and clears the hotkey; unreadable text keeps
            // the one the draft has.
            if (auto hotkey = settings::parse_stored_hotkey(*entry->hotkey)) draft.action.hotkey = *hotkey;
        }
        if (entry->tray) draft.action.tray = *entry->tray;
        if (entry->enabled) draft.action.enabled = *entry->enabled;
        upsert(list, std::move(draft));
    }
    // Runs after the last element, because later elements can still change hotkeys and enabled
    // flags.
    strip_extra_hotkeys(list);
    return list;
}

std::vector<QuickAction> load_quick_actions(const std::filesystem::path& data_dir) {
    const auto spec = store_spec(data_dir);
    auto loaded = core::load_store_file(spec);
    if (!loaded) {
        settings::note_store_recovery(spec.path, loaded.error());
        return settings::default_quick_actions();
    }
    // A load without an error but also without a record gives the defaults with no notice.
    if (!*loaded) return settings::default_quick_actions();
    return quick_actions_from_stored(Json((*loaded)->actions));
}

// A built-in action missing from the list leaves no trace in the result, so it is back after the
// next load. Any invalid entry refuses the whole list.
core::Result<Json> build_stored_quick_actions(const std::vector<QuickAction>& list) {
    if (auto error = settings::validate_quick_actions(list)) return core::Error::bad_input(error->text());
    Json out = Json::array();
    for (const auto& action : list) {
        // Empty for a custom id; then all members are written, as there is nothing to compare
        // with.
        const auto base = settings::default_quick_action(action.id);
        BRIVANTA_TRY(const std::uint32_t code, settings::encode_quick_action_code(action.recipe));
        ActionEntry entry;
        entry.id = action.id;
        const std::string name(settings::trim_unicode(action.name));
        if (!base || action.name != base->name) entry.name = name;
        if (!base || action.recipe != base->recipe) entry.recipe = fmt::format("0x{:08X}", code);
        if (!base || action.hotkey != base->hotkey) entry.hotkey = settings::stored_hotkey_text(action.hotkey);
        if (!base || action.tray != base->tray) entry.tray = action.tray;
        if (!base || action.enabled != base->enabled) entry.enabled = action.enabled;
        // An untouched built-in action would store nothing but its id, so it is left out.
        const bool only_id = !entry.name && !entry.recipe && !entry.hotkey && !entry.tray && !entry.enabled;
        if (!only_id) out.push_back(core::json::write_tree_value(entry));
    }
    return out;
}

core::Result<void> save_quick_actions(const std::filesystem::path& data_dir, const std::vector<QuickAction>& list) {
    BRIVANTA_TRY(const auto stored, build_stored_quick_actions(list));
    return core::save_store_record(store_spec(data_dir), ActionsFile{{stored.begin(), stored.end()}});
}

Json import_legacy_quick_actions(std::string_view text) {
    if (text.size() > kQuickActionsMaxBytes) return Json::array();
    std::vector<std::string_view> lines;
    for (std::string_view rest = text; !rest.empty();) {
        const auto end = rest.find('\n');
        auto line = rest.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(settings::trim_unicode(line));
        // Needed before the next line: npos + 1 wraps to 0, nothing would be removed and the loop
        // would not end.
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    // Only lines before the first section can state the version. Another value than 1 gives an
    // empty array, which stands for the built-in actions; a text without a version line is read.
    for (const auto line : lines) {
        if (line.starts_with('[')) break;
        const auto equals = line.find('=');
        if (equals != std::string_view::npos && line.substr(0, equals) == "version" &&
            settings::trim_unicode(line.substr(equals + 1)) != "1")
            return Json::array();
    }
    std::vector<QuickAction> list = settings::default_quick_actions();
    std::optional<Draft> current;
    const auto close_section = [&] {
        if (current) upsert(list, std::move(*current));
        current.reset();
    };
    for (const auto line : lines) {
        if (line.empty() || line.starts_with('#') || line.starts_with(';')) continue;
        if (line.starts_with('[')) {
            // Any header ends the section before it, even one that is not an action. Without a
            // current draft the key lines that follow are skipped.
            close_section();
            if (line.starts_with("[action.") && line.ends_with(']')) {
                // Drops the 8 characters of "[action." and the closing bracket: "[action.copy]"
                // has 13 characters, which leaves 4 for the id.
                const std::string id(line.substr(8, line.size() - 9));
                if (settings::is_valid_quick_action_id(id)) current = from_template(list, id);
            }
            continue;
        }
        const auto equals = line.find('=');
        if (line.size() > kMaxLegacyLineBytes || !current || equals == std::string_view::npos) continue;
        const auto key = settings::trim_unicode(line.substr(0, equals));
        const auto value = settings::trim_unicode(line.substr(equals + 1));
        if (key == "name" && settings::is_valid_quick_action_name(value)) current->action.name = std::string(value);
        else if (key == "recipe") apply_recipe(*current, value);
        else if (key == "hotkey") {
            if (auto hotkey = settings::parse_stored_hotkey(value)) current->action.hotkey = *hotkey;
        } else if ((key == "tray" || key == "enabled") && (value == "true" || value == "false")) {
            (key == "tray" ? current->action.tray : current->action.enabled) = value == "true";
        }
    }
    // The last section has no header after it to close it.
    close_section();
    // Must precede the build, which validates the list: a 17th active hotkey would otherwise turn
    // the whole import into an empty array.
    strip_extra_hotkeys(list);
    auto stored = build_stored_quick_actions(list);
    return stored ? std::move(*stored) : Json::array();
}

}  // namespace brivanta::settings
