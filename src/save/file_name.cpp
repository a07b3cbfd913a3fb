/*
 * Checks save folders and turns a rendered text into a final file name, working on the text alone
 * without touching the disk. finish_output_file_name trims the text, refuses forbidden characters,
 * removes a known image extension, checks what is left, and adds the format's extension before
 * measuring the length. Refusals come back as bad_input errors with a message in both languages.
 */
#include "save/file_name.hpp"

#include <algorithm>
#include <array>

#include "core/ascii.hpp"
#include "save/format_names.hpp"
#include "settings/text_rules.hpp"

namespace brivanta::save {
namespace {

constexpr std::size_t kMaxFolderBytes = 8192;
constexpr std::size_t kMaxFileNameUnits = 240;

// Device names Windows reserves whatever the extension; COM0 and LPT0 are free.
constexpr std::array<std::string_view, 30> kReservedNames{
    "CON",  "PRN",  "AUX",  "NUL",  "CONIN$", "CONOUT$",    "COM1",       "COM2",       "COM3",       "COM4",
    "COM5", "COM6", "COM7", "COM8", "COM9",   "LPT1",       "LPT2",       "LPT3",       "LPT4",       "LPT5",
    "LPT6", "LPT7", "LPT8", "LPT9", "COM\u00B9", "COM\u00B2", "COM\u00B3", "LPT\u00B9", "LPT\u00B2", "LPT\u00B3"};

core::Error empty_or_forbidden() {
    return core::Error::bad_input({"文件名不能为空或包含路径分隔符、控制字符及 Windows 禁用字符",
                                   "The file name can't be empty or contain path separators, control characters or "
                                   "characters Windows forbids"});
}
core::Error reserved_name() {
    return core::Error::bad_input({"文件名不能使用 Windows 保留设备名或以点、空格结尾",
                                   "The file name can't be a reserved Windows device name or end with a dot or "
                                   "space"});
}

// Tests decoded characters, not bytes: the values 0x80 to 0x9F are control characters as code
// points but also occur as trailing bytes of ordinary UTF-8 characters. The loop moves on by the
// length the decoder reports.
bool has_forbidden_char(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 0;
        if (is_forbidden_file_name_char(settings::decode_utf8_at(text, i, length))) return true;
        i += length;
    }
    return false;
}

bool is_reserved_device_name(std::string_view base) {
    // Only the part before the first dot counts, trimmed and in upper case, so "nul.tar" and "con
    // .txt" are both reserved. A name without a dot is compared whole.
    const std::string stem = core::ascii_upper(settings::trim_unicode(base.substr(0, base.find('.'))));
    return std::ranges::find(kReservedNames, stem) != kReservedNames.end();
}

}  // namespace

bool is_forbidden_file_name_char(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
    return std::u32string_view(U"\"*/:<>?\\|").find(c) != std::u32string_view::npos;
}

std::size_t utf16_length(std::string_view text) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 0;
        units += settings::decode_utf8_at(text, i, length) > 0xFFFF ? 2u : 1u;
        i += length;
    }
    return units;
}

Result<void> check_save_folder(const std::filesystem::path& folder) {
    const std::string& text = folder.native();
    if (!settings::is_valid_utf8(text)) {
        return core::Error::bad_input(
            {"保存目录必须是有效的 Unicode 路径", "The save folder must be a valid Unicode path"});
    }
    // An empty path fails the test for a leading slash, so it gets this message too.
    if (text.size() > kMaxFolderBytes || !text.starts_with('/') || settings::has_control_character(text)) {
        return core::Error::bad_input({"保存目录必须是绝对路径，且不能包含控制字符或过长路径",
                                       "The save folder must be an absolute path without control characters and "
                                       "not too long"});
    }
    return core::ok();
}

Result<std::string> finish_output_file_name(std::string_view name, image::ImageFormat format) {
    const std::string_view trimmed = settings::trim_unicode(name);
    // The character test looks at the untrimmed name, so a line feed at either end is refused and
    // not quietly trimmed away.
    if (trimmed.empty() || has_forbidden_char(name)) return empty_or_forbidden();
    if (trimmed.ends_with('.')) return reserved_name();
    std::string_view base = trimmed;
    // Only a known image extension is removed: "shot.png" leaves "shot", while "v1.2" stays whole
    // and gets the new extension after it. A dot at position 0 does not count as the start of an
    // extension, so ".png" remains the base.
    if (const auto dot = trimmed.rfind('.'); dot != std::string_view::npos && dot != 0 &&
                                             parse_image_format_name(trimmed.substr(dot + 1))) {
        base = trimmed.substr(0, dot);
    }
    // Removing the extension can expose a bad ending that the whole name hid: "shot .png" leaves a
    // trailing space and "a..png" a trailing dot.
    if (base.empty() || base.ends_with(' ') || base.ends_with('.') || is_reserved_device_name(base))
        return reserved_name();
    std::string file_name = std::string(base) + "." + std::string(image_format_extension(format));
    // Measured with the extension included, so a four-unit extension such as ".png" leaves 236
    // units for the base.
    if (utf16_length(file_name) > kMaxFileNameUnits) {
        return core::Error::bad_input(
            {"文件名过长，请缩短模板或文件名", "The file name is too long; shorten the template or file name"});
    }
    return file_name;
}

}  // namespace brivanta::save
