#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "ocr/marks/text_mark_session.hpp"
#include "pin_window/pin_find_state.hpp"
#include "pin_window/pin_retry_state.hpp"
#include "pin_window/pin_sensitive_state.hpp"

// What works on a pin's installed result beside the selection: the find bar and the
// sensitive-text review with the cells their clicks travel through, the marks they and the mark
// buttons made, the chosen mark colour and the local line retry. A reset makes new cells, so
// clicks on panels drawn before can never be taken.
namespace brivanta::pin_window {

class PinOcrPanels {
public:
    PinFindBar* find() { return find_ ? &*find_ : nullptr; }
    const PinFindBar* find() const { return find_ ? &*find_ : nullptr; }
    void open_find(PinFindBar bar) { find_ = std::move(bar); }
    void close_find() { find_.reset(); }
    const std::shared_ptr<PinFindCell>& find_cell() const { return find_cell_; }

    ocr::TextMarkSession& marks() { return marks_; }

    // The next mark's colour (0xRRGGBB), when one was chosen.
    std::optional<std::uint32_t> mark_colour() const { return mark_colour_; }
    void choose_mark_colour(std::uint32_t colour) { mark_colour_ = colour; }

    PinSensitiveReview* sensitive() { return sensitive_ ? &*sensitive_ : nullptr; }
    const PinSensitiveReview* sensitive() const { return sensitive_ ? &*sensitive_ : nullptr; }
    void open_sensitive(PinSensitiveReview review) { sensitive_ = std::move(review); }
    void close_sensitive() { sensitive_.reset(); }
    const std::shared_ptr<PinSensitiveCell>& sensitive_cell() const { return sensitive_cell_; }

    // The local line retry of the installed result (pin_ocr_local_retry); dropping it cancels a
    // running job.
    PinLocalRetryState* retry() { return retry_ ? &*retry_ : nullptr; }
    const PinLocalRetryState* retry() const { return retry_ ? &*retry_ : nullptr; }
    PinLocalRetryState& start_retry(PinLocalRetryState state) { return retry_.emplace(std::move(state)); }
    void drop_retry() { retry_.reset(); }

private:
    std::optional<PinFindBar> find_;
    std::shared_ptr<PinFindCell> find_cell_ = std::make_shared<PinFindCell>();
    ocr::TextMarkSession marks_;
    std::optional<std::uint32_t> mark_colour_;
    std::optional<PinSensitiveReview> sensitive_;
    std::shared_ptr<PinSensitiveCell> sensitive_cell_ = std::make_shared<PinSensitiveCell>();
    std::optional<PinLocalRetryState> retry_;
};

}  // namespace brivanta::pin_window
