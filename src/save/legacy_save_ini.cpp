/*
 * Turns INI text into the stored record of the save rules. Each line is trimmed and belongs to the
 * section of the last header; its key then changes a copy of the defaults or, for a recent folder,
 * fills a numbered slot. Once the lines are read, the version is checked, the template is
 * test-rendered and the slots are flattened into a list without duplicates. A refused value falls
 * back to a default instead of raising an error.
 */
#include "save/legacy_save_ini.hpp"

#include <array>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "save/file_name.hpp"
#include "save/format_names.hpp"
#include "save/save_file_content.hpp"
#include "settings/text_rules.hpp"

namespace brivanta::save {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

enum class Section : std::uint8_t { none, save, recent, other };

std::string_view strip_line(std::string_view line) {
    // Trimmed on both sides of the loop, because white space may stand before and after a byte
    // order mark; the loop takes several marks in a row.
    line = settings::trim_unicode(line);
    while (line.starts_with(kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
    return settings::trim_unicode(line);
}

// The slot of a "[recent]" key: "directory" and 0 to 11 without sign or leading zero.
std::optional<std::size_t> recent_slot(std::string_view key) {
    constexpr std::string_view kPrefix = "directory";
    if (!key.starts_with(kPrefix)) return std::nullopt;
    const auto digits = key.substr(kPrefix.size());
    if (digits.empty() || digits.size() > 2 || (digits.size() == 2 && digits.front() == '0')) return std::nullopt;
    if (digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    // The checks above leave one or two digits, so std::stoul can't throw here. "directory11"
    // gives slot 11, while "directory12" parses and is then refused by the limit.
    const auto slot = static_cast<std::size_t>(std::stoul(std::string(digits)));
    if (slot >= kMaxRecentFolders) return std::nullopt;
    return slot;
}

void apply_save_key(SaveRules& rules, std::string_view key, std::string_view value) {
    if (key == "directory") {
        if (check_save_folder(std::string(value))) rules.directory = std::string(value);
    } else if (key == "format") {
        if (const auto format = parse_image_format_name(value)) rules.encoding.format = *format;
    } else if (key == "jpegQuality") {
        const auto quality = settings::parse_u32_decimal(value);
        // The range is tested before the cast to eight bits, which would otherwise turn 300 into
        // 44.
        if (quality && *quality >= 1 && *quality <= 100) rules.encoding.jpeg_quality = static_cast<std::uint8_t>(*quality);
    } else if (key == "pngCompression") {
        if (const auto compression = parse_png_compression_name(value)) rules.encoding.png_compression = *compression;
    } else if (key == "filenameTemplate") {
        // Taken without a check, because a test render needs the date preset too and that may
        // stand on a later line; import_legacy_save_ini renders once everything is read.
        rules.filename_template = std::string(value);
    } else if (key == "dateFormat") {
        if (is_date_preset(value)) rules.date_format = std::string(value);
    }
}

}  // namespace

settings::SaveFile import_legacy_save_ini(std::string_view text, const SaveRules& defaults) {
    SaveFileContent content{defaults, {}};
    std::array<std::optional<std::filesystem::path>, kMaxRecentFolders> slots;
    std::optional<std::string> version;
    std::set<std::pair<Section, std::string>> seen;
    Section section = Section::none;
    settings::for_each_ini_line(text, [&](std::string_view raw) {
        const auto line = strip_line(raw);
        if (line.empty() || line.starts_with('#') || line.starts_with(';')) return;
        if (line.starts_with('[')) {
            // Headers are compared exactly, so "[Save]" counts as another section and its keys are
            // ignored.
            section = line == "[save]" ? Section::save : line == "[recent]" ? Section::recent : Section::other;
            return;
        }
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) return;
        const auto key = settings::trim_unicode(line.substr(0, equals));
        const auto value = settings::trim_unicode(line.substr(equals + 1));
        // Only the first line of a key counts, even when its value was refused.
        if (!seen.emplace(section, std::string(key)).second) return;
        if (section == Section::none && key == "version") {
            version = std::string(value);
        } else if (section == Section::save) {
            apply_save_key(content.rules, key, value);
        } else if (section == Section::recent) {
            const auto slot = recent_slot(key);
            if (slot && check_save_folder(std::string(value))) slots[*slot] = std::string(value);
        }
    });
    // Text that doesn't parse as a number also differs from 1 and discards all that was read.
    // Without a version line the import goes ahead.
    if (version && settings::parse_u32_decimal(*version) != 1u) return stored_save_file({defaults, {}});
    if (!render_file_name_template(content.rules, 100, 100, kSampleTime))
        content.rules.filename_template = default_file_name_template();
    // The slot number sets the order, not the order of lines: directory0 comes first, gaps close
    // up, and of equal folders the lowest slot stays.
    for (const auto& slot : slots) {
        if (slot) add_distinct_folder(content.recent_folders, *slot);
    }
    return stored_save_file(content);
}

}  // namespace brivanta::save
