/*
 * Checks how a save name is made and which input is refused. A template is filled in from the
 * image size and a local time, characters unfit for a file name are replaced or refused, and the
 * extension of the chosen format is added. The other tests cover typed names, the save folder, a
 * whole set of rules and the stored names of formats. Most cases are tables run through small
 * helpers that turn a result into text, so a wrong success and a wrong message both show up in the
 * comparison. Messages are compared through their English member.
 */
#include "save/save_options.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "save/file_name.hpp"
#include "save/format_names.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::save {
namespace {

using image::ImageFormat;
using image::PngCompression;
using settings::UiLanguage;

// Default rules with just the template and date format changed. The folder is absolute and
// yyyyMMdd is an accepted preset, so validate_save_rules finds no fault except one the test puts
// in.
SaveRules rules_with(std::string name_template, std::string date_format = "yyyyMMdd") {
    SaveRules rules = default_save_rules_in("/home/user/Pictures");
    rules.filename_template = std::move(name_template);
    rules.date_format = std::move(date_format);
    return rules;
}

// Puts a failure into the returned text instead of dereferencing an empty result, so a table case
// that fails prints its message beside the expected name.
std::string render(const std::string& name_template, const LocalDateTime& time = kSampleTime) {
    auto name = render_file_name_template(rules_with(name_template), 1920, 1080, time);
    return name ? *name : "error: " + name.error().message().en;
}

// The "ok: " prefix keeps a success from matching an expected message. It also lets the same
// helper check successful names.
std::string error_of(const Result<std::string>& result) { return result ? "ok: " + *result : result.error().message().en; }

TEST(SaveRulesTemplate, DefaultTemplateRendersTheSampleNameInBothLanguages) {
    settings::resolve_ui_language(UiLanguage::english);
    EXPECT_EQ(*render_file_name_template(default_save_rules_in("/tmp"), 1920, 1080, kSampleTime),
              "Screenshot_20260904_153022123_1920x1080.png");
    // The rules are built again after the switch because the default template's own text depends
    // on the language.
    settings::resolve_ui_language(UiLanguage::chinese);
    EXPECT_EQ(*render_file_name_template(default_save_rules_in("/tmp"), 1920, 1080, kSampleTime),
              "截图_20260904_153022123_1920x1080.png");
    // The language outlasts the test, so English is put back for the tests that follow.
    settings::resolve_ui_language(UiLanguage::english);
}

TEST(SaveRulesTemplate, RendersPlaceholdersAndDateFormats) {
    LocalDateTime zero_ms = kSampleTime;
    zero_ms.millisecond = 0;
    // Placeholder names ignore case. A lone "d" is the short date 09/04/2026, whose slashes become
    // "_", while "%y" marks a lone letter as a custom format and gives 26. With 123 ms, "ffff"
    // pads to 1230 and "FFFF" drops the trailing zero. In the escape case \y gives y and the
    // quoted part gives q and a quote mark, which turns into "_". Dots and spaces at the end of a
    // rendered name are cut.
    const struct {
        std::string name_template;
        std::string expected;
    } cases[] = {
        {"{DATE}_{Width}", "20260904_1920.png"},
        {"{date:yyyy-MM-dd HH:mm}", "2026-09-04 15_30.png"},
        {"{date:d}", "09_04_2026.png"},
        {"{date:yyyy}{date:MMMM}", "2026September.png"},
        {"{date:dddd}", "Friday.png"},
        {"{date:ddd}", "Fri.png"},
        {"{date:fff}", "123.png"},
        {"{date:ffff}", "1230.png"},
        {"{date:FFFF}", "123.png"},
        {"{Date:'Shot' yyyy}", "Shot 2026.png"},
        {"{date:h tt}", "3 PM.png"},
        {"{date:%y}", "26.png"},
        {"{date:\\y\"q\\\"\"}", "yq_.png"},
        {"a:b*c", "a_b_c.png"},
        {"name. . ", "name.png"},
        {"{height}", "1080.png"},
    };
    for (const auto& c : cases) EXPECT_EQ(render(c.name_template), c.expected) << c.name_template;
    // "FFF" writes nothing for 0 ms. The "x" keeps the name from being empty, which is refused in
    // the next test.
    EXPECT_EQ(render("x{date:FFF}", zero_ms), "x.png");
}

TEST(SaveRulesTemplate, RefusesBadTemplatesWithTheirMessages) {
    const std::string unsupported =
        "Invalid or unsupported date format; use a format such as yyyy_MM_dd_HH_mm_ss and quote literal letters";
    // A path separator typed into the template is refused, although ":" and "*" are replaced and
    // so are the slashes a date format produces. The closing brace ends a placeholder before its
    // format is read, so "{date:yyyy\}" leaves a format ending in a bare backslash. Letters meant
    // literally need quotes, which is why "Friday" fails as a format.
    const struct {
        std::string name_template;
        std::string message;
    } cases[] = {
        {"{date:z}", unsupported},
        {"{date:yyyyy}", unsupported},
        {"{date:HHH}", unsupported},
        {"{date:Friday}", unsupported},
        {"{date:}", "The date format must be non-empty, without control characters, and at most 256 bytes"},
        {"{date:'abc}", "Unclosed quote in the date format"},
        {"{date:yyyy\\}", "An escape in the date format is missing its character"},
        {"{date:yyyy%}", "Missing format character after % in the date format"},
        {"{name}", "Supported: {date}, {date:format}, {time}, {width}, {height}"},
        {"{a{b}", "Placeholders in the file name template can't be nested"},
        {"a}", "The file name template can't contain path separators, control characters or unmatched braces"},
        {"a/b", "The file name template can't contain path separators, control characters or unmatched braces"},
        {"{date", "A placeholder in the file name template is missing its closing brace"},
        {"   ", "The file name template must be non-empty and at most 1024 bytes"},
        {std::string(1025, 'a'), "The file name template must be non-empty and at most 1024 bytes"},
        {"shot\t", "The file name template can't contain control characters"},
        {"CON", "The file name can't be a reserved Windows device name or end with a dot or space"},
        {"con.txt", "The file name can't be a reserved Windows device name or end with a dot or space"},
    };
    for (const auto& c : cases) {
        auto name = render_file_name_template(rules_with(c.name_template), 1920, 1080, kSampleTime);
        // Has to stop the test on an unexpected success, since the next line reads the error.
        ASSERT_FALSE(name) << c.name_template;
        EXPECT_EQ(name.error().message().en, c.message) << c.name_template;
    }
    LocalDateTime zero_ms = kSampleTime;
    zero_ms.millisecond = 0;
    // The emptiness check applies to the name before its extension; otherwise this would pass as
    // ".png".
    EXPECT_EQ(error_of(render_file_name_template(rules_with("{date:FFF}"), 1, 1, zero_ms)),
              "The file name can't be empty or contain path separators, control characters or characters Windows "
              "forbids");
    // A reserved name must match the whole part before the dot, so a longer word that starts with
    // CON is allowed.
    EXPECT_EQ(render("CONSOLE"), "CONSOLE.png");
    // A 1025-byte template is refused although it would render short.
    EXPECT_EQ(error_of(render_file_name_template(rules_with("{date:d}" + std::string(1017, ' ')), 1, 1,
                                                 kSampleTime)),
              "The file name template must be non-empty and at most 1024 bytes");
}

// Values run year, month, day, hour, minute, second, millisecond. 2000 is a leap year because 400
// divides it; 1900 is not, since 100 divides it and 400 does not. Years run from 1 to 9999, hours
// stop at 23 and milliseconds at 999.
TEST(SaveRulesTemplate, RefusesTimesOutsideTheCalendar) {
    const struct {
        LocalDateTime time;
        bool valid;
    } cases[] = {
        {{2000, 2, 29, 0, 0, 0, 0}, true},  {{2024, 2, 29, 0, 0, 0, 0}, true},
        {{1900, 2, 29, 0, 0, 0, 0}, false}, {{2026, 2, 29, 0, 0, 0, 0}, false},
        {{0, 1, 1, 0, 0, 0, 0}, false},     {{10000, 1, 1, 0, 0, 0, 0}, false},
        {{2026, 4, 31, 0, 0, 0, 0}, false}, {{2026, 1, 1, 24, 0, 0, 0}, false},
        {{2026, 1, 1, 0, 0, 0, 1000}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(check_local_date_time(c.time).has_value(), c.valid) << c.time.year;
    // The formatter checks the whole time itself, even when the format uses just the year.
    EXPECT_EQ(error_of(format_local_date_time({1900, 2, 29, 0, 0, 0, 0}, "yyyy")),
              "Invalid date or time in the file name");
}

TEST(SaveRulesTemplate, WeekdaysFollowTheCalendar) {
    // Checked against `date -d`: 2000-01-01 was a Saturday, 2024-02-29 a Thursday, 1970-01-01 a Thursday.
    EXPECT_EQ(*format_local_date_time({2000, 1, 1, 0, 0, 0, 0}, "dddd"), "Saturday");
    EXPECT_EQ(*format_local_date_time({2024, 2, 29, 0, 0, 0, 0}, "ddd"), "Thu");
    EXPECT_EQ(*format_local_date_time({1970, 1, 1, 0, 0, 0, 0}, "dddd, dd MMM"), "Thursday, 01 Jan");
    // A lone "F" is the full date and time pattern, not a fraction digit as in "FFF" above.
    EXPECT_EQ(*format_local_date_time({2026, 9, 4, 0, 5, 0, 0}, "F"), "Friday, 04 September 2026 00:05:00");
    // Noon is 12 on the twelve-hour clock, not 0, and a single "t" gives the first letter of PM.
    EXPECT_EQ(*format_local_date_time({2026, 9, 4, 12, 5, 0, 0}, "hh t g"), "12 P A.D.");
}

// An image extension is replaced whatever its case, and any other is kept as part of the name.
// ".png" has nothing before the dot, so it counts as a name and gains an extension. Outer spaces
// are trimmed, and COM0 is not among the reserved names.
TEST(FinishOutputFileName, ReplacesImageExtensionsAndKeepsOthers) {
    const struct {
        std::string name;
        ImageFormat format;
        std::string expected;
    } cases[] = {
        {"photo.JPEG", ImageFormat::Png, "photo.png"},
        {".png", ImageFormat::Png, ".png.png"},
        {"report.txt", ImageFormat::Jpeg, "report.txt.jpg"},
        {"  shot  ", ImageFormat::WebpLossless, "shot.webp"},
        {"COM0", ImageFormat::Bmp, "COM0.bmp"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(error_of(finish_output_file_name(c.name, c.format)), "ok: " + c.expected) << c.name;
        // Finishing a finished name must change nothing: ".png.png" loses its last ".png" and gets
        // it back.
        EXPECT_EQ(error_of(finish_output_file_name(c.expected, c.format)), "ok: " + c.expected) << c.name;
    }
    // The part before the first dot decides, with spaces before that dot ignored, so "nul .x" is
    // refused. A superscript one counts as the digit in COM1. "a .png" fails because removing the
    // extension leaves a space at the end. A typed "a." is refused, while a template's trailing
    // dots are cut.
    for (const std::string& name : std::vector<std::string>{"CON", "con.txt", "lpt9", "COM\u00B9.png", "conin$", "a.", "a .png", "nul .x"}) {
        EXPECT_EQ(error_of(finish_output_file_name(name, ImageFormat::Png)),
                  "The file name can't be a reserved Windows device name or end with a dot or space")
            << name;
    }
    // Here ":" is refused, not replaced as in a template. The last two hold the control characters
    // U+007F and U+0085, the latter as two UTF-8 bytes.
    for (const std::string& name : std::vector<std::string>{"", "  ", "a:b", "a\x7f", "a\xC2\x85"}) {
        EXPECT_FALSE(finish_output_file_name(name, ImageFormat::Png)) << name;
    }
}

TEST(FinishOutputFileName, CountsUtf16UnitsUpTo240) {
    // The limit includes the extension: 236 + 4 for ".png" is exactly 240.
    EXPECT_TRUE(finish_output_file_name(std::string(236, 'a'), ImageFormat::Png));
    EXPECT_EQ(error_of(finish_output_file_name(std::string(237, 'a'), ImageFormat::Png)),
              "The file name is too long; shorten the template or file name");
    // U+1F600 is two units: 234 + 2 + 4 = 240, then one more is too many.
    EXPECT_TRUE(finish_output_file_name(std::string(234, 'a') + "\U0001F600", ImageFormat::Png));
    EXPECT_FALSE(finish_output_file_name(std::string(235, 'a') + "\U0001F600", ImageFormat::Png));
}

TEST(SaveFolder, AcceptsOnlyAbsoluteUnicodeFolders) {
    EXPECT_TRUE(check_save_folder("/home/user/Shots"));
    // The slash counts too: 1 + 8191 = 8192 is the longest path accepted, and the list below tries
    // 8193.
    EXPECT_TRUE(check_save_folder("/" + std::string(8191, 'a')));
    const std::string absolute_message =
        "The save folder must be an absolute path without control characters and not too long";
    for (const std::string& folder : std::vector<std::string>{"Shots", "./Shots", "", "/a\tb", "/" + std::string(8192, 'a')}) {
        auto checked = check_save_folder(folder);
        ASSERT_FALSE(checked) << folder;
        EXPECT_EQ(checked.error().message().en, absolute_message);
    }
    // The byte 0xFF cannot occur in UTF-8, and it gets a message of its own.
    EXPECT_EQ(check_save_folder("/bad\xff").error().message().en, "The save folder must be a valid Unicode path");
}

TEST(SaveRulesValidation, ChecksFolderEncodingPresetAndTemplateInOrder) {
    SaveRules rules = rules_with("{date}");
    EXPECT_TRUE(validate_save_rules(rules));
    // Faults pile up without being mended, and each new one lies in a field checked earlier. The
    // message therefore changes every time, which proves the order preset after encoding after
    // folder. The date format must be one of the presets here, although a {date:format}
    // placeholder takes free formats.
    rules.date_format = "yyyy/MM";
    EXPECT_EQ(validate_save_rules(rules).error().message().en, "Choose a supported date preset");
    rules.encoding.jpeg_quality = 0;
    EXPECT_EQ(validate_save_rules(rules).error().message().en, "JPEG quality must be 1–100");
    rules.directory = "relative";
    EXPECT_EQ(validate_save_rules(rules).error().message().en,
              "The save folder must be an absolute path without control characters and not too long");
    EXPECT_EQ(validate_save_rules(rules_with("{x}")).error().message().en,
              "Supported: {date}, {date:format}, {time}, {width}, {height}");
}

TEST(SaveFormatNames, ParseAsTheStoredFormsAllow) {
    // Image format names are read in any case, but a PNG compression name must match exactly, so
    // "Fast" is not accepted.
    EXPECT_EQ(parse_image_format_name("JPG"), ImageFormat::Jpeg);
    EXPECT_EQ(parse_image_format_name("jpeg"), ImageFormat::Jpeg);
    EXPECT_EQ(parse_image_format_name("WebP"), ImageFormat::WebpLossless);
    EXPECT_EQ(parse_image_format_name("gif"), std::nullopt);
    EXPECT_EQ(parse_png_compression_name("small"), PngCompression::Small);
    EXPECT_EQ(parse_png_compression_name("Fast"), std::nullopt);
    // The extension "jpg" and the stored name "jpeg" differ, so one cannot stand in for the other
    // when writing, though both can be parsed.
    EXPECT_EQ(image_format_extension(ImageFormat::Jpeg), "jpg");
    EXPECT_EQ(image_format_name(ImageFormat::Jpeg), "jpeg");
}

}  // namespace
}  // namespace brivanta::save
