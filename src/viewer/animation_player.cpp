/*
 * Supplies the per-format step that restart_animation_player needs to restart GIF, APNG and WebP
 * players. The template handles clock, frame, token and generation, then calls the step with the
 * player's source and the new token. The GIF function is passed as it is, while the APNG and WebP
 * ones are wrapped so that their own errors become AnimationError.
 */
#include "viewer/animation_player.hpp"

#include <variant>

#include "image/apng/error.hpp"

namespace brivanta::viewer {

namespace {

// The APNG and WebP sources keep errors of their own; a player shows them as animation errors.
AnimationError from_apng(const image::ApngError& error) {
    // Cancellation must keep its own kind: the template sets `stalled` by comparing against
    // Kind::Canceled, so a cancelled restart turned into message text would leave the player
    // unstalled.
    if (std::holds_alternative<image::ApngCancelled>(error.kind)) return AnimationError::of(AnimationError::Kind::Canceled);
    return {AnimationError::Kind::Message, apng_error_text(error)};
}

AnimationError from_webp(const image::WebpAnimationError& error) {
    if (std::holds_alternative<image::WebpCancelled>(error.kind)) return AnimationError::of(AnimationError::Kind::Canceled);
    return {AnimationError::Kind::Message, webp_animation_error_text(error)};
}

} // namespace

AnimationResult<void> restart_gif_player(GifPlayer& player, FrameDuration now) {
    return restart_animation_player(player, now, image::restart_gif_source);
}

AnimationResult<void> restart_apng_player(ApngPlayer& player, FrameDuration now) {
    return restart_animation_player(player, now, [](ApngAnimation& source, const core::CancelToken& token) -> AnimationResult<void> {
        if (auto done = restart_apng_animation(source, token); !done) return std::unexpected(from_apng(done.error()));
        return {};
    });
}

AnimationResult<void> restart_webp_player(WebpPlayer& player, FrameDuration now) {
    return restart_animation_player(player, now, [](WebpAnimation& source, const core::CancelToken& token) -> AnimationResult<void> {
        if (auto done = restart_webp_animation(source, token); !done) return std::unexpected(from_webp(done.error()));
        return {};
    });
}

} // namespace brivanta::viewer
