#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "annotation/tool.hpp"
#include "ocr/find/find_state.hpp"
#include "ocr/ocr_result.hpp"
#include "ocr/sensitive/sensitive_review.hpp"
#include "pin_window/pin_ocr_signature.hpp"
#include "pin_window/pin_panel_action_cell.hpp"

// The sensitive-text review of a pin's recognised text: the scan kept with each result, the open
// review with the source it was opened on, and the snapshots its painted panel and each of its
// clicks were made for.
namespace brivanta::pin_window {

// What a review and its actions were made from.
struct PinSensitiveSource {
    PinOcrSignature signature;
    // The recognition result, by identity.
    std::shared_ptr<const ocr::OcrResult> result;
    std::uint64_t generation = 0;
    std::uint32_t image_width = 0, image_height = 0;
    // The interface theme's change token, by identity.
    std::shared_ptr<const int> theme;
};
bool same_pin_sensitive_source(const PinSensitiveSource& a, const PinSensitiveSource& b);

// The window and image geometry with the source; equal only when every field is (floats exactly).
struct PinSensitiveLayoutKey {
    float window_width = 0, window_height = 0, window_scale = 1;
    double origin_x = 0, origin_y = 0, scale = 0;
    ocr::FindBounds visible;
    PinSensitiveSource source;
};
bool same_pin_sensitive_layout(const PinSensitiveLayoutKey& a, const PinSensitiveLayoutKey& b);

enum class PinSensitiveHit : std::uint8_t { open = 0, toggle = 1, apply = 2, cancel = 3 };

struct PinSensitiveAction {
    PinSensitiveHit hit = PinSensitiveHit::open;
    // The row of a toggle.
    std::uint64_t index = 0;
    // The effect of an apply: Mosaic or Blur.
    annotation::Tool tool = annotation::Tool::Mosaic;
    PinSensitiveLayoutKey layout;
    // The review's state the element was built from (none while no review is open).
    ocr::SharedReviewToken review_token;
};
// Same kind and, for a toggle, the same row, for an apply, the same effect.
bool same_pin_sensitive_hit(const PinSensitiveAction& a, const PinSensitiveAction& b);

using PinSensitiveCell = PanelActionCell<PinSensitiveAction, PinSensitiveLayoutKey>;

struct PinSensitiveReview {
    ocr::SensitiveReview review;
    PinSensitiveSource opened_on;
};

}  // namespace brivanta::pin_window
