/*
 * Drives one muted player through a fixed chain of pause, seek, rate, step and end-of-file actions
 * and compares the frames it hands out with a list of known start times. The steps build on one
 * another: the frame found by the precise seek is the base for the single step, and the pause made
 * at the start has to last to the end. After an action the code polls until the player settles,
 * and the first mismatch ends the run with its own message.
 */
#include "cli_heavy/media_player_check.hpp"

#include <algorithm>
#include <optional>
#include <thread>
#include <vector>

#include "cli_heavy/media_test_media.hpp"
#include "settings/ui_language.hpp"
#include "video/video_player.hpp"

namespace brivanta::cli_heavy {
namespace {

using std::chrono::nanoseconds;
using Clock = std::chrono::steady_clock;

core::Error fail(std::string text) { return core::Error::untranslated(core::ErrorKind::bad_input, std::move(text)); }
bool within_ms(nanoseconds a, nanoseconds b) { return (a > b ? a - b : b - a) <= std::chrono::milliseconds(1); }
double seconds(nanoseconds time) { return std::chrono::duration<double>(time).count(); }

// Until the player is idle and, when a frame is wanted, has one for us; three seconds at most.
core::Result<std::optional<video::PlayerFrame>> wait_player_frame(video::VideoPlayer& player, bool want_frame) {
    const auto until = Clock::now() + std::chrono::seconds(3);
    for (;;) {
        // A text published by the player counts as a failure and is checked first, so it wins over
        // a frame that is already waiting.
        if (const auto text = player.text()) return std::unexpected(fail(settings::pick_ui_text_pair(*text)));
        // No frame is taken while a seek is pending, so a picture seen during the seek is not
        // mistaken for its result.
        if (!player.seek_pending()) {
            if (!want_frame) return std::optional<video::PlayerFrame>();
            if (auto frame = player.take_frame()) return frame;
        }
        if (Clock::now() >= until) return std::unexpected(fail("播放器控制自检未在三秒内完成"));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

core::Result<video::PlayerFrame> wait_frame(video::VideoPlayer& player) {
    BRIVANTA_TRY(auto frame, wait_player_frame(player, true));
    // The dereference holds because a wait that wants a frame succeeds only with one.
    return std::move(*frame);
}

// The last start not later than `time`.
std::optional<nanoseconds> frame_at(std::span<const nanoseconds> starts, nanoseconds time) {
    // The search needs ascending starts. With starts at 1.500 s and 1.533 s, a time of 1.52 s
    // gives 1.500 s; a time before the first start gives no value.
    const auto after = std::ranges::upper_bound(starts, time);
    if (after == starts.begin()) return std::nullopt;
    return *(after - 1);
}

}  // namespace

core::Result<nlohmann::ordered_json> check_player_controls(const std::filesystem::path& path, std::span<const nanoseconds> starts,
                                                           nanoseconds target) {
    // The player is dropped on every way out, which stops its thread.
    video::VideoPlayer player(path, true);
    player.set_muted(true);
    if (player.playing()) player.pause();
    BRIVANTA_TRY(const auto first, wait_frame(player));
    if (player.playing()) return std::unexpected(fail("首帧加载期间请求暂停未生效"));
    const auto duration = player.position().duration;
    // The duration divides the seek goal below, so zero has to be ruled out here.
    if (duration <= nanoseconds(0)) return std::unexpected(fail("播放器未发布媒体时长"));

    const nanoseconds goal = std::min(target, duration);
    player.seek_fraction(static_cast<float>(seconds(goal) / seconds(duration)));
    // The rate changes while the seek may still be running and the player is paused; the check of
    // playing() below shows that neither resumed it.
    player.set_rate(2.0f);
    BRIVANTA_TRY(const auto sought, wait_frame(player));
    const auto expected = frame_at(starts, goal);
    if (!expected) return std::unexpected(fail("测试目标之前没有视频帧"));
    if (!within_ms(sought.time, *expected)) return std::unexpected(fail("精确跳转未保留目标所在帧"));
    // The frame shown starts at or before the goal, but the reported position has to be the goal
    // itself: 1.52 s, not 1.5 s.
    if (!within_ms(player.position().position, goal)) return std::unexpected(fail("跳转进度未锚在请求目标"));
    if (player.playing()) return std::unexpected(fail("暂停跳转被变速意外恢复播放"));

    player.step_frame();
    BRIVANTA_TRY(const auto stepped, wait_frame(player));
    if (stepped.serial <= sought.serial || stepped.time <= sought.time) return std::unexpected(fail("逐帧未推进真实解码帧"));
    const auto next = std::ranges::upper_bound(starts, *expected);
    if (next == starts.end() || !within_ms(stepped.time, *next)) return std::unexpected(fail("逐帧跨过了下一解码帧"));
    if (player.playing()) return std::unexpected(fail("逐帧后未保持暂停"));

    for (const float fraction : {0.2f, 0.8f, 0.4f}) player.seek_fraction(fraction);
    BRIVANTA_TRY(const auto coalesced, wait_frame(player));
    // The goal uses the float's own value, slightly above 0.4: over 3 s it is 1,200,000,018 ns,
    // which still falls in the frame that starts at 1.2 s.
    const auto last_goal = frame_at(starts, nanoseconds(std::llround(double(duration.count()) * double(0.4f))));
    if (!last_goal) return std::unexpected(fail("最终测试目标之前没有视频帧"));
    if (!within_ms(coalesced.time, *last_goal)) return std::unexpected(fail("连续跳转未保留最终目标"));

    player.seek_fraction(1.0f);
    BRIVANTA_TRY(const auto end, wait_frame(player));
    const auto held = player.position().position;
    player.step_frame();
    // No frame is expected here, so the wait ends as soon as no seek is pending; a frame found
    // afterwards is an error.
    BRIVANTA_TRY_VOID(wait_player_frame(player, false));
    if (player.take_frame()) return std::unexpected(fail("片尾逐帧发布了额外画面"));
    if (player.position().position != held || player.playing()) return std::unexpected(fail("片尾逐帧改变了暂停位置"));

    return nlohmann::ordered_json{{"ok", true},
                                  {"scope", "player_control_without_audio_output"},
                                  {"first_seconds", seconds(first.time)},
                                  {"seek_floor_seconds", seconds(sought.time)},
                                  {"step_seconds", seconds(stepped.time)},
                                  {"coalesced_seek_seconds", seconds(coalesced.time)},
                                  {"last_seconds", seconds(end.time)}};
}

core::Result<nlohmann::ordered_json> run_player_control_check(const std::filesystem::path& path) {
    std::vector<nanoseconds> starts;
    for (std::uint32_t i = 0; i < kMediaConstantFrames; ++i) starts.push_back(constant_rate_start(i));
    return check_player_controls(path, starts, std::chrono::milliseconds(1520));
}

}  // namespace brivanta::cli_heavy
