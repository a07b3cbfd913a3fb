#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bilingual_text.hpp"
#include "ocr/sensitive/sensitive_finder.hpp"

// The review of one sensitive-text scan: its matches with one tick box each, the focused match,
// the menu label of a match and the rectangles of the ticked matches. The window's source snapshot
// travels beside it; every step that reads it takes whether the window's current snapshot still
// equals the review's, and the review token ties later steps to one state of the ticks.
namespace brivanta::ocr {

struct ReviewToken {};
using SharedReviewToken = std::shared_ptr<const ReviewToken>;

struct SensitiveReview {
    std::optional<std::uint64_t> focused;
    // The full text the match offsets refer to.
    std::string text;
    std::vector<SensitiveMatch> matches;
    std::vector<bool> ticked;
    SharedReviewToken token;
};

// Scans once; nothing ticked, the focus on the first match.
SensitiveReview new_sensitive_review(const OcrResult& result);

// "☑ 邮箱 · 第 5 行：a@b.cn" / "☑ Email · line 5: a@b.cn".
core::BilingualText sensitive_match_label(const SensitiveReview& review, const SensitiveMatch& match);

// Focus and tick changes; each that changes something renews the token and returns true. The
// focus moves only while a match is focused.
bool set_sensitive_focus(SensitiveReview& review, std::uint64_t index);
enum class ReviewFocusStep : std::uint8_t { Next, Previous, First, Last };
bool move_sensitive_focus(SensitiveReview& review, ReviewFocusStep step);
bool toggle_focused_sensitive_match(SensitiveReview& review);
bool tick_all_sensitive_matches(SensitiveReview& review);
bool set_sensitive_match_ticked(SensitiveReview& review, std::uint64_t index, bool value);

// An upright rectangle in image pixels.
using SensitiveRect = QuadBounds;

// The bounds of every region of the ticked matches, in order, equal ones once; none unless the
// source is the review's, the text is the review's byte for byte and the token is the review's.
std::optional<std::vector<SensitiveRect>> selected_sensitive_rects(const SensitiveReview& review, bool same_source,
                                                                   std::string_view current_text,
                                                                   const SharedReviewToken& token);

}  // namespace brivanta::ocr
