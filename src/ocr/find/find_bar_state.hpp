#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bilingual_text.hpp"
#include "ocr/find/find_bar_model.hpp"
#include "ocr/find/find_match_quads.hpp"

// The open find bar of a window's recognised text, without its query field: the find state, the
// message line, the query last searched, the mark kind, the tokens that outdate pending presses,
// the deferred-locate flags and the geometry the current match was located for; and the bar's
// commands, which tell the window what to select or mark.
namespace brivanta::ocr {

struct FindBarState {
    OcrFindState find;
    // Empty when the bar shows no message.
    core::BilingualText message;
    std::string last_submitted;
    MarkKindState kind;
    SharedFindToken bar_token = new_find_token();
    SharedFindToken query_token = new_find_token();
    bool locate_requested = false, locate_scheduled = false;
    // The source the bar was opened on.
    FindSource source;
    std::optional<FindBounds> located_for;
    // Cleared when the recognised text changed under the bar; the bar stays dead until closed.
    bool source_verified = true;
};

// The bar over this source, or "文字超出查找上限" / "Text exceeds the find limit" for a text over
// 1 MiB.
std::expected<FindBarState, core::BilingualText> open_find_bar(std::shared_ptr<const void> identity,
                                                               std::shared_ptr<const std::string> text);

// A fresh query token (every pending press is outdated) and a locate requested.
void renew_find_query_token(FindBarState& bar);

// Hands out the deferred locate once: true when one was requested and not yet scheduled.
bool take_locate_request(FindBarState& bar);

// Re-runs the typed query, or relocates the current match when only the geometry changed. The
// window calls it on query changes and in its deferred refresh, while usable and the mouse is
// free; `layer` is its current text layer.
void refresh_find_bar(FindBarState& bar, std::string_view query_text, const OcrTextLayer& layer,
                      const FindBounds& bounds, FindAvailability availability);

// Previous or next, then locate the new current match.
void step_find_bar(FindBarState& bar, bool backwards, const OcrTextLayer& layer, const FindBounds& bounds,
                   FindAvailability availability);

// The range the window selects in its text layer; the bar's current match is cleared (the
// matches stay). `clicked` is the current match the pressed button showed; it must still be the
// current one (else the refusal is in the message). Without it, the current match now.
std::optional<FindMatch> select_find_bar_match(FindBarState& bar, FindAvailability availability,
                                               const FindMatchHandle* clicked = nullptr);

// The quads of every stored match for mark-all, or none with the refusal in the message.
// `clicked` is the match list the pressed button showed, which must still be the bar's.
std::optional<std::vector<OcrQuad>> find_bar_mark_quads(FindBarState& bar, const OcrTextLayer& layer,
                                                        const FindBounds& bounds, FindAvailability availability,
                                                        const FindMarkingHandle* clicked = nullptr);

// The colour a find mark takes: amber for highlights and the annotation colour for the line
// kinds, unless the panel chose its own mark colour (0xRRGGBB).
std::uint32_t find_mark_colour(TextMarkKind kind, std::uint32_t annotation_colour,
                               std::optional<std::uint32_t> panel_colour);

}  // namespace brivanta::ocr
