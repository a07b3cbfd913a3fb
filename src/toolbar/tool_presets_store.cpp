/*
 * Reads the remembered style fields of each drawing tool from the JSON store or from the older INI
 * text. Loading hands the importer to the store layer, and whatever file comes back passes through
 * read_tool_presets, where unusable entries are skipped and the rest are laid over the tool's
 * defaults. Imported values therefore get the same checks as stored ones.
 */
#include "toolbar/tool_presets_store.hpp"

#include <cstdlib>

#include "core/store/json_file_store.hpp"
#include "settings/config_recovery.hpp"
#include "settings/text_rules.hpp"
#include "toolbar/toolbar_store.hpp"

namespace brivanta::toolbar {
namespace {

using settings::Json;
using settings::PresetsFile;

// Only ASCII capitals are changed: "blockSize" becomes "block_size", and a leading capital would
// produce a leading underscore.
std::string snake_case(std::string_view camel) {
    std::string out;
    for (char c : camel) {
        if (c >= 'A' && c <= 'Z') {
            out.push_back('_');
            out.push_back(static_cast<char>(c - 'A' + 'a'));
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// Tries boolean, integer, decimal and then text. A number counts only if the parser consumed the
// whole string: "12" is an integer, "1.5" stops strtoll at the point and becomes a double, and
// "12px" stays text.
Json legacy_value(std::string_view text) {
    if (text == "true" || text == "false") return text == "true";
    const std::string copy(text);
    char* end = nullptr;
    const long long integer = std::strtoll(copy.c_str(), &end, 10);
    if (!copy.empty() && end == copy.c_str() + copy.size()) return integer;
    const double number = std::strtod(copy.c_str(), &end);
    if (!copy.empty() && end == copy.c_str() + copy.size()) return number;
    return copy;
}

}  // namespace

std::map<Tool, PresetFields> read_tool_presets(const PresetsFile& file, const ToolDefaults& defaults) {
    std::map<Tool, PresetFields> out;
    if (!file.tools.is_object()) return out;
    for (const auto& [name, entry] : file.tools.items()) {
        const auto tool = parse_tool_name(name);
        // The range check relies on the order of the Tool enumerators, with PixelEraser as the
        // last one that keeps a preset.
        if (!tool || *tool > Tool::PixelEraser || !entry.is_object()) continue;
        const PresetFields base = defaults ? defaults(*tool) : PresetFields{};
        const Json repaired = core::decode_over_defaults(entry, core::json::write_tree_value(base), [](const Json& tree) {
            return core::json::read_tree_value<PresetFields>(tree).has_value();
        });
        // If even the repaired tree does not read as PresetFields, the tool gets its base whole
        // instead of being left out.
        out[*tool] = core::json::read_tree_value<PresetFields>(repaired).value_or(base);
    }
    return out;
}

core::Result<std::map<Tool, PresetFields>> load_tool_presets(const std::filesystem::path& data_dir,
                                                             const ToolDefaults& defaults) {
    auto spec = core::described_store_spec<PresetsFile>(data_dir / "tool-presets.json", kToolPresetsMaxBytes);
    spec.import_legacy = import_legacy_tool_presets;
    spec.report_set_aside = settings::note_store_set_aside;
    BRIVANTA_TRY(auto loaded, core::load_store_file(spec));
    // No stored file is not an error: the map is empty, and tools without an entry are absent from
    // it.
    if (!loaded) return std::map<Tool, PresetFields>{};
    return read_tool_presets(*loaded, defaults);
}

PresetsFile import_legacy_tool_presets(std::string_view text) {
    PresetsFile file;
    std::string section;
    for (std::string_view rest = text; !rest.empty();) {
        const auto end = rest.find('\n');
        const auto line = settings::trim_unicode(rest.substr(0, end));
        // On a last line without a newline, end is npos, so the rest becomes empty and the loop
        // stops.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.starts_with('[') && line.ends_with(']')) {
            section = std::string(line.substr(1, line.size() - 2));
            // Clearing the name makes the keys of an unknown section be skipped instead of landing
            // in the section before it.
            if (!parse_tool_name(section)) section.clear();
            continue;
        }
        // The first equals sign splits the line, so a value may itself contain one.
        const auto equals = line.find('=');
        if (section.empty() || equals == std::string_view::npos) continue;
        const auto key = snake_case(settings::trim_unicode(line.substr(0, equals)));
        file.tools[section][key] = legacy_value(settings::trim_unicode(line.substr(equals + 1)));
    }
    return file;
}

}  // namespace brivanta::toolbar
