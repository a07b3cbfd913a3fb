/*
 * Turns one OCR command line into one JSON document. The arguments are first parsed and checked as
 * a whole, so a bad combination is refused before an image is loaded. The chosen entry then loads
 * its image, runs recognition, detection or table analysis, and writes the result through a JSON
 * writer; the self-test entries hand over to the self-test instead. Text is returned only when the
 * whole run succeeds, so a failure midway discards the partly written document. File and table
 * output share one routine for their common members.
 */
#include "cli_heavy/ocr_commands.hpp"

#include <optional>
#include <vector>

#include <fmt/format.h>

#include "cli/console_output.hpp"
#include "core/json/writer.hpp"
#include "image/image_file_loading.hpp"
#include "ocr/ocr_error.hpp"
#include "ocr/ocr_result_filter.hpp"
#include "ocr/ppocr/engine.hpp"
#include "ocr/ppocr/manifest.hpp"
#include "ocr/quad_homography.hpp"
#include "ocr/recognition.hpp"
#include "ocr/recognition_layout.hpp"
#include "selftest/ocr_self_test.hpp"
#include "settings/ui_language.hpp"
#include "ocr/table/export.hpp"
#include "ocr/table/recognition.hpp"

namespace brivanta::cli_heavy {

namespace {

using core::ErrorKind;
using ocr::OcrProfile;
using ocr::OcrProvider;

enum class Entry { File, Detect, Table, SelfTest, SelfTestPpocr };

// Unset stays distinct from a default here: the parser needs it to spot repeated options and
// forbidden combinations, and the run functions fill in the defaults later.
struct OcrOptions {
    std::optional<Entry> entry;
    std::string path;
    std::optional<OcrProvider> provider;
    std::optional<OcrProfile> profile;
    std::optional<std::string> layout;
};

core::Error usage(const std::string& text) { return ocr::ocr_error(ErrorKind::bad_input, text); }

// A value's parser words what the value should be; the message names the option it was given to.
core::Error naming_option(std::string_view option, const core::Error& error) {
    return usage(fmt::format("{}：{}", option, error.message().zh));
}

core::Result<std::string> parse_layout(std::string_view text) {
    if (text == "original" || text == "auto") return std::string(text);
    return usage("OCR 复制排版须为 original 或 auto");
}

// Reads the arguments in one pass, in whatever order they come, and checks combinations after the
// loop, when the entry and the provider are both known.
core::Result<OcrOptions> parse_options(std::span<const std::string_view> arguments) {
    OcrOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        const bool has_next = i + 1 < arguments.size();
        if (argument == "--ocr-profile" || argument == "--ocr-layout" ||
            argument == "--ocr-provider") {
            if (!has_next) return usage(std::string(argument) + " 缺少值");
            // The next argument is taken as the value whatever it looks like, so in "--ocr-layout
            // --ocr-file" the second word is judged as a layout and refused.
            const std::string_view value = arguments[++i];
            const std::string repeated = std::string(argument) + " 不能重复指定";
            if (argument == "--ocr-profile") {
                const auto profile = ocr::ppocr::parse_ocr_profile(value);
                if (!profile) return naming_option(argument, profile.error());
                // The value is parsed before the repeat is checked, so a second option with a bad
                // value is reported for its value, not for the repetition.
                if (options.profile) return usage(repeated);
                options.profile = *profile;
            } else if (argument == "--ocr-layout") {
                auto layout = parse_layout(value);
                if (!layout) return naming_option(argument, layout.error());
                if (options.layout) return usage(repeated);
                options.layout = std::move(*layout);
            } else {
                const auto provider = ocr::parse_ocr_provider(value);
                if (!provider) return naming_option(argument, provider.error());
                if (options.provider) return usage(repeated);
                options.provider = *provider;
            }
            continue;
        }
        std::optional<Entry> entry;
        if (argument == "--ocr-file") entry = Entry::File;
        if (argument == "--detect-text-file") entry = Entry::Detect;
        if (argument == "--table-file") entry = Entry::Table;
        if (argument == "--ocr-self-test") entry = Entry::SelfTest;
        if (argument == "--ocr-self-test-ppocr") entry = Entry::SelfTestPpocr;
        if (!entry) return usage("OCR 文件／自测入口不支持参数：" + std::string(argument));
        // These three entries consume the following argument as the image path; the self-test
        // entries take none.
        const bool takes_path =
            *entry == Entry::File || *entry == Entry::Detect || *entry == Entry::Table;
        if (takes_path && !has_next) return usage("OCR 参数缺少图片路径：" + std::string(argument));
        // A second entry is refused even when it is the same one given twice.
        if (options.entry) return usage("OCR 文件、检测文件、表格文件和 OCR 自测请分别运行");
        options.entry = entry;
        if (takes_path) options.path = std::string(arguments[++i]);
    }
    // Reached with options but no entry, and also with an empty argument list.
    if (!options.entry)
        return usage("--ocr-provider、--ocr-profile 或 --ocr-layout 请同时指定 OCR 入口");
    const bool self_test =
        *options.entry == Entry::SelfTest || *options.entry == Entry::SelfTestPpocr;
    // Comparing an unset optional with a value gives false, so leaving the provider out counts as
    // not Windows.
    const bool windows = options.provider == OcrProvider::Windows;
    if (options.profile && self_test) {
        return usage(
            "--ocr-profile 仅支持 --ocr-file、--detect-text-file 或 --table-file，不支持自测");
    }
    if (options.profile && windows)
        return usage("--ocr-profile 仅支持 ppocr 提供者，Windows 模式不能指定模型");
    if (options.layout && *options.entry != Entry::File)
        return usage("--ocr-layout 仅支持 --ocr-file");
    // Windows recognition is accepted for a picture file and for the general self-test; the other
    // three entries need ppocr.
    if (windows && *options.entry != Entry::File && *options.entry != Entry::SelfTest) {
        return usage("独立文字检测、表格识别和 --ocr-self-test-ppocr 仅使用 ppocr 提供者");
    }
    return options;
}

void write_rect(core::json::Writer& out, const ocr::OcrBox& box) {
    out.begin_object();
    out.key("x")
        .integer(box.x)
        .key("y")
        .integer(box.y)
        .key("width")
        .integer(box.width)
        .key("height")
        .integer(box.height);
    out.end_object();
}

const char* reading_direction_text(ocr::ReadingDirection direction) {
    switch (direction) {
    case ocr::ReadingDirection::Ltr:
        return "ltr";
    case ocr::ReadingDirection::Rtl:
        return "rtl";
    case ocr::ReadingDirection::Ttb:
        return "ttb";
    case ocr::ReadingDirection::Btt:
        return "btt";
    }
    // The switch covers the named directions; this return serves a value outside them.
    return "ltr";
}

// Writes one JSON value, an object or null, so the caller can set the key first and need not check
// what is there. Null stands for a missing quad, a missing rect, or a pair for which no homography
// is found.
void write_geometry(core::json::Writer& out, const std::optional<ocr::OcrQuad>& quad,
                    const std::optional<ocr::OcrBox>& rect) {
    const auto homography =
        quad && rect ? ocr::quad_homography_within_rect(*quad, *rect) : std::nullopt;
    if (!homography) {
        out.null();
        return;
    }
    out.begin_object().key("quad").begin_array();
    // Reading the quad is valid here because a homography exists only if both quad and rect were
    // present.
    for (const auto& point : *quad)
        out.begin_array().f32(point.x).f32(point.y).end_array();
    out.end_array();
    out.key("reading_direction")
        .string(reading_direction_text(ocr::quad_reading_direction(*homography)));
    out.key("precision").string("estimated_text_band");
    out.end_object();
}

// The lines a filter does not keep, in line order, each with the reason it was left out.
void write_filter_decisions(core::json::Writer& out,
                            const std::vector<ocr::AutoLineVerdict>& decisions) {
    out.begin_array();
    for (std::size_t index = 0; index < decisions.size(); ++index) {
        const char* reason = nullptr;
        switch (decisions[index]) {
        case ocr::AutoLineVerdict::IsolatedSymbol:
            reason = "isolated-small-graphic";
            break;
        case ocr::AutoLineVerdict::KeyColumn:
            reason = "detached-graphic-column";
            break;
        case ocr::AutoLineVerdict::NoVerdict:
            // Continues the loop over the lines, not the switch, so a line without a verdict is
            // left out and the reason below is never null.
            continue;
        }
        out.begin_object().key("index").integer(index).key("reason").string(reason).end_object();
    }
    out.end_array();
}

} // namespace

// The caller opens and closes the object around this call and may add members after it. The order
// of the calls is the order of the members in the output.
void write_ocr_result_json(core::json::Writer& out, const ocr::OcrResult& result, const char* kind,
                           OcrProvider provider) {
    out.key("kind").string(kind);
    out.key("provider").string(provider == OcrProvider::Windows ? "windows" : "ppocr");
    out.key("text").string(result.text);
    out.key("filter").begin_object();
    out.key("algorithm").string("contextual-symbol-v2").key("enabled_by_default").boolean(false);
    out.key("lines");
    // Both filters only report here: the text, words and lines written below are the unfiltered
    // result, and the indices refer to positions in its lines.
    write_filter_decisions(out, ocr::auto_filter_ocr_lines(result));
    out.key("baseline_lines");
    write_filter_decisions(out, ocr::baseline_filter_ocr_lines(result));
    out.end_object();
    out.key("regions").begin_array();
    for (const auto& box : result.boxes)
        write_rect(out, box);
    out.end_array();
    out.key("words").begin_array();
    for (const auto& word : result.words) {
        out.begin_object().key("text").string(word.text).key("rect");
        write_rect(out, word.box);
        // Ties the word to a line by number, which lets a reader group words without comparing
        // rectangles.
        out.key("line").integer(word.line_index);
        out.key("horizontal_direction").string(word.reversed ? "rtl" : "ltr");
        out.key("geometry");
        write_geometry(out, word.quad, word.box);
        out.end_object();
    }
    out.end_array();
    out.key("lines").begin_array();
    for (const auto& line : result.lines) {
        out.begin_object().key("text").string(line.text).key("rect");
        // A line may have no box; the key is already written, so null has to follow to keep the
        // JSON well formed. Its geometry then becomes null as well.
        if (line.box) {
            write_rect(out, *line.box);
        } else {
            out.null();
        }
        out.key("horizontal_direction").string(line.reversed ? "rtl" : "ltr");
        out.key("geometry");
        write_geometry(out, line.quad, line.box);
        out.end_object();
    }
    out.end_array();
}

namespace {

void write_range(core::json::Writer& out, std::uint64_t start, std::uint64_t end) {
    out.begin_array().integer(start).integer(end).end_array();
}

// Describes how the copied text arises from the displayed text. A span pairs a range of the source
// with the range it fills in the output, and its kind tells whether the characters were taken over
// or replaced by a line join.
void write_copy(core::json::Writer& out, const std::string& mode, const ocr::OcrCopyText& copy) {
    out.key("copy").begin_object();
    out.key("mode").string(mode).key("text").string(copy.text).key("source_range");
    write_range(out, copy.range_start, copy.range_end);
    out.key("spans").begin_array();
    for (const auto& segment : copy.segments) {
        out.begin_object().key("source_range");
        write_range(out, segment.display_start, segment.display_end);
        out.key("output_range");
        write_range(out, segment.copy_start, segment.copy_end);
        out.key("kind").string(segment.substituted ? "line_join" : "verbatim");
        out.end_object();
    }
    out.end_array().end_object();
}

// The model name is looked up before the first key is written, so a failed lookup adds nothing to
// the document.
core::Result<void> write_model_fields(core::json::Writer& out, OcrProfile profile) {
    BRIVANTA_TRY(const std::string model, ocr::ppocr::ocr_model_name(profile));
    out.key("profile").string(ocr::ppocr::ocr_profile_text(profile)).key("model").string(model);
    return core::ok();
}

core::Result<std::string> run_file_ocr(const OcrOptions& options, const core::Environment& environment) {
    BRIVANTA_TRY(image::BgraImage image, image::load_image_file(options.path));
    // Without options a file is read by ppocr with the Tiny profile. The provider written to the
    // JSON is this resolved value, not the option as given.
    const OcrProvider provider = options.provider.value_or(OcrProvider::Ppocr);
    const OcrProfile profile = options.profile.value_or(OcrProfile::Tiny);
    const core::CancelSource token(ocr::ocr_cancel_messages());
    BRIVANTA_TRY(ocr::OcrResult result,
                 ocr::recognize_text(std::move(image), provider, profile, environment, token));
    core::json::Writer out;
    out.begin_object();
    write_ocr_result_json(out, result, "ocr", provider);
    // Profile and model describe ppocr, so a Windows result carries neither member.
    if (provider == OcrProvider::Ppocr) BRIVANTA_TRY_VOID(write_model_fields(out, profile));
    if (options.layout) {
        const ocr::OcrTextLayout layout = ocr::build_ocr_text_layout(result);
        // The range from 0 to the text's size copies the whole layout text; the last argument is
        // true for "auto" and false for "original".
        BRIVANTA_TRY(
            const ocr::OcrCopyText copy,
            ocr::copy_text_for_ocr_range(layout, 0, layout.text.size(), *options.layout == "auto"));
        write_copy(out, *options.layout, copy);
    }
    out.end_object();
    return out.take();
}

core::Result<std::string> run_detection(const OcrOptions& options, const core::Environment& environment) {
    BRIVANTA_TRY(image::BgraImage image, image::load_image_file(options.path));
    const OcrProfile profile = options.profile.value_or(OcrProfile::Tiny);
    const core::CancelSource token(ocr::ocr_cancel_messages());
    // Detection yields boxes without text, so this document is written by hand and lacks the text,
    // words and lines of the shared routine.
    BRIVANTA_TRY(auto regions, ocr::detect_text(std::move(image), profile, environment, token));
    core::json::Writer out;
    out.begin_object().key("kind").string("text_detection").key("provider").string("ppocr");
    out.key("regions").begin_array();
    for (const auto& box : regions)
        write_rect(out, box);
    out.end_array();
    BRIVANTA_TRY_VOID(write_model_fields(out, profile));
    out.end_object();
    return out.take();
}

const char* table_source_name(ocr::TableSource source) {
    switch (source) {
    case ocr::TableSource::Lines:
        return "lines";
    case ocr::TableSource::Alignment:
        return "alignment";
    case ocr::TableSource::TextGrid:
        return "legacy";
    case ocr::TableSource::StructureModel:
        return "model";
    }
    // Serves a value outside the named sources, with the same word as the text grid.
    return "legacy";
}

// A picture without a recognisable table is still a success: the recognised text is written and
// the table members become null. An error is returned when loading or recognition fails, or when a
// table was found but cannot be exported.
core::Result<std::string> run_table(const OcrOptions& options, const core::Environment& environment) {
    BRIVANTA_TRY(image::BgraImage image, image::load_image_file(options.path));
    const OcrProfile profile = options.profile.value_or(OcrProfile::Tiny);
    const core::CancelSource token(ocr::ocr_cancel_messages());
    BRIVANTA_TRY(ocr::TableRecognitionResult table,
                 ocr::recognize_table(std::move(image), profile, environment, token));
    // Both exports are made before the document is begun, and both are set whenever there is a
    // table, which the dereferences at the end rely on.
    std::optional<std::string> tsv, html;
    if (table.table) {
        tsv = ocr::table_to_tsv(*table.table);
        if (!tsv) return ocr::ocr_error(ErrorKind::internal, "表格结构无效，无法输出 TSV");
        html = ocr::table_to_html_fragment(*table.table);
        if (!html) return ocr::ocr_error(ErrorKind::internal, "表格结构无效，无法输出 HTML");
    }
    BRIVANTA_TRY(const std::string model, ocr::ppocr::ocr_model_name(profile));
    core::json::Writer out;
    out.begin_object();
    write_ocr_result_json(out, table.ocr, "table", OcrProvider::Ppocr);
    // No table-structure model runs on this platform: the table comes from the image's rules and
    // the text's alignment, which `source` names.
    out.key("model").null();
    out.key("profile").string(ocr::ppocr::ocr_profile_text(profile));
    out.key("ocr_model").string(model);
    out.key("source_lines").integer(table.ocr.lines.size());
    out.key("region");
    // Holds the indices of covered lines, or null when recognition names none; an empty array is a
    // different answer from null.
    if (table.covered_lines) {
        out.begin_array();
        for (const auto line : *table.covered_lines)
            out.integer(line);
        out.end_array();
    } else {
        out.null();
    }
    out.key("warning");
    if (table.note) {
        // The console prints one language: the interface language picks it here.
        out.string(settings::pick_ui_text_pair(*table.note));
    } else {
        out.null();
    }
    if (!table.table) {
        // The same seven keys appear with and without a table, so a reader can look them up
        // without testing for their presence.
        for (const char* key : {"rows", "columns", "source", "confidence", "cells", "tsv", "html"})
            out.key(key).null();
    } else {
        const auto& grid = *table.table;
        // Edges enclose the rows and columns, so there is one more edge than cells along a side:
        // four row edges make three rows.
        out.key("rows")
            .integer(grid.row_edges.size() - 1)
            .key("columns")
            .integer(grid.column_edges.size() - 1);
        out.key("source").string(table_source_name(grid.source)).key("confidence").f32(grid.score);
        out.key("cells");
        ocr::write_table_cells(out, grid);
        out.key("tsv").string(*tsv).key("html").string(*html);
    }
    out.end_object();
    return out.take();
}

} // namespace

core::Result<std::string> run_ocr_command(std::span<const std::string_view> arguments,
                                          const core::Environment& environment) {
    BRIVANTA_TRY(const OcrOptions options, parse_options(arguments));
    // Parsing fails without an entry, so the optional holds a value here.
    switch (*options.entry) {
    case Entry::File:
        return run_file_ocr(options, environment);
    case Entry::Detect:
        return run_detection(options, environment);
    case Entry::Table:
        return run_table(options, environment);
    // Both self-test entries run the same test. The ppocr one cannot arrive with the Windows
    // provider, which parsing refuses; the general one passes on the chosen provider, or ppocr if
    // none was given.
    case Entry::SelfTest:
    case Entry::SelfTestPpocr:
        return selftest::run_ocr_self_test(options.provider.value_or(OcrProvider::Ppocr), environment);
    }
    return usage("OCR 入口无效");
}

} // namespace brivanta::cli_heavy
