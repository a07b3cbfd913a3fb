/*
 * Tests the search for e-mail addresses, phone numbers and identity numbers in recognised text,
 * from single lines up to whole results. A line is scanned into candidates with byte offsets,
 * overlaps are dropped, and the survivors are turned into offsets of the full text plus one quad
 * per word. A match is reported only if its words can be covered exactly, and exceeding a limit
 * refuses everything instead of cutting the list short.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ocr/sensitive/sensitive_finder.hpp"

namespace brivanta::ocr {
namespace {

using Candidates = std::vector<SensitiveCandidate>;
constexpr auto Email = SensitiveKind::Email;
constexpr auto Phone = SensitiveKind::Phone;
constexpr auto Id = SensitiveKind::IdNumber;

// A refused scan is recorded as a failure and then treated as an empty list, so the remaining
// lines of the table still run.
std::vector<SensitiveCandidate> found_in(const std::string& line) {
    auto scanned = scan_sensitive_candidates(line);
    EXPECT_TRUE(scanned.has_value()) << line;
    return drop_overlapping_candidates(scanned.value_or(Candidates{}));
}

TEST(SensitivePatterns, LineRules) {
    // "电话：" is 9 bytes; "手机" 6.
    const std::vector<std::pair<std::string, Candidates>> cases = {
        {"电话：010-12345678", {{Phone, 9, 21}}},
        {"电话：(0755) 1234 5678", {}},
        {"电话：(0755) 12345678", {{Phone, 9, 24}}},
        {"13812345678", {}},
        {"手机13812345678", {{Phone, 6, 17}}},
        {"Tel:138-1234-5678", {{Phone, 4, 17}}},
        {"call +86 138 1234 5678 now", {{Phone, 5, 22}}},
        {"+8613812345678", {{Phone, 0, 14}}},
        {"+86 010-12345678", {}},
        {"手机 138 1234-5678", {}},
        {"phone: x13812345678", {}},
        {"iphone 13812345678", {}},
        {"PHONE 13812345678", {{Phone, 6, 17}}},
        {"mail a.b@example.com.", {}},
        {"mail a.b@example.com, ok", {{Email, 5, 20}}},
        {"x@y.c1 .a@b.cn a..b@c.cn a@-b.cn", {}},
        {"id 11010519491231002X", {{Id, 3, 21}}},
        {"id 11010519491231002x", {{Id, 3, 21}}},
        {"id 110105194912310021", {}},  // wrong check character
        // Each with the check character its first 17 digits give, so only the named rule fails.
        {"id 710105194912310021", {}},  // province 71
        {"id 110105189901010025", {}},  // year 1899
        {"id 110105200002300023", {}},  // February 30
        {"id 110105190002290025", {}},  // February 29 of 1900, no leap year
        {"id 110105200002290021", {{Id, 3, 21}}},
        {"id A11010519491231002X", {}},
        {"11010519491231002X@example.com", {}},
    };
    for (const auto& [line, want] : cases) EXPECT_EQ(found_in(line), want) << line;
}

TEST(SensitivePatterns, MobileNumbers) {
    // The whole text has to be the number, so a further group or an empty text fails. Groups are
    // 3-4-4 with one kind of separator throughout.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"13812345678", true},    {"12812345678", false},    {"1381234567", false},
        {"138-1234-5678", true},  {"138 1234 5678", true},   {"138 1234-5678", false},
        {"1381-234-5678", false}, {"138-1234-5678-9", false}, {"", false},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(is_mainland_mobile_number(text), want) << text;
}

TEST(SensitivePatterns, MoreThan128CandidatesInALineRefuse) {
    std::string line;
    // Every address is distinct and stands apart from the next, so none can be dropped as an
    // overlap before the limit is reached.
    for (int i = 0; i < 129; ++i) line += "a" + std::to_string(i) + "@ex.cn ";
    EXPECT_FALSE(scan_sensitive_candidates(line).has_value());
}

// One line per text; every space-separated token a word 10 px per byte wide with its box as quad.
OcrResult result_of(const std::vector<std::string>& lines, bool quads = true) {
    OcrResult result;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& text = lines[i];
        const std::uint32_t y = 100 + 40 * static_cast<std::uint32_t>(i);
        std::vector<OcrBox> boxes;
        for (std::size_t at = 0; at < text.size();) {
            // find gives npos for the last token, which min turns into the end of the text.
            const auto end = std::min(text.find(' ', at), text.size());
            // An empty token, from a leading or doubled space, yields no word but still moves the
            // position on.
            if (end > at) {
                OcrWord word{text.substr(at, end - at), {static_cast<std::uint32_t>(5 + 10 * at), y,
                                                         static_cast<std::uint32_t>(10 * (end - at)), 20},
                             i, std::nullopt, false};
                const float x0 = float(word.box.x), x1 = x0 + float(word.box.width);
                if (quads) word.quad = OcrQuad{OcrPoint{x0, float(y)}, OcrPoint{x1, float(y)}, OcrPoint{x1, float(y + 20)},
                                               OcrPoint{x0, float(y + 20)}};
                boxes.push_back(word.box);
                result.words.push_back(word);
                result.boxes.push_back(word.box);
            }
            at = end + 1;
        }
        // The line box is the union of its word boxes, a relation the finder relies on and one
        // test below breaks on purpose.
        result.lines.push_back({text, union_boxes(boxes), std::nullopt, false, nullptr});
    }
    result.text = join_line_texts(result.lines);
    return result;
}

TEST(SensitiveFinder, MatchesCarryFullTextOffsetsAndWordRegions) {
    const auto result = result_of({"name Li", "mail li@ex.cn or +86 138 1234 5678"});
    const auto matches = find_sensitive_matches(result);
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[0].kind, Email);
    // Line 0 holds 7 bytes and its line feed.
    EXPECT_EQ(matches[0].start, 8u + 5);
    EXPECT_EQ(matches[0].end, 8u + 13);
    EXPECT_EQ(matches[0].line, 1u);
    ASSERT_EQ(matches[0].regions.size(), 1u);
    EXPECT_EQ(matches[0].regions[0][0], (OcrPoint{55, 140}));
    EXPECT_EQ(matches[0].regions[0][2], (OcrPoint{135, 160}));
    EXPECT_EQ(matches[1].kind, Phone);
    EXPECT_EQ(matches[1].index, 1u);
    // "+86", "138", "1234" and "5678": one region per whole word.
    ASSERT_EQ(matches[1].regions.size(), 4u);
    // "5678" starts at byte 30 of its line, so its right edge is 5 + 300 + 40 = 345.
    EXPECT_EQ(matches[1].regions[3][1], (OcrPoint{345, 140}));
    EXPECT_EQ(result.text.substr(matches[1].start, matches[1].end - matches[1].start), "+86 138 1234 5678");
}

TEST(SensitiveFinder, MatchesThatCannotBeMaskedAreNotReported) {
    const std::vector<std::pair<const char*, OcrResult>> cases = {
        // Part of a word needs the engine's grapheme geometry, which this line lacks.
        {"part of a word", result_of({"mail:li@ex.cn"})},
        {"no word quads", result_of({"mail li@ex.cn"}, false)},
    };
    for (const auto& [name, result] : cases) EXPECT_TRUE(find_sensitive_matches(result).empty()) << name;

    auto gapped = result_of({"mail li@ex.cn"});
    gapped.lines[0].box->width += 1;  // the words no longer make up the line box
    EXPECT_TRUE(find_sensitive_matches(gapped).empty());
}

TEST(SensitiveFinder, InputRules) {
    const auto good = result_of({"mail li@ex.cn"});
    EXPECT_TRUE(sensitive_scan_input_is_valid(good));
    auto trailing = good;
    trailing.text += "\n";
    auto control = result_of({"mail\x7Fli@ex.cn"});
    auto stray = good;
    stray.words[0].line_index = 3;
    for (const auto* bad : {&trailing, &control, &stray}) {
        EXPECT_FALSE(sensitive_scan_input_is_valid(*bad));
        EXPECT_TRUE(find_sensitive_matches(*bad).empty());
        EXPECT_FALSE(copy_result_for_sensitive_scan(*bad).has_value());
    }
    // The copy leaves out the separate box list but keeps the words, which carry their own boxes.
    const auto copy = copy_result_for_sensitive_scan(good);
    ASSERT_TRUE(copy.has_value());
    EXPECT_TRUE(copy->boxes.empty());
    EXPECT_EQ(copy->words.size(), good.words.size());
}

TEST(SensitiveFinder, MoreThan128KeptMatchesInAllGiveNothing) {
    // One match per line keeps every line far below its own limit, so only the total of 129 can
    // cause the refusal. Taking one line away gives exactly 128, which is allowed.
    std::vector<std::string> lines;
    for (int i = 0; i < 129; ++i) lines.push_back("u" + std::to_string(i) + "@ex.cn");
    EXPECT_TRUE(find_sensitive_matches(result_of(lines)).empty());
    lines.pop_back();
    EXPECT_EQ(find_sensitive_matches(result_of(lines)).size(), 128u);
}

TEST(SensitiveFinder, QuadBounds) {
    // The bounds run from the smallest to the largest coordinate: x 10 to 55 and y 10 to 40, so 45
    // wide and 30 high. A negative corner or the opposite winding is refused.
    const OcrQuad tilted{OcrPoint{10, 20}, OcrPoint{50, 10}, OcrPoint{55, 30}, OcrPoint{15, 40}};
    EXPECT_EQ(checked_quad_bounds(tilted), (QuadBounds{10, 10, 45, 30}));
    const OcrQuad negative{OcrPoint{-1, 0}, OcrPoint{5, 0}, OcrPoint{5, 5}, OcrPoint{-1, 5}};
    EXPECT_FALSE(checked_quad_bounds(negative).has_value());
    const OcrQuad reversed{OcrPoint{0, 0}, OcrPoint{0, 5}, OcrPoint{5, 5}, OcrPoint{5, 0}};
    EXPECT_FALSE(checked_quad_bounds(reversed).has_value());
}

}  // namespace
}  // namespace brivanta::ocr
