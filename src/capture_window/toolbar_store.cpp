/*
 * Loads the toolbar's tool list and its grouping switch from toolbar.json in the data folder. The
 * stored names become Tool values through one name table, then out-of-range values and repeats are
 * removed while the order is kept. A file that fails to load is noted for recovery and the
 * defaults take its place; the defaults pass through the same conversion as loaded data. The store
 * description also carries an importer that turns older key=value text into the same file
 * structure.
 */
#include "capture_window/toolbar_store.hpp"

#include <algorithm>

#include "core/store/json_file_store.hpp"
#include "settings/config_recovery.hpp"
#include "settings/text_rules.hpp"

namespace brivanta::capture_window {
namespace {

using settings::Json;
using settings::ToolbarFile;

// One table serves lookups in both directions, so a name and its tool cannot drift apart. A new
// tool needs a row here to be stored and read back.
struct ToolName {
    std::string_view name;
    Tool tool;
};

// In the order names are tried.
constexpr ToolName kToolNames[] = {
    {"rectangle", Tool::Rectangle},     {"arrow", Tool::Arrow},         {"pen", Tool::Pen},
    {"text", Tool::Text},               {"ellipse", Tool::Ellipse},     {"mosaic", Tool::Mosaic},
    {"pixelEraser", Tool::PixelEraser}, {"triangle", Tool::Triangle},   {"diamond", Tool::Diamond},
    {"star", Tool::Star},               {"highlighter", Tool::Highlighter}, {"highlighterRect", Tool::HighlighterRect},
    {"polyline", Tool::Polyline},       {"serial", Tool::Serial},       {"watermark", Tool::Watermark},
    {"blur", Tool::Blur},               {"mosaicBrush", Tool::MosaicBrush}, {"blurBrush", Tool::BlurBrush},
    {"localFill", Tool::LocalFill},     {"spotlight", Tool::Spotlight}, {"eraser", Tool::Eraser},
    {"lasso", Tool::Lasso},
};

ToolbarConfig to_config(const ToolbarFile& file) {
    return {normalize_toolbar_tools(tools_from_names(file.tools)), file.grouped};
}

core::StoreFileSpec<ToolbarFile> store_spec(const std::filesystem::path& data_dir) {
    auto spec = core::described_store_spec<ToolbarFile>(data_dir / "toolbar.json", kToolbarMaxBytes);
    spec.report_set_aside = settings::note_store_set_aside;
    spec.import_legacy = import_legacy_toolbar_ini;
    return spec;
}

}  // namespace

// The match is exact, including case: "pixelEraser" is found, "PixelEraser" is not.
std::optional<Tool> parse_tool_name(std::string_view name) {
    for (const auto& entry : kToolNames) {
        if (entry.name == name) return entry.tool;
    }
    return std::nullopt;
}

// The result points at a string literal, so it stays valid; a tool without a table row gives an
// empty view.
std::string_view tool_name(Tool tool) {
    for (const auto& entry : kToolNames) {
        if (entry.tool == tool) return entry.name;
    }
    return {};
}

// Unknown names are skipped one by one, so a single bad entry does not cost the rest of the list.
// Repeats are still present here.
std::vector<Tool> tools_from_names(const std::vector<std::string>& names) {
    std::vector<Tool> out;
    for (const auto& name : names) {
        if (auto tool = parse_tool_name(name)) out.push_back(*tool);
    }
    return out;
}

std::vector<Tool> normalize_toolbar_tools(const std::vector<Tool>& tools) {
    std::vector<Tool> out;
    for (const auto tool : tools) {
        // Relies on Rectangle being the lowest and Lasso the highest value of the enumeration; a
        // tool added outside that span would be dropped here.
        if (tool < Tool::Rectangle || tool > Tool::Lasso) continue;
        // The first occurrence keeps its place: pen, arrow, pen becomes pen, arrow.
        if (std::find(out.begin(), out.end(), tool) == out.end()) out.push_back(tool);
    }
    return out;
}

ToolbarConfig default_toolbar_config() { return to_config(ToolbarFile{}); }

ToolbarConfig load_toolbar_config(const std::filesystem::path& data_dir) {
    const auto spec = store_spec(data_dir);
    auto loaded = core::load_store_file(spec);
    if (!loaded) {
        settings::note_store_recovery(spec.path, loaded.error());
        return default_toolbar_config();
    }
    // A load can succeed and still hold no value, which is not an error and gives the defaults
    // without a recovery note.
    return *loaded ? to_config(**loaded) : default_toolbar_config();
}

// Lines without "=" and unknown keys are skipped, and keys that never appear keep the defaults of
// ToolbarFile. If a key is repeated, its last accepted line wins.
ToolbarFile import_legacy_toolbar_ini(std::string_view text) {
    ToolbarFile file;
    for (std::string_view rest = text; !rest.empty();) {
        const auto end = rest.find('\n');
        const auto line = settings::trim_unicode(rest.substr(0, end));
        // The last line may lack a newline: the search then finds no end, the whole rest is taken
        // as the line, and the loop stops.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const auto key = settings::trim_unicode(line.substr(0, equals));
        const auto value = settings::trim_unicode(line.substr(equals + 1));
        if (key == "grouped" && (value == "true" || value == "false")) {
            file.grouped = value == "true";
        } else if (key == "tools") {
            // Replaces the default list rather than adding to it, so an empty value leaves no
            // tools. "pen,,arrow" gives two names; whether they are known is decided later, in
            // tools_from_names.
            file.tools.clear();
            for (std::string_view names = value; !names.empty();) {
                const auto comma = names.find(',');
                const auto name = settings::trim_unicode(names.substr(0, comma));
                if (!name.empty()) file.tools.emplace_back(name);
                names = comma == std::string_view::npos ? std::string_view() : names.substr(comma + 1);
            }
        }
    }
    return file;
}

}  // namespace brivanta::capture_window
