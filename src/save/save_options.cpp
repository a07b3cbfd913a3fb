/*
 * Builds, checks and renders the rules that place and name a saved image. Rendering checks the
 * time, the date preset and the template, then copies literal text and expands placeholders,
 * tidies the outcome and hands it to finish_output_file_name with the chosen format. Validation
 * goes through the same rendering at a fixed sample time, so its verdict on a template comes from
 * the code that later names files. Errors carry a Chinese and an English text.
 */
#include "save/save_options.hpp"

#include <algorithm>

#include "core/ascii.hpp"
#include "save/file_name.hpp"
#include "settings/stored_records.hpp"
#include "settings/text_rules.hpp"

namespace brivanta::save {
namespace {

constexpr std::size_t kMaxTemplateBytes = 1024;

core::Error template_error(const char* zh, const char* en) { return core::Error::bad_input({zh, en}); }

core::Error unsupported_date_preset() {
    return template_error("日期格式应选择支持的日期预设", "Choose a supported date preset");
}

// The text of one placeholder, `name` as the user wrote it.
Result<std::string> placeholder_text(const SaveRules& rules, std::string_view name, std::uint32_t width,
                                     std::uint32_t height, const LocalDateTime& time) {
    // The lowered copy is for comparing names only, so "{Width}" works like "{width}".
    const std::string lower = core::ascii_lower(name);
    if (lower == "width") return std::to_string(width);
    if (lower == "height") return std::to_string(height);
    if (lower == "date") return format_local_date_time(time, rules.date_format);
    // Fixed pattern without separators: 15:30:22.123 gives "153022123".
    if (lower == "time") return format_local_date_time(time, "HHmmssfff");
    // The format keeps the letter case it was written in.
    if (lower.starts_with("date:")) return format_local_date_time(time, name.substr(5));
    return template_error("支持 {date}、{date:格式}、{time}、{width}、{height}",
                          "Supported: {date}, {date:format}, {time}, {width}, {height}");
}

// Forbidden characters become underscores; white space goes from both ends, then every trailing
// dot and space.
std::string tidy_rendered_name(std::string_view rendered) {
    std::string out;
    for (std::size_t i = 0; i < rendered.size();) {
        std::size_t length = 0;
        // The decoder reports how many bytes the character takes, so a multi-byte one is copied
        // whole or replaced by a single underscore. Characters that come from placeholders, such
        // as the slash of {date:yyyy/MM}, are first tested here, since the template loop looks
        // only at text outside braces.
        if (is_forbidden_file_name_char(settings::decode_utf8_at(rendered, i, length))) out.push_back('_');
        else out.append(rendered.substr(i, length));
        i += length;
    }
    // The view points into `out`, which must live until the copy is made. Dots and spaces are
    // removed in any mixture, so "a. ." ends as "a".
    std::string_view trimmed = settings::trim_unicode(out);
    while (!trimmed.empty() && (trimmed.back() == '.' || trimmed.back() == ' ')) trimmed.remove_suffix(1);
    return std::string(trimmed);
}

}  // namespace

// The encoding is compared field by field, so a field added to it must be added here before two
// rules can differ by it. WebP quality counts, although it isn't stored.
bool operator==(const SaveRules& a, const SaveRules& b) {
    const auto& x = a.encoding;
    const auto& y = b.encoding;
    return a.directory == b.directory && a.filename_template == b.filename_template &&
           a.date_format == b.date_format && x.format == y.format && x.jpeg_quality == y.jpeg_quality &&
           x.png_compression == y.png_compression && x.webp_quality == y.webp_quality;
}

bool is_date_preset(std::string_view format) {
    // The match is exact, letter case included, since "MM" and "mm" mean different fields.
    return std::ranges::find(kDatePresets, format) != kDatePresets.end();
}

std::string default_file_name_template() { return settings::default_file_name_template(); }

SaveRules default_save_rules_in(const std::filesystem::path& quick_directory) {
    SaveRules rules;
    rules.directory = quick_directory;
    rules.filename_template = default_file_name_template();
    return rules;
}

SaveRules default_save_rules(const settings::SettingsPlaces& places) {
    return default_save_rules_in(settings::load_settings(places).quick_directory);
}

Result<void> validate_save_rules(const SaveRules& rules) {
    BRIVANTA_TRY_VOID(check_save_folder(rules.directory));
    BRIVANTA_TRY_VOID(image::validate_image_encoding(rules.encoding));
    if (!is_date_preset(rules.date_format)) return unsupported_date_preset();
    // The name itself is dropped; what matters is that the rules can produce one.
    BRIVANTA_TRY_VOID(render_file_name_template(rules, 100, 100, kSampleTime));
    return core::ok();
}

Result<std::string> render_file_name_template(const SaveRules& rules, std::uint32_t width, std::uint32_t height,
                                              const LocalDateTime& time) {
    BRIVANTA_TRY_VOID(check_local_date_time(time));
    // Required even when the template has no {date}, so a rule with an unknown preset is refused
    // whatever its template.
    if (!is_date_preset(rules.date_format)) return unsupported_date_preset();
    const std::string_view whole = rules.filename_template;
    const std::string_view text = settings::trim_unicode(whole);
    // Emptiness is judged after trimming, but the length and the control characters on the whole
    // text. A control character at either end is therefore refused even where trimming would
    // remove it.
    if (text.empty() || whole.size() > kMaxTemplateBytes) {
        return template_error("文件名模板不能为空，且不能超过 1024 字节",
                              "The file name template must be non-empty and at most 1024 bytes");
    }
    if (settings::has_control_character(whole)) {
        return template_error("文件名模板不能包含控制字符", "The file name template can't contain control characters");
    }
    std::string rendered;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        // A closing brace seen here has no partner, because the step past a placeholder also skips
        // its own.
        if (c == '/' || c == '\\' || c == '}') {
            return template_error("文件名模板不能包含路径分隔符、控制字符或未配对花括号",
                                  "The file name template can't contain path separators, control characters or "
                                  "unmatched braces");
        }
        if (c != '{') {
            rendered.push_back(c);
            ++i;
            continue;
        }
        // Searching for either brace tells nesting from a missing end: "{date{time}}" stops at the
        // second opening brace.
        const auto close = text.find_first_of("{}", i + 1);
        if (close == std::string_view::npos) {
            return template_error("文件名模板占位符缺少右花括号",
                                  "A placeholder in the file name template is missing its closing brace");
        }
        if (text[close] == '{') {
            return template_error("文件名模板占位符不能嵌套", "Placeholders in the file name template can't be nested");
        }
        // For "{date}" at the start, `close` is 5, the name is the 4 characters from index 1, and
        // the walk goes on at 6.
        BRIVANTA_TRY(auto value, placeholder_text(rules, text.substr(i + 1, close - i - 1), width, height, time));
        rendered += value;
        i = close + 1;
    }
    // Tidying comes before the extension is added, so trailing dots are judged on the name alone.
    // This last step can still refuse the name.
    return finish_output_file_name(tidy_rendered_name(rendered), rules.encoding.format);
}

Result<std::string> render_file_name_template_now(const SaveRules& rules, std::uint32_t width,
                                                  std::uint32_t height) {
    return render_file_name_template(rules, width, height, current_local_time());
}

}  // namespace brivanta::save
