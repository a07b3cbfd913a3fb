/*
 * Runs the find bar's commands on a FindBarState: searching, stepping, selecting and collecting
 * quads to mark. open_find_bar ties the state to one source text; refresh_find_bar submits the
 * query and, like step_find_bar, ends by locating the current match in the window's text layer.
 * Refusals go to the bar's message. Once refresh_find_bar sees a layer text that differs from the
 * source, it clears source_verified, and from then on these commands return without acting.
 */
#include "ocr/find/find_bar_state.hpp"

namespace brivanta::ocr {

namespace {

constexpr std::uint32_t kHighlightAmber = 0xFFD54F;

void show_refusal(FindBarState& bar, FindRefusal refusal) {
    bar.message = find_refusal_text(static_cast<std::uint8_t>(refusal));
}

void locate(FindBarState& bar, const OcrTextLayer& layer, const FindBounds& bounds, FindAvailability availability) {
    // Recorded before the lookup, so a missing match or a refusal is not retried on each refresh
    // with the same query and bounds.
    bar.located_for = bounds;
    const auto current = current_find_match(bar.find, bar.source, availability);
    if (!current) return;
    const auto located = locate_current_find_match(bar.find, *current, bar.source, layer, bounds, availability);
    if (located != FindRefusal::Located) show_refusal(bar, located);
}

}  // namespace

std::expected<FindBarState, core::BilingualText> open_find_bar(std::shared_ptr<const void> identity,
                                                               std::shared_ptr<const std::string> text) {
    auto source = make_find_source(std::move(identity), std::move(text));
    if (!source) return std::unexpected(core::BilingualText{"文字超出查找上限", "Text exceeds the find limit"});
    FindBarState bar;
    bar.source = *source;
    bind_find_source(bar.find, bar.source);
    return bar;
}

void renew_find_query_token(FindBarState& bar) {
    bar.query_token = new_find_token();
    bar.locate_requested = true;
    // Clearing this lets take_locate_request hand out the new request even if an earlier one was
    // already scheduled.
    bar.locate_scheduled = false;
}

bool take_locate_request(FindBarState& bar) {
    // The request flag stays set after the handover; refresh_find_bar clears both flags when it
    // runs while usable.
    if (!bar.locate_requested || bar.locate_scheduled) return false;
    bar.locate_scheduled = true;
    return true;
}

void refresh_find_bar(FindBarState& bar, std::string_view query_text, const OcrTextLayer& layer,
                      const FindBounds& bounds, FindAvailability availability) {
    // Leaves before touching the flags, so a requested locate stays recorded while the bar is
    // unusable.
    if (!availability.usable()) return;
    bar.locate_requested = bar.locate_scheduled = false;
    if (!bar.source_verified) return;
    // Compares the full text, because matches found in the source could point at other characters
    // in a changed layer.
    if (layer.text != *bar.source.text) {
        bar.source_verified = false;
        unbind_find_state(bar.find);
        show_refusal(bar, FindRefusal::NotUsable);
        return;
    }
    if (query_text == bar.last_submitted) {
        // Same query and same geometry: nothing is redone, and a message already showing stays.
        if (bar.located_for == bounds) return;
        bar.message = {};
        locate(bar, layer, bounds, availability);
        return;
    }
    renew_find_query_token(bar);
    // The renewal above is wanted for its fresh token, which outdates pending presses; the locate
    // it requests is dropped because this call locates by itself below.
    bar.locate_requested = bar.locate_scheduled = false;
    // Stored before the outcome is known, so a refused query is not submitted again on the next
    // refresh. find_button_intent_matches compares the query field with this value.
    bar.last_submitted = std::string(query_text);
    bar.message = {};
    const auto status = submit_find_query(bar.find, bar.source, query_text, availability);
    if (!status) {
        show_refusal(bar, status.error());
        return;
    }
    locate(bar, layer, bounds, availability);
}

void step_find_bar(FindBarState& bar, bool backwards, const OcrTextLayer& layer, const FindBounds& bounds,
                   FindAvailability availability) {
    if (!bar.source_verified) return;
    bar.message = {};
    step_find_match(bar.find, bar.source, backwards, availability);
    locate(bar, layer, bounds, availability);
}

std::optional<FindMatch> select_find_bar_match(FindBarState& bar, FindAvailability availability,
                                               const FindMatchHandle* clicked) {
    if (!bar.source_verified) return std::nullopt;
    const auto current = clicked ? std::optional(*clicked) : current_find_match(bar.find, bar.source, availability);
    if (!current) return std::nullopt;
    const auto range = check_find_match_handle(bar.find, *current, bar.source, availability);
    if (!range) {
        show_refusal(bar, range.error());
        return std::nullopt;
    }
    // Reached only after the handle has passed, so a refused selection changes nothing but the
    // message. The new token then outdates other pending presses, which were captured with the old
    // current match.
    renew_find_query_token(bar);
    reset_find_state(bar.find);
    bar.message = {};
    return *range;
}

std::optional<std::vector<OcrQuad>> find_bar_mark_quads(FindBarState& bar, const OcrTextLayer& layer,
                                                        const FindBounds& bounds, FindAvailability availability,
                                                        const FindMarkingHandle* clicked) {
    if (!bar.source_verified) return std::nullopt;
    const auto handle = clicked ? std::optional(*clicked) : find_matches_for_marking(bar.find, bar.source, availability);
    // Without a handle there is no refusal to show, so the message stays as it was.
    if (!handle) return std::nullopt;
    auto quads = mark_quads_for_matches(bar.find, *handle, bar.source, layer, bounds, availability);
    if (quads) {
        // The quads were computed from the state as it is; check the handle again before use.
        if (const auto again = check_marking_handle(bar.find, *handle, bar.source, availability); !again) {
            // Turning the failed second check into the error of `quads` sends both kinds of
            // refusal through the one message path below.
            quads = std::unexpected(again.error());
        }
    }
    if (!quads) {
        show_refusal(bar, quads.error());
        return std::nullopt;
    }
    return std::move(*quads);
}

std::uint32_t find_mark_colour(TextMarkKind kind, std::uint32_t annotation_colour,
                               std::optional<std::uint32_t> panel_colour) {
    // The panel's colour wins for highlights too; the kind decides only when the panel has none.
    if (panel_colour) return *panel_colour;
    return kind == TextMarkKind::Highlight ? kHighlightAmber : annotation_colour;
}

}  // namespace brivanta::ocr
