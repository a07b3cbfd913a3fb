/*
 * Keeps the state of one review: which match has the focus, which are ticked, and a token that
 * stands for exactly that state. Focus and tick changes end in changed(), which swaps in a new
 * token, while a call that alters nothing keeps the old one. selected_sensitive_rects then gives
 * rectangles only to a caller whose token, text and source still agree, so a token taken before a
 * change, even a mere focus move, is refused.
 */
#include "ocr/sensitive/sensitive_review.hpp"

#include <algorithm>

namespace brivanta::ocr {

namespace {

// Tokens have no content and are compared by address. Whoever holds an old one keeps it alive, so
// a new token cannot get the same address.
SharedReviewToken new_review_token() { return std::make_shared<const ReviewToken>(); }

core::BilingualText kind_label(SensitiveKind kind) {
    switch (kind) {
    case SensitiveKind::Email:
        return {"邮箱", "Email"};
    case SensitiveKind::Phone:
        return {"电话", "Phone"};
    case SensitiveKind::IdNumber:
        break;
    }
    return {"身份证", "ID number"};
}

bool changed(SensitiveReview& review) {
    review.token = new_review_token();
    return true;
}

}  // namespace

SensitiveReview new_sensitive_review(const OcrResult& result) {
    SensitiveReview review{std::nullopt, result.text, find_sensitive_matches(result), {}, new_review_token()};
    // Sized to `matches` here; later steps look up a match's box by match.index and check it
    // against this size.
    review.ticked.assign(review.matches.size(), false);
    if (!review.matches.empty()) review.focused = 0;
    return review;
}

core::BilingualText sensitive_match_label(const SensitiveReview& review, const SensitiveMatch& match) {
    const bool ticked = match.index < review.ticked.size() && review.ticked[match.index];
    const std::string box = ticked ? "☑" : "☐";
    const auto kind = kind_label(match.kind);
    const std::string line = std::to_string(match.line + 1);
    std::string text;
    // Testing the order first keeps the length from wrapping, and the second test keeps substr
    // from throwing. A bad range gives a label with empty text.
    if (match.start <= match.end && match.end <= review.text.size()) {
        text = review.text.substr(match.start, match.end - match.start);
    }
    return {box + " " + kind.zh + " · 第 " + line + " 行：" + text, box + " " + kind.en + " · line " + line + ": " + text};
}

bool set_sensitive_focus(SensitiveReview& review, std::uint64_t index) {
    if (index >= review.matches.size() || review.focused == index) return false;
    review.focused = index;
    return changed(review);
}

bool move_sensitive_focus(SensitiveReview& review, ReviewFocusStep step) {
    const std::uint64_t n = review.matches.size();
    if (!review.focused || n == 0) return false;
    const std::uint64_t at = *review.focused;
    switch (step) {
    case ReviewFocusStep::Next:
        // Steps stop at the ends instead of wrapping round: with three matches and the focus on 2,
        // min(3, 2) is 2 again, so the call returns false and the token stays.
        return set_sensitive_focus(review, std::min(at + 1, n - 1));
    case ReviewFocusStep::Previous:
        return set_sensitive_focus(review, at == 0 ? 0 : at - 1);
    case ReviewFocusStep::First:
        return set_sensitive_focus(review, 0);
    case ReviewFocusStep::Last:
        break;
    }
    return set_sensitive_focus(review, n - 1);
}

bool toggle_focused_sensitive_match(SensitiveReview& review) {
    if (!review.focused || *review.focused >= review.ticked.size()) return false;
    return set_sensitive_match_ticked(review, *review.focused, !review.ticked[*review.focused]);
}

bool tick_all_sensitive_matches(SensitiveReview& review) {
    // all_of is true for an empty list, so a review without matches reports no change.
    if (std::ranges::all_of(review.ticked, [](bool t) { return t; })) return false;
    review.ticked.assign(review.ticked.size(), true);
    return changed(review);
}

bool set_sensitive_match_ticked(SensitiveReview& review, std::uint64_t index, bool value) {
    if (index >= review.ticked.size() || review.ticked[index] == value) return false;
    review.ticked[index] = value;
    return changed(review);
}

std::optional<std::vector<SensitiveRect>> selected_sensitive_rects(const SensitiveReview& review, bool same_source,
                                                                   std::string_view current_text,
                                                                   const SharedReviewToken& token) {
    if (!same_source || current_text != review.text || token != review.token) return std::nullopt;
    std::vector<SensitiveRect> rects;
    for (const auto& match : review.matches) {
        if (match.index >= review.ticked.size() || !review.ticked[match.index]) continue;
        for (const auto& region : match.regions) {
            const auto bounds = checked_quad_bounds(region);
            // One region without usable bounds refuses the whole selection instead of returning a
            // list that leaves out ticked text.
            if (!bounds) return std::nullopt;
            if (std::ranges::find(rects, *bounds) == rects.end()) rects.push_back(*bounds);
        }
    }
    // With nothing ticked this is an empty list, which is not the same as the refusals above.
    return rects;
}

}  // namespace brivanta::ocr
