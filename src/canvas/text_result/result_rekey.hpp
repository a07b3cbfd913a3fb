#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "canvas/text_result/stale_jobs.hpp"
#include "canvas/text_result/table_copy.hpp"

// Keeping the shown text result bound to the capture: opening its text overlay only for the key
// and text on screen, moving it (with its table) to the new key after the user's own marks, and
// carrying the table across a full-text edit only while it still matches the text.
namespace brivanta::canvas {

// Whether the text overlay may open for a result recognised under `result_key` from
// `result_text`: a plain capture without a long-clip document, the current key equal to it as a
// whole key, and the text in the panel equal to the result's, byte for byte.
bool text_overlay_may_open(const ShownTextResult& shown, const render::CaptureContentKey& result_key,
                           std::string_view result_text);

// The status shown once the overlay is open.
core::BilingualText text_overlay_hint();

// Moves the shown result to `new_key` after a change the user made through the result itself: the
// pending automatic copy is dropped; the table follows when it was made for the old result key,
// `owner`, the shown result and the text now in the panel (`panel_text`, none without a text),
// else it is dropped; the session restarts under the new key keeping `owner`. True when a request
// was withdrawn (the view clears its recognition-running flag).
bool rekey_shown_result(TextResultSession& session, std::optional<AutoCopyRetry>& auto_copy,
                        std::optional<ResultTableState>& table, const render::CaptureContentKey& new_key,
                        std::uint64_t owner, const void* shown_result, std::optional<std::string_view> panel_text);

// What decides whether the table set aside while the full-text edit opened or closed comes back.
struct TableToggleFacts {
    std::optional<std::string_view> panel_text{};
    std::optional<render::CaptureContentKey> current_key{};
    std::optional<render::CaptureContentKey> result_key{};  // the session's
    std::uint64_t owner = 0;
    std::uint64_t counter_before = 0;  // the view's result counter before and after the toggle
    std::uint64_t counter_after = 0;
};

// The table back (stamped with the counter after) when it still belongs, else none.
std::optional<ResultTableState> table_after_toggle(std::optional<ResultTableState> set_aside,
                                                   const TableToggleFacts& facts);

}  // namespace brivanta::canvas
