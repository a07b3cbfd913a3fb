#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ocr/find/find_bar_state.hpp"
#include "ocr/sensitive/sensitive_review.hpp"

// The working parts of the text layer over a shown recognition that come and go with the user's
// actions on it: the find bar while it is open and the sensitive-text review while it is open.
// Each belongs to one shown result and goes with it; UI thread only.
namespace brivanta::capture_view {

// The open find bar: the bar's state (find state, message, tokens, mark kind) and its query
// field. The bar was opened on one text layer (its source's identity) and one state of the
// drawing: a change of either outdates it.
struct CaptureFindBar {
    ocr::FindBarState bar;
    std::string query;
    // The query field holds the keyboard focus (typed text goes into the query).
    bool query_focused = true;
    std::uint64_t opened_revision = 0;
};

// The open sensitive-text review and the drawing state it was opened on.
struct CaptureSensitiveReview {
    ocr::SensitiveReview review;
    std::uint64_t opened_revision = 0;
};

}  // namespace brivanta::capture_view
