#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/bilingual_text.hpp"
#include "ocr/ocr_result.hpp"
#include "ocr/retry/local_retry_completion.hpp"
#include "ocr/text_layer.hpp"
#include "pin_window/pin_ocr_signature.hpp"

// The local line retry of a pin's recognised image: one line cut out and recognised again in the
// background, its text offered as a candidate beside the original, which it never replaces.
namespace brivanta::pin_window {

// What a retry request answers: the installed result (by identity), the content it was made from
// and the pin's recognition generation. Any difference kills the request.
struct PinRetryIdentity {
    std::shared_ptr<const ocr::OcrResult> result;
    PinOcrSignature signature;
    std::uint64_t generation = 0;
};

// A start recorded by a click on the start button, run on the next frame only when nothing changed.
struct PinRetryIntent {
    ocr::TextLayerRange range;
    std::shared_ptr<const PinRetryIdentity> identity;
    // The image placement the button was drawn for.
    double origin_x = 0, origin_y = 0, scale = 0;
};

// The candidate of an accepted retry: its text, never edited, and the selected part [start, end)
// with the caret at the start when `reversed`.
struct PinRetryCandidate {
    std::string text;
    std::size_t start = 0, end = 0;
    bool reversed = false;
};

struct PinLocalRetryState {
    ocr::LocalRetryTaskSlot slot;
    // The identity of the result this state belongs to; each request's ticket.
    std::shared_ptr<const PinRetryIdentity> identity;
    ocr::OcrProfile profile = ocr::OcrProfile::Tiny;
    bool running = false;
    std::optional<ocr::TextLayerRange> running_range;
    std::optional<std::uint64_t> line;
    // The candidate of the last accepted retry.
    std::optional<PinRetryCandidate> candidate;
    // The keys go to the candidate: set by a press on its text, cleared when the candidate goes
    // or a press lands elsewhere on the pin.
    bool candidate_focused = false;
    core::BilingualText title;
    core::BilingualText status;
    bool popup_open = false;
    std::optional<PinRetryIntent> intent;
};

}  // namespace brivanta::pin_window
