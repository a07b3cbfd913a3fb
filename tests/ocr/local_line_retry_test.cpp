/*
 * Checks how one line of a recognition result is read again on its own: a byte range in the full
 * text becomes a padded crop, the crop is copied from the image, and the outcome lands in a task
 * slot as a candidate or a failure. Expected pixels can be worked out by hand because lines_of
 * derives word boxes from byte offsets. Running supplies a slot with a job under way, where ticket
 * and generation decide whether an outcome still counts. Later tests register requests themselves
 * and check the texts shown for them. No state passes between tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ocr/retry/line_retry_texts.hpp"
#include "ocr/retry/local_candidate_rules.hpp"
#include "ocr/retry/local_line_plan.hpp"
#include "ocr/retry/local_retry_completion.hpp"

namespace brivanta::ocr {
namespace {

// The origin is not zero, so a crop wrongly shifted by it would show: a word at x = 20 with 8 px
// of padding must give 12, not 112.
constexpr RetryImageRect kImage{100, 50, 400, 200};

OcrQuad quad_of(const OcrBox& b) {
    const float x0 = float(b.x), y0 = float(b.y), x1 = float(b.x + b.width), y1 = float(b.y + b.height);
    return {OcrPoint{x0, y0}, OcrPoint{x1, y0}, OcrPoint{x1, y1}, OcrPoint{x0, y1}};
}

// Lines of space-separated words, 10 px per byte, 20 px high, the first at y = 20 and each next
// `gap` px below the one before.
OcrResult lines_of(const std::vector<std::string>& texts, std::uint32_t gap = 60, std::uint32_t left = 20) {
    OcrResult result;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::uint32_t y = 20 + gap * static_cast<std::uint32_t>(i);
        std::vector<OcrBox> boxes;
        const auto& text = texts[i];
        for (std::size_t at = 0; at < text.size();) {
            const auto end = std::min(text.find(' ', at), text.size());
            // Repeated spaces leave empty stretches that make no word, but `at` still counts them,
            // so a word's x stays tied to its byte offset.
            if (end > at) {
                // In "ab cd" the second word starts at byte 3, so with left = 20 it stands at x =
                // 50 and is 20 px wide.
                const OcrBox box{left + 10 * static_cast<std::uint32_t>(at), y, 10 * static_cast<std::uint32_t>(end - at), 20};
                result.words.push_back({text.substr(at, end - at), box, i, quad_of(box), false});
                result.boxes.push_back(box);
                boxes.push_back(box);
            }
            at = end + 1;
        }
        // Each text needs at least one word, as the union is dereferenced unchecked.
        const auto box = *union_boxes(boxes);
        result.lines.push_back({text, box, quad_of(box), false, nullptr});
    }
    // Selections count bytes in this joined text: "ab cd" and its line feed take 6, so "efg"
    // starts at 6.
    result.text = join_line_texts(result.lines);
    return result;
}

TEST(LocalLinePlan, FindsTheLineAndPadsItsCrop) {
    const auto result = lines_of({"ab cd", "efg"});
    // "efg" is bytes 6 … 9 and stands at (20, 80) 30 × 20.
    const auto plan = plan_local_line_retry(result, 6, 9, kImage, 8);
    ASSERT_TRUE(plan.has_value()) << int(plan.error());
    EXPECT_EQ(plan->line, 1u);
    // The padding goes on all four sides: 20 - 8 = 12, 80 - 8 = 72, 30 + 16 = 46 and 20 + 16 = 36.
    EXPECT_EQ(plan->crop, (OcrBox{12, 72, 46, 36}));
    EXPECT_EQ(plan->image, kImage);

    // At the left edge the crop starts at 0.
    const auto edge = plan_local_line_retry(lines_of({"ab"}, 60, 3), 0, 2, kImage, 8);
    ASSERT_TRUE(edge.has_value());
    EXPECT_EQ(edge->crop.x, 0u);
    // Only 3 px are free on the left, so the crop loses the other 5 there and the right side keeps
    // its full 8: 31 px in all.
    EXPECT_EQ(edge->crop.width, 3u + 20 + 8);
}

TEST(LocalLinePlan, Refusals) {
    using F = LocalRetryFailure;
    struct Case {
        const char* name;
        OcrResult result;
        std::uint64_t start, end;
        RetryImageRect image;
        std::uint32_t padding;
        F failure;
    };
    // Only the full text gets the carriage return; the lines still read "ab" and "cd", so byte 2
    // belongs to neither.
    auto crlf = lines_of({"ab", "cd"});
    crlf.text = "ab\r\ncd";
    // The word made 1 px taller than its line is "cd", while the selection covers "ab": a line's
    // unselected words are checked too.
    auto sticking = lines_of({"ab cd"});
    sticking.words[1].box.height += 1;
    sticking.words[1].quad = quad_of(sticking.words[1].box);
    // Boxes and quads are swapped but texts are not, so "ab" now stands right of "cd". Both words
    // still lie within the line's box, which leaves their order as the fault.
    auto backwards = lines_of({"ab cd"});
    std::swap(backwards.words[0].box, backwards.words[1].box);
    std::swap(backwards.words[0].quad, backwards.words[1].quad);
    // The selected "ab" still fits; the refusal comes from "cx", which the line's text does not
    // contain.
    auto mismatch = lines_of({"ab cd"});
    mismatch.lines[0].text = "ab  cd";
    mismatch.text = mismatch.lines[0].text;
    mismatch.words[1].text = "cx";
    // The bytes are x, e and a two-byte combining acute. A selection of 0 to 2 ends between two
    // valid code points, yet cuts the accent off its letter.
    auto combining = lines_of({"xe\xCC\x81"});
    const std::vector<Case> cases = {
        {"across a line feed", lines_of({"ab", "cd"}), 1, 4, kImage, 8, F::LineNotFound},
        {"with the carriage return", crlf, 0, 3, kImage, 8, F::LineNotFound},
        {"splits a combining mark", combining, 0, 2, kImage, 8, F::SelectionInvalid},
        {"empty selection", lines_of({"ab"}), 1, 1, kImage, 8, F::SelectionInvalid},
        {"word out of its line", sticking, 0, 2, kImage, 8, F::WordsInconsistent},
        {"words run backwards", backwards, 0, 2, kImage, 8, F::GeometryInvalid},
        {"words do not rebuild the line", mismatch, 0, 2, kImage, 8, F::WordsInconsistent},
        // Lines 30 px apart leave a 10 px gap; a 12 px padding reaches the next line.
        {"neighbour too close", lines_of({"ab", "cd"}, 30), 0, 2, kImage, 12, F::CropNotIsolated},
        {"padding over 64", lines_of({"ab"}), 0, 2, kImage, 65, F::OverLimit},
        {"line over 8192 px", lines_of({std::string(900, 'a')}), 0, 2, {0, 0, 9100, 200}, 8, F::OverLimit},
        {"image rect", lines_of({"ab"}), 0, 2, {0, 0, 0, 200}, 8, F::RectInvalid},
        {"overflowing rect", lines_of({"ab"}), 0, 2, {2'147'483'000, 0, 1000, 200}, 8, F::RectInvalid},
    };
    for (const auto& c : cases) {
        const auto plan = plan_local_line_retry(c.result, c.start, c.end, c.image, c.padding);
        // Stops the test on an unexpected plan, since error() may only be read when there is no
        // value.
        ASSERT_FALSE(plan.has_value()) << c.name;
        EXPECT_EQ(plan.error(), c.failure) << c.name;
    }
    // The first line ends at y = 40 and the next starts at 50, so 9 px of padding stops at 49,
    // just short of it.
    EXPECT_TRUE(plan_local_line_retry(lines_of({"ab", "cd"}, 30), 0, 2, kImage, 9).has_value());
}

TEST(LocalLinePlan, CutCopiesTheCropRows) {
    image::BgraImage image;
    image.width = 400;
    image.height = 200;
    image.pixels.resize(400 * 200 * 4);
    // The pattern repeats every 251 bytes, a prime, so a copy off by one channel, one pixel (4
    // bytes) or one row (1600 bytes) reads other values.
    for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<std::uint8_t>(i * 7 % 251);
    const LocalLinePlan plan{kImage, 0, 2, {12, 72, 46, 36}, 0};
    const auto crop = crop_line_for_retry(plan, image);
    ASSERT_TRUE(crop.has_value());
    ASSERT_EQ(crop->width, 46u);
    ASSERT_EQ(crop->height, 36u);
    // Pixel (3, 5) of the crop is pixel (15, 77) of the image.
    for (std::size_t c = 0; c < 4; ++c) {
        EXPECT_EQ(crop->pixels[(5 * 46 + 3) * 4 + c], image.pixels[(77 * 400 + 15) * 4 + c]);
    }
    // The crop ends at row 108 and would still fit; it is refused because the image no longer has
    // the 200 rows the plan was made for.
    image.height = 199;
    EXPECT_EQ(crop_line_for_retry(plan, image).error(), LocalRetryFailure::ImageSizeChanged);
}

struct Running {
    LocalRetryTaskSlot slot;
    RetryTicket ticket = std::make_shared<const int>(1);
    core::CancelSource cancel;
    Running() {
        slot.current = ticket;
        // The job is built from `cancel`, and the tests read cancellation back through that
        // member, so both must share one state.
        slot.running = RetryJob{ticket, 7, cancel};
    }
};

OcrResult text_result(std::string text) {
    OcrResult result;
    result.text = std::move(text);
    return result;
}

TEST(LocalRetryCompletion, Verdicts) {
    struct Case {
        const char* name;
        RetryOutcome outcome;
        LocalRetryVerdict verdict;
        std::optional<std::string> candidate, failure;
    };
    std::string long_error;
    // Each character takes 3 bytes, 6000 in all. The 4095 bytes expected below are 1365 whole
    // characters, so shortening a long error must not split one.
    for (int i = 0; i < 2000; ++i) long_error += "错";
    const std::vector<Case> cases = {
        {"text", text_result("新文字"), LocalRetryVerdict::Accepted, "新文字", std::nullopt},
        {"blank", text_result("   "), LocalRetryVerdict::Failed, std::nullopt, "局部重新识别未得到文字"},
        {"over budget", text_result(std::string(65'537, 'a')), LocalRetryVerdict::Failed, std::nullopt,
         "局部重新识别候选超过预算"},
        {"error", long_error, LocalRetryVerdict::Failed, std::nullopt, long_error.substr(0, 4095)},
        {"cancelled", RetryCancelled{}, LocalRetryVerdict::Cancelled, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        Running r;
        EXPECT_EQ(complete_local_retry(r.slot, {r.ticket, 7}, true, c.outcome), c.verdict) << c.name;
        EXPECT_EQ(r.slot.candidate ? std::optional(r.slot.candidate->text) : std::nullopt, c.candidate) << c.name;
        EXPECT_EQ(r.slot.failure, c.failure) << c.name;
        EXPECT_FALSE(r.slot.running.has_value()) << c.name;
        // The token ends up cancelled whatever the verdict, even when the text was accepted.
        EXPECT_TRUE(r.cancel.is_cancelled()) << c.name;
        // A failed request stays current so that its failure can show; only cancelling clears the
        // ticket.
        EXPECT_EQ(r.slot.current == nullptr, c.verdict == LocalRetryVerdict::Cancelled) << c.name;
    }
}

TEST(LocalRetryCompletion, LateAndStaleOutcomes) {
    Running r;
    // A newer request replaced the ticket: the old outcome is dropped and the new job untouched.
    const auto newer = std::make_shared<const int>(2);
    r.slot.current = newer;
    // The new job reuses the old token, so the check below would notice if the late outcome
    // cancelled the job that replaced its own.
    r.slot.running = RetryJob{newer, 8, r.cancel};
    EXPECT_EQ(complete_local_retry(r.slot, {r.ticket, 7}, true, text_result("x")), LocalRetryVerdict::NotCurrent);
    EXPECT_EQ(r.slot.running->generation, 8u);
    EXPECT_FALSE(r.cancel.is_cancelled());
    // Ticket and generation match this time; the `false` alone makes the outcome stale, which ends
    // the job without leaving a candidate.
    EXPECT_EQ(complete_local_retry(r.slot, {newer, 8}, false, text_result("x")), LocalRetryVerdict::Stale);
    EXPECT_TRUE(r.cancel.is_cancelled());
    EXPECT_EQ(r.slot.current, nullptr);
    EXPECT_FALSE(r.slot.candidate.has_value());
    // Generation 8 ended with the stale outcome, so there is nothing left to release.
    EXPECT_FALSE(release_retry_owner(r.slot, 8));
}

TEST(LocalCandidateRules, ClampShareAndMatch) {
    // The two axes differ at their far edge: y is held just below 30, at 29.99, while x may equal
    // 10.
    EXPECT_EQ(clamp_point_into_rect(5, 40, 0, 0, 10, 30), (ClampedPoint{5, 29.99F}));
    EXPECT_EQ(clamp_point_into_rect(15, -3, 0, 0, 10, 30), (ClampedPoint{10, 0}));
    image::BgraImage image;
    // 8000 × 4001 is 32,008,000 pixels and is refused although the sizes agree; 8000 × 4000,
    // exactly 32,000,000, is shared.
    image.width = 8000;
    image.height = 4001;
    image.pixels.resize(std::size_t{8000} * 4001 * 4);
    EXPECT_EQ(share_job_image(image, 8000, 4001), nullptr);
    image.height = 4000;
    image.pixels.resize(std::size_t{8000} * 4000 * 4);
    // Here the image itself is small enough, but it has 4000 rows where 4001 are asked for.
    EXPECT_EQ(share_job_image(image, 8000, 4001), nullptr);
    EXPECT_NE(share_job_image(image, 8000, 4000), nullptr);
    const auto request = std::make_shared<const int>(1);
    // Holds the same number as `request` on purpose: tickets match by pointer, not by value.
    const auto newer = std::make_shared<const int>(1);
    EXPECT_TRUE(local_candidate_matches(request, request, request));
    EXPECT_FALSE(local_candidate_matches(request, newer, request));
    EXPECT_FALSE(ocr_result_within_budgets(text_result(std::string(1'048'577, 'a'))));
    EXPECT_FALSE(candidate_selection_highlight(4, 4).has_value());
    EXPECT_EQ(candidate_selection_highlight(1, 4), (CandidateHighlight{1, 4, 0x5796FF, 0x66}));
}

TEST(LocalCandidateRules, CopyTakesTheSelectionOnCharacterBoundariesElseTheWholeText) {
    const std::string text = "ab文c";  // 文 is bytes 2 to 4
    struct Case {
        std::size_t start, end;
        std::string copied;
    };
    // The text is 6 bytes long. Offsets 3 to 5 start inside 文 and 2 to 3 end inside it; 4 to 4 is
    // empty, 5 to 2 is reversed and 0 to 7 runs past the end. Those five copy the whole text.
    for (const Case& c : {Case{0, 2, "ab"}, Case{1, 5, "b文"}, Case{2, 6, "文c"}, Case{3, 5, text}, Case{2, 3, text},
                          Case{4, 4, text}, Case{5, 2, text}, Case{0, 7, text}}) {
        EXPECT_EQ(candidate_copy_range(text, c.start, c.end), c.copied) << c.start << ".." << c.end;
    }
}

}  // namespace
}  // namespace brivanta::ocr

namespace brivanta::ocr {
namespace {

TEST(LineRetryRequest, RegistrationReplacesTheRunningRequest) {
    LocalRetryTaskSlot slot;
    const auto result = lines_of({"ab cd", "efg"});
    const auto first_ticket = std::make_shared<const int>(1);
    // The first flag is tested by error 0 and the second by error 1; with both set, the error is
    // the plan's own failure as a number.
    EXPECT_EQ(begin_line_retry_request(slot, first_ticket, false, true, result, 6, 9, kImage, 4).error(), 0);
    EXPECT_EQ(begin_line_retry_request(slot, first_ticket, true, false, result, 6, 9, kImage, 4).error(), 1);
    EXPECT_EQ(begin_line_retry_request(slot, first_ticket, true, true, result, 2, 7, kImage, 4).error(),
              static_cast<std::uint8_t>(LocalRetryFailure::LineNotFound));
    // A refused request must not take the slot, or it would displace a running one for nothing.
    EXPECT_EQ(slot.current, nullptr);

    const auto first = begin_line_retry_request(slot, first_ticket, true, true, result, 6, 9, kImage, 4);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->plan.line, 1u);
    // Planted so that the check below can show that registering a request clears the failure left
    // by an earlier one.
    slot.failure = "old";
    const auto second_ticket = std::make_shared<const int>(2);
    const auto second = begin_line_retry_request(slot, second_ticket, true, true, result, 0, 2, kImage, 4);
    ASSERT_TRUE(second.has_value());
    EXPECT_TRUE(first->cancel.is_cancelled());
    EXPECT_FALSE(second->cancel.is_cancelled());
    EXPECT_FALSE(slot.failure.has_value());
    // Only the second request's outcome shows.
    EXPECT_EQ(complete_local_retry(slot, {first_ticket, first->generation}, true, text_result("a")),
              LocalRetryVerdict::NotCurrent);
    EXPECT_EQ(complete_local_retry(slot, {second_ticket, second->generation}, true, text_result("ab")),
              LocalRetryVerdict::Accepted);
    EXPECT_EQ(slot.candidate->text, "ab");
}

TEST(LineRetryTexts, HeaderStatusAndMessages) {
    EXPECT_EQ(line_candidate_header(2).zh, "第3行候选 · 不替换原文");
    EXPECT_EQ(line_candidate_header(2).en, "Line 3 candidate · keeps original");
    EXPECT_EQ(line_retry_failed_text("").en, "Retry failed: ");
    EXPECT_EQ(line_retry_failed_text("网络").zh, "重识别失败：网络");
    const std::vector<std::pair<std::uint8_t, std::string>> kinds = {
        {0, "Finish the current action, then retry"}, {1, "Text edited; recognize the full result again"},
        {3, "Line exceeds the local retry limit"}, {10, "Can't locate this line on its own; select text within a single line"}};
    for (const auto& [kind, en] : kinds) EXPECT_EQ(local_retry_message(kind).en, en) << int(kind);
}

}  // namespace
}  // namespace brivanta::ocr
