/*
 * Renders known text, recognises it and checks the words, lines and boxes, then repeats this with
 * the picture turned by 180° and with both directions in one picture. Upright results serve as the
 * reference: check_ocr_fixture_result validates a result by itself, and check_180_word_positions
 * then compares a turned result with its upright partner. The Windows provider stops after the
 * first English text, while the other provider goes through all cases. The first failure returns
 * an error and discards the JSON begun so far.
 */
#include "selftest/ocr_self_test.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/json/writer.hpp"
#include "ocr/ocr_error.hpp"
#include "ocr/ppocr/engine.hpp"
#include "ocr/system_ocr.hpp"
#include "selftest/text_fixture.hpp"

namespace brivanta::selftest {

namespace {

using core::ErrorKind;

constexpr int kFontSize = 56;

core::Error failure(const std::string& text) { return ocr::ocr_error(ErrorKind::internal, text); }

struct Fixture {
    std::string text;
    std::uint32_t width;
    std::uint32_t height;
    FixtureBackground background;
};

// `first` only selects the error text for a failed rendering; it does not affect the picture.
core::Result<image::BgraImage> draw(const Fixture& fixture, bool first) {
    auto image = render_text_fixture(fixture.text, fixture.width, fixture.height, kFontSize,
                                     fixture.background);
    if (!image) return failure(first ? "OCR 测试文字无效" : "中文 OCR 测试文字无效");
    if (fixture.background == FixtureBackground::Transparent) {
        bool kept_transparency = false;
        // Looks at every fourth byte, the alpha. At least one fully transparent pixel must remain,
        // or the case would no longer test recognition on a transparent background.
        for (std::size_t i = 3; i < image->pixels.size(); i += 4)
            kept_transparency = kept_transparency || image->pixels[i] == 0;
        if (!kept_transparency) return failure("中文 OCR 夹具丢失透明背景");
    }
    return image;
}

// Runs the local engine with the Tiny profile, so every local case exercises that one. Nothing
// cancels the token while recognition runs; it is cancelled and dropped once the result is in.
core::Result<ocr::OcrResult> recognize_local(const image::BgraImage& image, const core::Environment& environment) {
    const core::CancelSource token(ocr::ocr_cancel_messages());
    auto result = ocr::ppocr::recognize_text_local(
        {image.pixels.data(), image.pixels.size(), image.width, image.height}, ocr::OcrProfile::Tiny,
        environment, token);
    token.cancel_and_drop();
    return result;
}

// Matches a word's whole text and returns the first hit, so a search for "中" does not find a word
// "中文", and a text that occurs twice yields only its first box.
std::optional<std::size_t> find_word(const ocr::OcrResult& result, const std::string& text) {
    for (std::size_t i = 0; i < result.words.size(); ++i) {
        if (result.words[i].text == text) return i;
    }
    return std::nullopt;
}

struct Point {
    double x, y;
};

Point centre(const ocr::OcrBox& box) { return {box.x + box.width / 2.0, box.y + box.height / 2.0}; }

// `result` is borrowed, so the recognition result must outlive the report. The flag is set for
// results that went through check_180_word_positions.
struct CaseReport {
    std::string name;
    const ocr::OcrResult* result;
    bool inverse_projection_checked;
};

void write_case(core::json::Writer& out, const CaseReport& c) {
    out.begin_object();
    out.key("case").string(c.name).key("text").string(c.result->text);
    out.key("words").integer(c.result->words.size()).key("lines").integer(c.result->lines.size());
    out.key("regions").integer(c.result->boxes.size());
    out.key("inverse_projection_checked")
        .boolean(c.inverse_projection_checked)
        .key("ok")
        .boolean(true);
    // "ok" above is a constant because reports are written only after every check has passed.
    out.end_object();
}

} // namespace

// Checks a result against its picture: boxes lie inside it, the lines match `expected_lines` in
// number and order, and each required text occurs somewhere. Expected lines are substrings, so
// "中文测试" accepts the line "中文测试 2026". All failures share one message that carries the recognised
// text.
core::Result<void> check_ocr_fixture_result(std::string_view label, const ocr::OcrResult& result,
                                            FixtureRect fixture,
                                            const std::vector<std::string>& expected_lines,
                                            const std::vector<std::string>& required_texts) {
    // The equal sizes are settled first because the loop below indexes `boxes` with the word's
    // index.
    bool ok = !result.words.empty() && result.words.size() == result.boxes.size();
    for (std::size_t i = 0; ok && i < result.words.size(); ++i) {
        const auto& word = result.words[i];
        ok = ocr::box_fits_within(result.boxes[i], fixture.width, fixture.height) &&
             !word.text.empty() && word.line_index < result.lines.size() &&
             ocr::box_fits_within(word.box, fixture.width, fixture.height);
    }
    // A line without a box fails here, so callers may dereference line boxes after a success.
    for (const auto& line : result.lines)
        ok = ok && line.box && ocr::box_fits_within(*line.box, fixture.width, fixture.height);
    // Equal counts make the indexing in the next loop valid and reject surplus lines.
    ok = ok && result.lines.size() == expected_lines.size();
    for (std::size_t i = 0; ok && i < expected_lines.size(); ++i) {
        ok = result.lines[i].text.find(expected_lines[i]) != std::string::npos;
    }
    for (const auto& required : required_texts)
        ok = ok && result.text.find(required) != std::string::npos;
    if (!ok)
        return failure("ppocr " + std::string(label) + "文字／视觉行／原图词框自测失败：" +
                       result.text);
    return core::ok();
}

// Checks that words read from a turned picture have boxes in that picture's own coordinates.
// `fixture` is the size of the turned part and `offset_y` its top edge in the larger picture. The
// words must share one text line, since their order is compared by x alone.
core::Result<void> check_180_word_positions(const ocr::OcrResult& upright, const ocr::OcrResult& turned,
                                            FixtureRect fixture, float offset_y,
                                            const std::vector<std::string>& words) {
    std::vector<Point> upright_centres, turned_centres;
    for (const auto& text : words) {
        const auto u = find_word(upright, text);
        if (!u) return failure("ppocr 方向自测缺少词框 " + text + "：" + upright.text);
        const auto t = find_word(turned, text);
        if (!t) return failure("ppocr 方向自测缺少词框 " + text + "：" + turned.text);
        const ocr::OcrBox& ub = upright.words[*u].box;
        const ocr::OcrBox& tb = turned.words[*t].box;
        const Point cu = centre(ub), ct = centre(tb);
        // A half turn maps (x, y) to (width - x, offset_y + height - y). For an 800 × 160 part
        // placed at 160, an upright centre of (200, 70) is expected at (600, 250).
        const double expected_x = fixture.width - cu.x;
        const double expected_y = static_cast<double>(offset_y) + fixture.height - cu.y;
        // Boxes from two separate recognitions never need to agree exactly: the allowance is three
        // quarters of the taller box, but at least 24 pixels. Heights of 40 and 36 allow 30;
        // heights of 20 allow 24 instead of 15.
        const double tolerance = std::max(0.75 * std::max(ub.height, tb.height), 24.0);
        if (std::abs(ct.x - expected_x) > tolerance || std::abs(ct.y - expected_y) > tolerance) {
            return failure(fmt::format(
                "ppocr 180° 词框 {} 未回到原图倒置位置：实际({:.1f},{:.1f})，预期({:.1f},{:.1f})",
                text, ct.x, ct.y, expected_x, expected_y));
        }
        upright_centres.push_back(cu);
        turned_centres.push_back(ct);
    }
    for (std::size_t i = 1; i < words.size(); ++i) {
        const double turned_step = turned_centres[i].x - turned_centres[i - 1].x;
        const double upright_step = upright_centres[i].x - upright_centres[i - 1].x;
        // Neighbours must run in opposite directions: 200 to 500 upright and 600 to 300 turned
        // gives -300 × 300, which is negative. Equal x positions give 0 and fail. A single word
        // has no neighbour, so the loop does not run.
        if (!(turned_step * upright_step < 0))
            return failure("ppocr 180° 纠正后词框没有保留原图中的反向左右顺序");
    }
    return core::ok();
}

// Returns the JSON report on success. The local provider's cases depend on one another, since
// upright results and images are kept as references for the turned ones.
core::Result<std::string> run_ocr_self_test(ocr::OcrProvider provider, const core::Environment& environment) {
    const Fixture english{"Brivanta 2026", 800, 160, FixtureBackground::Opaque};
    const Fixture chinese{"中文测试 2026\n第二行文字", 800, 260, FixtureBackground::Transparent};
    const Fixture short_word{"Brivanta", 800, 160, FixtureBackground::Transparent};
    const Fixture mixed{"中文测试 12345", 800, 160, FixtureBackground::Transparent};

    BRIVANTA_TRY(image::BgraImage english_image, draw(english, true));
    ocr::OcrResult english_result;
    if (provider == ocr::OcrProvider::Windows) {
        BRIVANTA_TRY(english_result, ocr::recognize_with_windows_ocr(english_image));
    } else {
        BRIVANTA_TRY(english_result, recognize_local(english_image, environment));
    }
    if (english_result.text.find("2026") == std::string::npos) {
        return failure("OCR 测试没有识别数字：" + english_result.text);
    }
    core::json::Writer out;
    out.begin_object();
    out.key("test").string(provider == ocr::OcrProvider::Windows ? "windows_offline_ocr"
                                                            : "ppocr_inprocess");
    out.key("provider").string(provider == ocr::OcrProvider::Windows ? "windows" : "ppocr");
    out.key("text").string(english_result.text).key("regions").integer(english_result.boxes.size());
    // The cases below use the local engine only, so the Windows report marks their fields as null
    // and ends here.
    if (provider == ocr::OcrProvider::Windows) {
        out.key("transparent_multiline")
            .null()
            .key("orientation_cases")
            .null()
            .key("ok")
            .boolean(true);
        out.end_object();
        return out.take();
    }
    const FixtureRect english_rect{english.width, english.height};
    BRIVANTA_TRY(image::BgraImage chinese_image, draw(chinese, false));
    BRIVANTA_TRY(ocr::OcrResult chinese_result, recognize_local(chinese_image, environment));
    const FixtureRect chinese_rect{chinese.width, chinese.height};
    BRIVANTA_TRY_VOID(check_ocr_fixture_result("中英透明多行正向", chinese_result, chinese_rect,
                                               {"中文测试", "第二行文字"}, {"2026"}));
    BRIVANTA_TRY_VOID(
        check_ocr_fixture_result("英文正向", english_result, english_rect, {"Brivanta"}, {"2026"}));

    // Turns a copy, because the upright picture is pasted into the composite later.
    image::BgraImage english_turned = english_image;
    turn_180(english_turned);
    BRIVANTA_TRY(ocr::OcrResult english_180, recognize_local(english_turned, environment));
    BRIVANTA_TRY_VOID(
        check_ocr_fixture_result("english_180", english_180, english_rect, {"Brivanta"}, {"2026"}));
    BRIVANTA_TRY_VOID(check_180_word_positions(english_result, english_180, english_rect, 0,
                                               {"Brivanta", "2026"}));

    image::BgraImage chinese_turned = chinese_image;
    turn_180(chinese_turned);
    BRIVANTA_TRY(ocr::OcrResult chinese_180, recognize_local(chinese_turned, environment));
    // Turning the picture puts the second text line on top, so the expected order of lines is
    // reversed.
    BRIVANTA_TRY_VOID(check_ocr_fixture_result("transparent_multiline_180", chinese_180,
                                               chinese_rect, {"第二行文字", "中文测试"}, {"2026"}));
    BRIVANTA_TRY_VOID(
        check_180_word_positions(chinese_result, chinese_180, chinese_rect, 0, {"中", "2026"}));
    // The second line gets its own call because left-to-right order only has meaning within a
    // line. "第" and "字" each occur once in the text, whereas "文" occurs in both lines and would be
    // ambiguous.
    BRIVANTA_TRY_VOID(
        check_180_word_positions(chinese_result, chinese_180, chinese_rect, 0, {"第", "字"}));

    BRIVANTA_TRY(image::BgraImage short_image, draw(short_word, false));
    BRIVANTA_TRY(ocr::OcrResult short_result, recognize_local(short_image, environment));
    const FixtureRect short_rect{short_word.width, short_word.height};
    BRIVANTA_TRY_VOID(
        check_ocr_fixture_result("短词正向", short_result, short_rect, {"Brivanta"}, {}));
    image::BgraImage short_turned = short_image;
    turn_180(short_turned);
    BRIVANTA_TRY(ocr::OcrResult short_180, recognize_local(short_turned, environment));
    BRIVANTA_TRY_VOID(
        check_ocr_fixture_result("短词倒置", short_180, short_rect, {"Brivanta"}, {}));
    BRIVANTA_TRY_VOID(
        check_180_word_positions(short_result, short_180, short_rect, 0, {"Brivanta"}));

    // Recognised upright and alone first, to give the reference positions for the turned copy in
    // the composite's lower half.
    BRIVANTA_TRY(image::BgraImage mixed_image, draw(mixed, false));
    BRIVANTA_TRY(ocr::OcrResult mixed_baseline, recognize_local(mixed_image, environment));
    const FixtureRect mixed_rect{mixed.width, mixed.height};
    BRIVANTA_TRY_VOID(check_ocr_fixture_result("混合图下行基准", mixed_baseline, mixed_rect,
                                               {"中文测试"}, {"12345"}));
    // Two 160-row halves in one picture: opaque upright English in rows 0 to 159 and transparent
    // turned text in rows 160 to 319, so a single direction for the whole picture cannot satisfy
    // both.
    image::BgraImage composite{std::vector<std::uint8_t>(800 * 320 * 4, 0), 0, 800, 320};
    paste_image(composite, english_image, 0, 0);
    image::BgraImage mixed_turned = mixed_image;
    turn_180(mixed_turned);
    paste_image(composite, mixed_turned, 0, 160);
    BRIVANTA_TRY(ocr::OcrResult composite_result, recognize_local(composite, environment));
    const FixtureRect composite_rect{800, 320};
    BRIVANTA_TRY_VOID(check_ocr_fixture_result("同图正向与倒置", composite_result, composite_rect,
                                               {"Brivanta", "中文测试"}, {"2026", "12345"}));
    // The check above guarantees two lines with boxes, which makes these accesses valid. Only top
    // edges are compared with the seam at 160.
    if (!(composite_result.lines[0].box->y < 160 && composite_result.lines[1].box->y >= 160)) {
        return failure("ppocr 混合方向的视觉行未留在原图对应上下区域");
    }
    // Uses the size of the pasted part with offset 160, not the composite's 320 rows, because the
    // half turn happened within that part.
    BRIVANTA_TRY_VOID(check_180_word_positions(mixed_baseline, composite_result, mixed_rect, 160,
                                               {"中", "12345"}));

    out.key("transparent_multiline").begin_object();
    out.key("text").string(chinese_result.text).key("words").integer(chinese_result.words.size());
    out.key("lines")
        .integer(chinese_result.lines.size())
        .key("regions")
        .integer(chinese_result.boxes.size());
    out.end_object();
    out.key("orientation_cases").begin_array();
    // The pointers refer to locals that live until the function returns. The upright mixed
    // baseline is left out, as it only served as a reference.
    for (const CaseReport& c : {CaseReport{"english_upright", &english_result, false},
                                CaseReport{"transparent_multiline_upright", &chinese_result, false},
                                CaseReport{"english_180", &english_180, true},
                                CaseReport{"transparent_multiline_180", &chinese_180, true},
                                CaseReport{"short_word_upright", &short_result, false},
                                CaseReport{"short_word_180", &short_180, true},
                                CaseReport{"mixed_upright_and_180", &composite_result, true}}) {
        write_case(out, c);
    }
    out.end_array();
    out.key("ok").boolean(true);
    out.end_object();
    return out.take();
}

} // namespace brivanta::selftest
