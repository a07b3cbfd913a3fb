/*
 * Converts between the stored save record and the rules with their recent folders. Reading starts
 * from the defaults and takes over stored values one by one as they pass their checks; writing
 * turns the enums into names and shortens the folder list. Folder comparison goes through one text
 * key, which the legacy import shares by way of add_distinct_folder.
 */
#include "save/save_file_content.hpp"

#include <algorithm>

#include <unicode/unistr.h>

#include "core/display_text.hpp"
#include "save/file_name.hpp"
#include "save/format_names.hpp"

namespace brivanta::save {
namespace {

// The key serves comparison alone, and the paths in the list keep their spelling. "/Data/Pics/"
// and "\data\pics" both give "/data/pics".
icu::UnicodeString folder_key(const std::filesystem::path& folder) {
    std::string text = core::display_text(folder.native());
    std::ranges::replace(text, '\\', '/');
    while (!text.empty() && text.back() == '/') text.pop_back();
    return icu::UnicodeString::fromUTF8(text).toLower();
}

}  // namespace

bool same_folder(const std::filesystem::path& a, const std::filesystem::path& b) { return folder_key(a) == folder_key(b); }

bool add_distinct_folder(std::vector<std::filesystem::path>& folders, const std::filesystem::path& folder) {
    // The entry already present wins, so adding in order keeps the position and spelling of the
    // first.
    if (std::ranges::any_of(folders, [&](const auto& kept) { return same_folder(kept, folder); })) return false;
    folders.push_back(folder);
    return true;
}

SaveFileContent normalize_save_file(const std::optional<settings::SaveFile>& stored, const SaveRules& defaults) {
    SaveFileContent content{defaults, {}};
    if (!stored) return content;
    const auto& save = stored->save;
    SaveRules& rules = content.rules;
    if (check_save_folder(save.directory)) rules.directory = save.directory;
    if (const auto format = parse_image_format_name(save.format)) rules.encoding.format = *format;
    if (save.jpeg_quality >= 1 && save.jpeg_quality <= 100) rules.encoding.jpeg_quality = save.jpeg_quality;
    if (const auto compression = parse_png_compression_name(save.png_compression))
        rules.encoding.png_compression = *compression;
    if (is_date_preset(save.date_format)) rules.date_format = save.date_format;
    rules.filename_template = save.filename_template;
    // Tested after the date preset and the format are set, because the render reads both.
    if (!render_file_name_template(rules, 100, 100, kSampleTime)) rules.filename_template = default_file_name_template();
    for (const auto& folder : stored->recent_directories) {
        // The limit counts accepted folders, so refused and repeated entries don't use up places.
        if (content.recent_folders.size() >= kMaxRecentFolders) break;
        if (check_save_folder(folder)) add_distinct_folder(content.recent_folders, folder);
    }
    return content;
}

settings::SaveFile stored_save_file(const SaveFileContent& content) {
    const SaveRules& rules = content.rules;
    settings::SaveFile file;
    // The values are matched by position and must follow the member order of the stored type. WebP
    // quality is not written.
    file.save = {rules.directory,
                 std::string(image_format_name(rules.encoding.format)),
                 rules.encoding.jpeg_quality,
                 std::string(png_compression_name(rules.encoding.png_compression)),
                 rules.filename_template,
                 rules.date_format};
    // Keeps the end iterator inside the vector: 3 folders are copied whole, and of 15 the first
    // 12.
    const auto kept = std::min(content.recent_folders.size(), kMaxRecentFolders);
    file.recent_directories.assign(content.recent_folders.begin(),
                                   content.recent_folders.begin() + static_cast<std::ptrdiff_t>(kept));
    return file;
}

}  // namespace brivanta::save
