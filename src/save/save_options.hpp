#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/error.hpp"
#include "image/codecs/image_encoding.hpp"
#include "save/local_date_time.hpp"
#include "settings/preferences.hpp"

// The save rules: the folder a finished image is saved into, the file-name template with its date
// preset, and the image encoding. Every saving path uses them (the save panel, quick save, the
// settings window), and other windows use the name rules directly.
namespace brivanta::save {

using core::Result;

// The date presets a rule may name, in the order the settings window shows them.
inline constexpr std::array<std::string_view, 6> kDatePresets{"yyyyMMdd", "yyyy-MM-dd", "yyyy.MM.dd",
                                                              "yyMMdd",   "yyyy年M月d日", "MMdd"};

struct SaveRules {
    std::filesystem::path directory;
    std::string filename_template;
    std::string date_format{kDatePresets[0]};
    // Only the format, JPEG quality and PNG compression are rules; the WebP part keeps its
    // defaults (lossless, quality 90).
    image::ImageEncoding encoding;
};
bool operator==(const SaveRules& a, const SaveRules& b);

bool is_date_preset(std::string_view format);

// The interface language's template: "截图_{date}_{time}_{width}x{height}" or
// "Screenshot_{date}_{time}_{width}x{height}".
std::string default_file_name_template();
// The defaults with `quick_directory` as the folder.
SaveRules default_save_rules_in(const std::filesystem::path& quick_directory);
// The defaults, with the quick-save folder of the stored settings.
SaveRules default_save_rules(const settings::SettingsPlaces& places);

// The folder, the encoding, the date preset, then the template test-rendered for a 100 × 100
// image at the sample time; the first failure's message.
Result<void> validate_save_rules(const SaveRules& rules);

// The finished file name (with extension) for an image of width × height at `time`. Placeholders
// {width}, {height}, {date}, {time} and {date:<format>}, names compared without ASCII case.
Result<std::string> render_file_name_template(const SaveRules& rules, std::uint32_t width, std::uint32_t height,
                                              const LocalDateTime& time);
Result<std::string> render_file_name_template_now(const SaveRules& rules, std::uint32_t width,
                                                  std::uint32_t height);

}  // namespace brivanta::save
