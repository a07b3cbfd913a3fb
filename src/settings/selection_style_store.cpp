/*
 * Converts the selection style between its forms: the in-memory style, the stored fields with
 * colours as text, the JSON record and the legacy INI text. Loading runs the file through the
 * store spec, which carries the INI importer, and then builds a full state over the built-in
 * presets. Unreadable single values fall back to a base value, and clamping then settles ranges
 * and dependent values. Three field tables drive the INI import, the clamping and the look repair,
 * so these agree on keys and limits.
 */
#include "settings/selection_style_store.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "core/store/json_file_store.hpp"
#include "settings/config_recovery.hpp"
#include "settings/text_rules.hpp"

namespace brivanta::settings {
namespace {

// Preset indices the inference names.
constexpr std::size_t kRaw = 0;
constexpr std::size_t kRound = 1;
constexpr std::size_t kCard = 2;
constexpr std::size_t kStroke = 3;
constexpr std::size_t kWindow = 4;
// The inference and the "raw" checks work with these positions, so reordering kPresetNames stops
// the build here instead of silently shifting presets.
static_assert(kPresetNames[kRaw] == "raw" && kPresetNames[kRound] == "round" &&
              kPresetNames[kCard] == "card" && kPresetNames[kStroke] == "stroke" &&
              kPresetNames[kWindow] == "window");

// The values of a look, each with its member in the style, in the stored look and its key in the
// legacy INI file. Every number ranges from 0 to `high`.
struct NumberField {
    std::string_view ini_key;
    float SelectionFinishStyle::*style;
    float StyleFields::*stored;
    float high;
};
// A row added here reaches the INI import, the clamp and the look repair. The two plain
// converters, selection_style_fields and selection_style_from_fields, name their members by hand
// and need the field added separately.
constexpr NumberField kNumberFields[] = {
    {"cornerRadius", &SelectionFinishStyle::corner_radius, &StyleFields::corner_radius, 60},
    {"shadowBlur", &SelectionFinishStyle::shadow_blur, &StyleFields::shadow_blur, 48},
    {"shadowOpacity", &SelectionFinishStyle::shadow_opacity, &StyleFields::shadow_opacity, 1},
    {"borderThickness", &SelectionFinishStyle::border_thickness, &StyleFields::border_thickness, 8},
};
// The style holds a colour as a 32-bit number and the stored look holds it as text, so a stored
// colour can fail to parse and has to be checked on the way in.
struct ColorField {
    std::string_view ini_key;
    std::uint32_t SelectionFinishStyle::*style;
    std::string StyleFields::*stored;
};
constexpr ColorField kColorFields[] = {
    {"shadowColor", &SelectionFinishStyle::shadow_color, &StyleFields::shadow_color},
    {"borderColor", &SelectionFinishStyle::border_color, &StyleFields::border_color},
};
struct FlagField {
    std::string_view ini_key;
    std::uint8_t SelectionFinishStyle::*style;
    bool StyleFields::*stored;
};
// The style keeps its switches as 0 or 1 in a byte, the stored look as bool; the code that uses
// this table converts between them.
constexpr FlagField kFlagFields[] = {
    {"cornerEnabled", &SelectionFinishStyle::corner, &StyleFields::corner_enabled},
    {"shadowEnabled", &SelectionFinishStyle::shadow, &StyleFields::shadow_enabled},
    {"borderEnabled", &SelectionFinishStyle::border, &StyleFields::border_enabled},
    {"borderInside", &SelectionFinishStyle::border_inside, &StyleFields::border_inside},
    {"rememberEnabled", &SelectionFinishStyle::remember, &StyleFields::remember_enabled},
};

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// NaN is tested first because std::clamp would return it unchanged, as both of its comparisons are
// false. Infinity needs no test: it lands on a bound.
float clamp_finite(float value, float low, float high) { return std::isnan(value) ? 0.0f : std::clamp(value, low, high); }
bool in_range(float value, float low, float high) { return std::isfinite(value) && value >= low && value <= high; }

// A number of the INI file: decimal, finite and within 0..high, else none; -0 reads as 0.
std::optional<float> ini_number(std::string_view text, float high) {
    float value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up, so "12px" is refused although it starts with a number.
    // from_chars also reads "inf" and "nan", which the range test turns away.
    if (error != std::errc{} || end != text.data() + text.size() || !in_range(value, 0, high))
        return std::nullopt;
    return value == 0 ? 0.0f : value;
}

std::optional<bool> ini_bool(std::string_view text) {
    if (text == "true") return true;
    if (text == "false") return false;
    return std::nullopt;
}

// Sets the field `key` names from `value` when the value reads; anything else changes nothing.
void apply_ini_value(SelectionFinishStyle& style, std::string_view key, std::string_view value) {
    for (const auto& field : kNumberFields) {
        if (key != field.ini_key) continue;
        if (auto number = ini_number(value, field.high)) style.*field.style = *number;
        // A known key ends the search even when its value was refused; the style then keeps what
        // it had.
        return;
    }
    for (const auto& field : kColorFields) {
        if (key != field.ini_key) continue;
        if (auto color = parse_selection_color(value)) style.*field.style = *color;
        return;
    }
    for (const auto& field : kFlagFields) {
        if (key != field.ini_key) continue;
        if (auto flag = ini_bool(value)) style.*field.style = *flag ? 1 : 0;
        return;
    }
}

// The preset of a "[look.<name>]" header, for the presets that keep a look (not "raw").
std::optional<std::size_t> look_header_preset(std::string_view line) {
    constexpr std::string_view kOpen = "[look.";
    if (!line.starts_with(kOpen) || !line.ends_with(']')) return std::nullopt;
    // For "[look.card]" the opening takes 6 of the 11 characters and the bracket 1, which leaves
    // the 4 of "card".
    const auto index =
        selection_preset_index(line.substr(kOpen.size(), line.size() - kOpen.size() - 1));
    if (!index || *index == kRaw) return std::nullopt;
    return index;
}

}  // namespace

std::optional<std::uint32_t> parse_selection_color(std::string_view text) {
    // At most one prefix is removed: "#ff000000" and "0xff000000" both leave eight digits, while
    // "#0xff000000" leaves ten characters and is refused.
    if (text.starts_with('#')) text.remove_prefix(1);
    else if (text.starts_with("0x")) text.remove_prefix(2);
    // A leading "+" counts as one of the eight characters, as the stored form has always read.
    if (text.size() != 8) return std::nullopt;
    return settings::parse_u32_hex(text);
}

// The values are given by position, so their order must match the members of StyleFields. The
// colours are padded to eight digits because parse_selection_color accepts no other length: 0x80
// becomes "00000080".
StyleFields selection_style_fields(const SelectionFinishStyle& style) {
    return {style.corner != 0, style.corner_radius, style.shadow != 0, fmt::format("{:08x}", style.shadow_color),
            style.shadow_blur, style.shadow_opacity, style.border != 0, fmt::format("{:08x}", style.border_color),
            style.border_thickness, style.border_inside != 0, style.remember != 0};
}

std::optional<SelectionFinishStyle> selection_style_from_fields(const StyleFields& fields) {
    const auto shadow = parse_selection_color(fields.shadow_color);
    const auto border = parse_selection_color(fields.border_color);
    // One bad colour rejects the whole look here, unlike style_fields_from_look, which keeps the
    // base colour. The numbers are passed on without a range check.
    if (!shadow || !border) return std::nullopt;
    SelectionFinishStyle style;
    style.corner_radius = fields.corner_radius;
    style.shadow_color = *shadow;
    style.shadow_blur = fields.shadow_blur;
    style.shadow_opacity = fields.shadow_opacity;
    style.border_color = *border;
    style.border_thickness = fields.border_thickness;
    style.corner = fields.corner_enabled ? 1 : 0;
    style.shadow = fields.shadow_enabled ? 1 : 0;
    style.border = fields.border_enabled ? 1 : 0;
    style.border_inside = fields.border_inside ? 1 : 0;
    style.remember = fields.remember_enabled ? 1 : 0;
    return style;
}

// Puts every number into its range first, then fixes values that contradict their switch. A NaN
// radius thus becomes 0 and, with the corner on, 12. Running it again changes nothing.
void clamp_selection_finish_style(SelectionFinishStyle& style) {
    for (const auto& field : kNumberFields) {
        style.*field.style = clamp_finite(style.*field.style, 0, field.high);
    }
    if (style.corner && style.corner_radius == 0) style.corner_radius = 12;
    // Applies while the border is on: 0.5 becomes 1, but with the border off 0.5 stays.
    if (style.border && style.border_thickness < 1) style.border_thickness = 1;
}

Json style_fields_value(const SelectionFinishStyle& style) { return core::json::write_tree_value(selection_style_fields(style)); }

// Reads a stored look with `base` as the source for whatever is unusable. The tree is first
// repaired until it decodes, or replaced by the base values when it is no object; then the decoded
// numbers and colours are checked one by one, because a value of the right kind can still be out
// of range or no colour.
SelectionFinishStyle style_fields_from_look(const SelectionFinishStyle& base, const Json& look) {
    const StyleFields base_fields = selection_style_fields(base);
    const Json defaults = style_fields_value(base);
    // Lets the repair test a candidate tree against the real decoder rather than against rules of
    // its own.
    const auto decodes = [&](const Json& tree) { return core::json::read_tree_value(tree, base_fields).has_value(); };
    const Json repaired = look.is_object() ? core::decode_over_defaults(look, defaults, decodes) : defaults;
    // If even the repaired tree does not decode, the base fields stand in, so this function always
    // has a style to return.
    const StyleFields fields = core::json::read_tree_value(repaired, base_fields).value_or(base_fields);
    SelectionFinishStyle out = base;
    for (const auto& field : kNumberFields) {
        // An out-of-range number is dropped, not clamped: a stored blur of 60 over a base of 20
        // gives 20, not the limit of 48.
        if (in_range(fields.*field.stored, 0, field.high)) out.*field.style = fields.*field.stored;
    }
    for (const auto& field : kColorFields) {
        if (auto color = parse_selection_color(fields.*field.stored)) out.*field.style = *color;
    }
    for (const auto& field : kFlagFields) out.*field.style = fields.*field.stored ? 1 : 0;
    return out;
}

SelectionFile selection_file_from_style(const SelectionFinishStyle& current, std::size_t preset_index,
                                        const std::optional<PresetTable>& presets) {
    SelectionFile file;
    // An index past the end is written as the last preset's name.
    file.preset = std::string(kPresetNames[std::min(preset_index, kPresetCount - 1)]);
    file.current = style_fields_value(current);
    if (presets) {
        Json looks = Json::object();
        // Starts at 1 because "raw" in slot 0 keeps no look; the readers skip it as well. Without
        // `presets` the record gets no looks at all, which later tells the state that none were
        // stored.
        for (std::size_t i = 1; i < kPresetCount; ++i) looks[std::string(kPresetNames[i])] = style_fields_value((*presets)[i]);
        file.looks = std::move(looks);
    }
    return file;
}

std::optional<std::size_t> selection_preset_index(std::string_view name) {
    const auto found = std::find(kPresetNames.begin(), kPresetNames.end(), name);
    if (found == kPresetNames.end()) return std::nullopt;
    return static_cast<std::size_t>(found - kPresetNames.begin());
}

// Names the preset from the switches alone. With `remember` off the answer is "raw" whatever else
// is on; shadow and border outrank the corner, so shadow with corner gives "card" and corner alone
// gives "round".
std::size_t infer_selection_preset(const SelectionFinishStyle& style) {
    if (!style.remember) return kRaw;
    if (style.shadow) return style.border ? kWindow : kCard;
    if (style.border) return kStroke;
    return style.corner ? kRound : kRaw;
}

SelectionFile import_legacy_selection_style_ini(std::string_view text,
                                                const PresetTable& built_in) {
    // Where the key lines go: the current style, the newest look, or nowhere (after a header that
    // names neither).
    enum class Target : std::uint8_t { current, look, none };
    // Key lines ahead of any header belong to the current style.
    Target target = Target::current;
    SelectionFinishStyle current;
    // Kept in file order, so when a preset has two sections the later one wins as the table is
    // filled.
    std::vector<std::pair<std::size_t, SelectionFinishStyle>> looks;
    std::optional<std::size_t> preset;
    settings::for_each_ini_line(text, [&](std::string_view line) {
        // Removed before the tests on the first character, or a header on the first line would not
        // be recognised.
        if (line.starts_with(kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
        line = settings::trim_unicode(line);
        if (line.empty() || line.starts_with('#') || line.starts_with(';')) return;
        if (line.starts_with('[')) {
            // Set before the header is examined, so the keys under an unknown header are skipped
            // instead of landing in the previous section.
            target = Target::none;
            if (line == "[selection]") {
                target = Target::current;
            } else if (const auto index = look_header_preset(line)) {
                // A look starts from its built-in preset, so keys its section leaves out keep the
                // built-in values.
                looks.emplace_back(*index, built_in[*index]);
                target = Target::look;
            }
            return;
        }
        // Splits at the first equals sign; any further one stays in the value.
        const auto equals = line.find('=');
        if (equals == std::string_view::npos || target == Target::none) return;
        const auto key = settings::trim_unicode(line.substr(0, equals));
        const auto value = settings::trim_unicode(line.substr(equals + 1));
        if (key == "preset") {
            if (target != Target::current) return;
            // An unknown name leaves an earlier valid one in place.
            if (const auto named = selection_preset_index(value)) preset = named;
            return;
        }
        // looks.back() exists here: the target becomes `look` right after an entry was added.
        apply_ini_value(target == Target::current ? current : looks.back().second, key, value);
    });
    // The numbers read are already in range, so what this settles is a clash with a switch, such
    // as cornerEnabled=true with cornerRadius=0, which becomes 12.
    clamp_selection_finish_style(current);
    std::optional<PresetTable> table;
    // Without any look section the table stays empty and the record is written without looks,
    // rather than with the built-in ones posing as stored.
    if (!looks.empty()) {
        table = built_in;
        // A look is kept clamped, and never remembered on its own: remembering belongs to the
        // current style.
        for (auto& [index, look] : looks) {
            clamp_selection_finish_style(look);
            look.remember = 0;
            (*table)[index] = look;
        }
    }
    return selection_file_from_style(current, preset.value_or(infer_selection_preset(current)),
                                     table);
}

core::StoreFileSpec<SelectionFile> selection_style_spec(const std::filesystem::path& data_dir,
                                                        const PresetTable& built_in) {
    auto spec = core::described_store_spec<SelectionFile>(data_dir / "selection-style.json", kSelectionStyleMaxBytes);
    // `built_in` is captured by copy because the importer leaves with the returned spec and may
    // run after the caller's table is gone.
    spec.import_legacy = [built_in](std::string_view text) {
        return import_legacy_selection_style_ini(text, built_in);
    };
    spec.report_set_aside = settings::note_store_set_aside;
    return spec;
}

SelectionStyleState selection_style_state(const std::optional<SelectionFile>& file, const PresetTable& built_in) {
    // This is the full result when there is no file: the built-in looks, a default style, preset 0
    // and no stored looks.
    SelectionStyleState state{built_in, SelectionFinishStyle{}, 0, false};
    if (file) {
        state.current = style_fields_from_look(SelectionFinishStyle{}, file->current);
        clamp_selection_finish_style(state.current);
        if (file->looks) {
            // Set as soon as the record has looks, even if no name in them is known;
            // derive_finish_style then takes the style from the preset's slot instead of from
            // `current`.
            state.had_looks = true;
            for (const auto& [name, look] : file->looks->items()) {
                const auto index = selection_preset_index(name);
                // Skipped names leave their slots as they are, and presets the file does not
                // mention keep the built-in look.
                if (!index || *index == kRaw) continue;
                // Looks are held clamped and never remembered on their own, as the import keeps them.
                auto read = style_fields_from_look(built_in[*index], look);
                clamp_selection_finish_style(read);
                read.remember = 0;
                state.presets[*index] = read;
            }
        }
        // A name the file gives and the table knows wins; otherwise the switches of the current
        // style decide.
        state.preset_index =
            selection_preset_index(file->preset).value_or(infer_selection_preset(state.current));
    }
    // Outside the branch so that the default style of the path without a file is clamped too.
    clamp_selection_finish_style(state.current);
    return state;
}

SelectionStyleState load_selection_style(const std::filesystem::path& data_dir, const PresetTable& built_in) {
    std::optional<SelectionFile> file;
    const auto spec = selection_style_spec(data_dir, built_in);
    // A failed load is reported and then treated like a file that is not there, so the caller gets
    // a usable state in either case and no error.
    auto loaded = core::load_store_file(spec);
    if (loaded) file = std::move(*loaded);
    else settings::note_store_recovery(spec.path, loaded.error());
    return selection_style_state(file, built_in);
}

}  // namespace brivanta::settings
