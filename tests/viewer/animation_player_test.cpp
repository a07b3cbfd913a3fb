/*
 * Checks what restarting an animation does to the player's state when it works, when the clock
 * runs backwards and when the source's own restart is cancelled. The first two use a real GIF,
 * whose frames are then read to prove that the source was rewound. The last uses an empty source
 * and a restart function that fails at once, since the player's restart takes that step as an
 * argument.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "image/gif_fixture.hpp"
#include "viewer/animation_player.hpp"

namespace brivanta::viewer {
namespace {

using image::gif_fixture::animated_gif;
using image::gif_fixture::four_frames;
using image::gif_fixture::GifFile;

std::string text_of(const AnimationError& error) { return animation_error_text(error).en; }

TEST(AnimationPlayer, RestartPlaysAgainOrKeepsTheError) {
    GifFile file(animated_gif(4, 3, four_frames(), std::nullopt));
    auto source = image::open_gif_animation(file.path, {}, {});
    ASSERT_TRUE(source);
    GifPlayer player{.source = std::move(*source)};
    ASSERT_TRUE(restart_gif_player(player, {5, 0}));
    EXPECT_EQ(player.generation, 1u);
    EXPECT_TRUE(player.playing);
    auto first = next_gif_frame(player.source);
    ASSERT_TRUE(first && *first);
    // Set by hand so that the refused restart can be seen to leave the frame in place and the
    // accepted one to drop it.
    player.current = std::move(**first);

    // A clock reading earlier than the last changes nothing.
    const auto backwards = restart_gif_player(player, {4, 999'999'999});
    // The reading is one nanosecond short of the 5 s given before, so even the smallest step back
    // is refused.
    ASSERT_FALSE(backwards);
    EXPECT_EQ(text_of(backwards.error()), "Animation clock moved backwards");
    EXPECT_TRUE(player.current.has_value());

    // A source stopped by an error plays again from its first frame, the error text cleared.
    player.last_error = core::BilingualText{"旧", "old"};
    player.source.stopped = true;
    ASSERT_TRUE(restart_gif_player(player, {6, 500'000'000}));
    EXPECT_FALSE(player.current.has_value());
    EXPECT_FALSE(player.last_error.has_value());
    // The refused restart did not count, so this is the second generation.
    EXPECT_EQ(player.generation, 2u);
    auto again = next_gif_frame(player.source);
    ASSERT_TRUE(again && *again);
    EXPECT_EQ((*again)->frame_index, 0u);

    // A source restart cancelled under way stalls the player with the cancelled text.
    struct Stub {};
    AnimationPlayer<Stub, int> stub;
    const auto cancelled = restart_animation_player(stub, {1, 0}, [](Stub&, const core::CancelToken&) -> AnimationResult<void> {
        return std::unexpected(AnimationError::of(AnimationError::Kind::Canceled));
    });
    ASSERT_FALSE(cancelled);
    EXPECT_TRUE(stub.stalled);
    ASSERT_TRUE(stub.last_error.has_value());
    EXPECT_EQ(stub.last_error->en, "Animation reading canceled");
    // The generation rises only when the source has restarted, so it stays at 0 here.
    EXPECT_EQ(stub.generation, 0u);

    const auto release = animation_error_text(AnimationError::of(AnimationError::Kind::ReleaseOldFrames));
    EXPECT_EQ(release.en, "Release old animation frames first");
    EXPECT_EQ(release.zh, "请先释放旧动画帧");
}

} // namespace
} // namespace brivanta::viewer
