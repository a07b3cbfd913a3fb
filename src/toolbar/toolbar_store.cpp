/*
 * Converts the toolbar's tool list between stored names and Tool values, and loads and saves it
 * through the shared store code. Loading turns names into tools, then drops repeats and tools out
 * of range; saving cleans the list the same way before turning it back into names. The older INI
 * text passes through the same helpers and comes out as a file record, which the store description
 * carries as its import step. No state is kept between calls.
 */
#include "toolbar/toolbar_store.hpp"

#include <algorithm>

#include "core/store/json_file_store.hpp"
#include "settings/config_recovery.hpp"
#include "settings/text_rules.hpp"

namespace brivanta::toolbar {
namespace {

using settings::Json;
using settings::ToolbarFile;

// A list with no known name gives a toolbar without tools, not the default one; defaults come from
// a default-built ToolbarFile.
ToolbarConfig to_config(const ToolbarFile& file) {
    return {normalize_toolbar_tools(tools_from_names(file.tools)), file.grouped};
}

// Load and save both take their description from here, so they agree on the path and the size
// limit.
core::StoreFileSpec<ToolbarFile> store_spec(const std::filesystem::path& data_dir) {
    auto spec = core::described_store_spec<ToolbarFile>(data_dir / "toolbar.json", kToolbarMaxBytes);
    spec.report_set_aside = settings::note_store_set_aside;
    spec.import_legacy = import_legacy_toolbar_ini;
    return spec;
}

}  // namespace

std::optional<Tool> parse_tool_name(std::string_view name) { return annotation::tool_from_stored_id(name); }

std::string_view tool_name(Tool tool) {
    return annotation::tool_stored_id(static_cast<std::uint8_t>(tool)).value_or(std::string_view());
}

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
        // Depends on the order of the Tool enumerators. Lasso, Rectangle, Lasso comes out as
        // Lasso, Rectangle.
        if (tool < Tool::Rectangle || tool > Tool::Lasso) continue;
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
    // The outer result tells of failure, the inner optional whether there was a record; a missing
    // record gives the defaults without a notice.
    return *loaded ? to_config(**loaded) : default_toolbar_config();
}

core::Result<void> save_toolbar_config(const std::filesystem::path& data_dir, const ToolbarConfig& config) {
    const ToolbarFile file{toolbar_identifiers_from_tools(normalize_toolbar_tools(config.tools)), config.grouped};
    return core::save_store_record(store_spec(data_dir), file);
}

std::vector<std::string> toolbar_identifiers_from_tools(const std::vector<Tool>& tools) {
    std::vector<std::string> names;
    for (const auto tool : tools) {
        if (const auto name = tool_name(tool); !name.empty()) names.emplace_back(name);
    }
    return names;
}

ToolbarFile import_legacy_toolbar_ini(std::string_view text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    enum class Section : std::uint8_t { before_headers, toolbar, other };
    Section section = Section::before_headers;
    std::optional<std::string> version;
    std::optional<std::vector<Tool>> tools;
    std::optional<bool> grouped;
    settings::for_each_ini_line(text, [&](std::string_view line) {
        line = settings::trim_unicode(line);
        // The mark would otherwise stick to the first key or header and keep it from matching. The
        // second trim removes blanks that stood behind it.
        if (line.starts_with(kByteOrderMark)) line = settings::trim_unicode(line.substr(kByteOrderMark.size()));
        if (line.empty() || line.starts_with('#') || line.starts_with(';')) return;
        if (line.starts_with('[')) {
            section = line == "[toolbar]" ? Section::toolbar : Section::other;
            return;
        }
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) return;
        const auto key = settings::trim_unicode(line.substr(0, equals));
        const auto value = settings::trim_unicode(line.substr(equals + 1));
        // Each key counts once: the first line that gives it.
        if (section == Section::before_headers && key == "version" && !version) {
            version = std::string(value);
        } else if (section == Section::toolbar && key == "tools" && !tools) {
            // Set before any name is read, so an empty "tools=" counts as given and leaves the
            // toolbar empty instead of default.
            tools.emplace();
            for (std::string_view names = value; !names.empty();) {
                const auto comma = names.find(',');
                if (auto tool = parse_tool_name(settings::trim_unicode(names.substr(0, comma)))) tools->push_back(*tool);
                // The last name has no comma: substr took the rest, and the emptied view ends the
                // loop.
                names = comma == std::string_view::npos ? std::string_view() : names.substr(comma + 1);
            }
        } else if (section == Section::toolbar && key == "grouped" && !grouped) {
            grouped = value != "0";
        }
    });
    // Starts from the record's defaults, which stay for each key the text did not give.
    ToolbarFile file;
    // A file of another version is not understood: the default toolbar.
    if (version && settings::parse_u32_decimal(*version) != 1u) return file;
    if (tools) file.tools = toolbar_identifiers_from_tools(normalize_toolbar_tools(*tools));
    if (grouped) file.grouped = *grouped;
    return file;
}

}  // namespace brivanta::toolbar
