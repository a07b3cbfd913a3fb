#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/error.hpp"
#include "grab/remote_display.hpp"
#include "platform/pointer_catcher.hpp"
#include "platform/types.hpp"
#include "recording_window/tip_bubble_layout.hpp"

// One tip bubble of the recording bar: a window of its own with per-pixel alpha, owned by the bar
// and, like the bar, left out of our own grabs unless the remote-compatible display mode is on;
// drawn again only when what it shows changes. A tooltip lets clicks through; a notice can be
// clicked away.
namespace brivanta::recording_window {

// Premultiplied B, G, R, A rows, top-down.
struct BubblePixels {
    std::int32_t width = 1;
    std::int32_t height = 1;
    std::vector<std::uint8_t> bgra;
};

// A tip: one line, the part after " · " (the key) in the secondary colour, each part cut with
// "…" when the tip would pass its width limit; or two lines split at the first line feed, the
// second in the secondary colour. A notice wraps its text to its width, after a marker when it is a
// warning or persistent. Needs the GUI application (text is drawn).
core::Result<BubblePixels> render_tip_bubble(const BubbleContent& content);

struct TipBubble {
    platform::NativeWindow owner = 0;
    platform::NativeWindow window = 0;
    std::optional<BubbleContent> shown;
    std::int32_t width = 0, height = 0;
    std::int32_t x = 0, y = 0;
    bool visible = false;
    // A clickable bubble's clicks: the bubble's own window lets every click through, so an input
    // window with the pointing hand lies over it while it shows.
    std::unique_ptr<platform::PointerCatcher> clicks;
};

// A hidden bubble that shows nothing. A failed exclusion from capture destroys it again.
core::Result<TipBubble> create_tip_bubble(platform::NativeWindow owner, bool clickable, grab::RemoteDisplayState capture_state);
// Draws when the content differs from what is shown, places it where `place` says for its size
// and shows it; the same content at the same place does nothing, at another place only moves.
template <class Place>
core::Result<void> show_tip_bubble(TipBubble& bubble, const BubbleContent& content, const Place& place);
void hide_tip_bubble(TipBubble& bubble);
// Once true after the user clicked the visible bubble away (a left button's release over it hides
// it); the caller then drops what it showed.
bool tip_bubble_dismissed(TipBubble& bubble);
// The pointer (none when it cannot be read) is over the visible bubble.
bool tip_bubble_hovered(const TipBubble& bubble, std::optional<core::Point<std::int32_t>> pointer);
void destroy_tip_bubble(TipBubble& bubble);

namespace detail {
core::Result<void> check_tip_bubble(const TipBubble& bubble);
core::Result<void> cover_clicks(TipBubble& bubble);
core::Result<void> move_tip_bubble(TipBubble& bubble, core::Point<std::int32_t> at);
core::Result<void> upload_tip_bubble(TipBubble& bubble, const BubbleContent& content, BubblePixels pixels,
                                     core::Point<std::int32_t> at);
}  // namespace detail

template <class Place>
core::Result<void> show_tip_bubble(TipBubble& bubble, const BubbleContent& content, const Place& place) {
    BRIVANTA_TRY_VOID(detail::check_tip_bubble(bubble));
    if (bubble.visible && bubble.shown == content)
        return detail::move_tip_bubble(bubble, place(bubble.width, bubble.height));
    BRIVANTA_TRY(auto pixels, render_tip_bubble(content));
    const auto at = place(pixels.width, pixels.height);
    return detail::upload_tip_bubble(bubble, content, std::move(pixels), at);
}

}  // namespace brivanta::recording_window
