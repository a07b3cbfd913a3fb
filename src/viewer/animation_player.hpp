#pragma once

#include <cstdint>
#include <limits>
#include <optional>

#include "core/bilingual_text.hpp"
#include "core/cancel_token.hpp"
#include "image/animation/error.hpp"
#include "image/animation/frame_slots.hpp"
#include "image/apng/playback.hpp"
#include "image/gif/animation.hpp"
#include "image/webp/playback.hpp"

namespace brivanta::viewer {

// The animation sources and their error currency are the image readers'.
using image::AnimationError;
using image::AnimationResult;
using image::ApngAnimation;
using image::ApngFrame;
using image::FrameDuration;
using image::GifAnimationFrame;
using image::GifAnimationSource;
using image::WebpAnimation;
using image::WebpAnimationFrame;

// What the viewer's players of the three animation sources share, as far as restarting them
// goes: the source, the frame on screen (holding one of its slots), the playback clock, the
// cancel token handed to the source, the generation and the last error shown.
template <class Source, class Frame>
struct AnimationPlayer {
    Source source;
    std::optional<Frame> current{};
    FrameDuration elapsed{};                // of the current frame
    std::optional<FrameDuration> last_clock{};
    std::uint64_t steps = 0;                // frames scheduled since the last restart
    core::CancelSource cancel{};
    std::uint64_t generation = 0;
    std::optional<core::BilingualText> last_error{};
    bool stalled = false; // waiting for frame slots, or after a cancelled read
    bool playing = false;
};

using GifPlayer = AnimationPlayer<GifAnimationSource, GifAnimationFrame>;
using ApngPlayer = AnimationPlayer<ApngAnimation, ApngFrame>;
using WebpPlayer = AnimationPlayer<WebpAnimation, WebpAnimationFrame>;

// Moves the player's clock to `now` and adds the time passed to the current frame's; a reading
// earlier than the last one is refused and changes nothing.
template <class Player>
AnimationResult<void> advance_player_clock(Player& player, FrameDuration now) {
    const auto before = [](FrameDuration a, FrameDuration b) {
        return a.seconds < b.seconds || (a.seconds == b.seconds && a.nanoseconds < b.nanoseconds);
    };
    if (player.last_clock && before(now, *player.last_clock))
        return std::unexpected(AnimationError::message("动画时钟回退", "Animation clock moved backwards"));
    if (player.last_clock) {
        // elapsed += now − last, nanoseconds borrowed and carried by hand.
        const FrameDuration last = *player.last_clock;
        std::uint64_t seconds = now.seconds - last.seconds;
        std::int64_t nanos = std::int64_t{now.nanoseconds} - last.nanoseconds;
        if (nanos < 0) {
            --seconds;
            nanos += 1'000'000'000;
        }
        nanos += player.elapsed.nanoseconds;
        seconds += player.elapsed.seconds + static_cast<std::uint64_t>(nanos / 1'000'000'000);
        player.elapsed = {seconds, static_cast<std::uint32_t>(nanos % 1'000'000'000)};
    }
    player.last_clock = now;
    return {};
}

// Restarts a player: the clock advanced, the frame on screen dropped (its slot returns once no
// other holder keeps it), the schedule cleared, a fresh cancel token given to the source and, on
// success, a new generation. A failure is kept as the player's error text; the player is stalled
// exactly when the failure was a cancellation.
template <class Player, class RestartSource>
AnimationResult<void> restart_animation_player(Player& player, FrameDuration now,
                                               RestartSource restart_source) {
    if (auto clock = advance_player_clock(player, now); !clock) return clock;
    player.current.reset();
    player.elapsed = {};
    player.steps = 0;
    player.cancel = core::CancelSource();
    const AnimationResult<void> restarted = restart_source(player.source, player.cancel.token());
    if (!restarted) {
        player.last_error = animation_error_text(restarted.error());
        player.stalled = restarted.error().kind == AnimationError::Kind::Canceled;
        player.playing = false;
        return restarted;
    }
    if (player.generation == std::numeric_limits<std::uint64_t>::max())
        return std::unexpected(AnimationError::message("动画代次溢出", "Animation generation overflow"));
    ++player.generation;
    player.last_error.reset();
    player.stalled = false;
    player.playing = true;
    return {};
}

AnimationResult<void> restart_gif_player(GifPlayer& player, FrameDuration now);
AnimationResult<void> restart_apng_player(ApngPlayer& player, FrameDuration now);
AnimationResult<void> restart_webp_player(WebpPlayer& player, FrameDuration now);

} // namespace brivanta::viewer
