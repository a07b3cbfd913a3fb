/*
 * Tests recording from end to end in two stages. First a known picture is encoded, decoded and
 * compared byte by byte; then a small region of the real desktop is recorded as MP4 and as GIF,
 * with a pause, a resume and a stop on the way. The recording stage starts only after the round
 * trip has passed, and the first failure ends the whole test. Files go to target/qa under the
 * current directory, and the delivered recordings stay there for the report to name.
 */
#include "cli_heavy/record_self_test.hpp"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include <fmt/format.h>

#include "core/json/writer.hpp"
#include "grab/live_capture.hpp"
#include "recording/mp4_writer.hpp"
#include "recording/recording_session.hpp"
#include "recording/video_reader.hpp"
#include "settings/ui_language.hpp"
#include "video/gif_output.hpp"

namespace brivanta::cli_heavy {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// Neither side is a multiple of 16, so a codec that pads to blocks of 16 has to crop back to this
// size for the size check to pass.
constexpr std::uint32_t kRoundTripWidth = 796;
constexpr std::uint32_t kRoundTripHeight = 530;
constexpr std::uint32_t kFps = 30;

core::Error fail(std::string text) { return core::Error::untranslated(core::ErrorKind::bad_input, std::move(text)); }

std::string two_decimals(double value) { return fmt::format("{:.2f}", value); }

std::string json_text(std::string_view text) {
    std::string out;
    core::json::append_string(out, text);
    return out;
}

// Vertical stripes 8 pixels wide in blue, green rising down, red rising right.
std::vector<std::uint8_t> round_trip_picture() {
    std::vector<std::uint8_t> p(static_cast<std::size_t>(kRoundTripWidth) * kRoundTripHeight * 4);
    for (std::uint32_t y = 0; y < kRoundTripHeight; ++y)
        for (std::uint32_t x = 0; x < kRoundTripWidth; ++x) {
            std::uint8_t* px = &p[(static_cast<std::size_t>(y) * kRoundTripWidth + x) * 4];
            // Bit 3 of x flips every 8 columns: x = 0 to 7 gives 230 and x = 8 to 15 gives 30.
            px[0] = (x & 8u) != 0 ? 30 : 230;
            px[1] = static_cast<std::uint8_t>(y * 255 / kRoundTripHeight);
            px[2] = static_cast<std::uint8_t>(x * 255 / kRoundTripWidth);
            px[3] = 255;
        }
    return p;
}

struct RoundTrip {
    std::uint64_t frames = 0;
    double worst = 0;
};

core::Result<RoundTrip> encoder_round_trip(const std::filesystem::path& qa) {
    const auto file = qa / "v05-recording-roundtrip-796x530.mp4";
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    const auto picture = round_trip_picture();
    {
        // The writer lives in its own block so that it is finished and destroyed before the reader
        // opens the same file.
        BRIVANTA_TRY(auto writer, recording::Mp4Writer::open({.path = file, .width = kRoundTripWidth, .height = kRoundTripHeight,
                                                              .fps = kFps, .bitrate = 20'000'000, .audio = false}));
        // The same picture is written 15 times with rising frame numbers, so a decoded frame can
        // be compared without knowing which one it is.
        for (std::int64_t k = 0; k < 15; ++k) BRIVANTA_TRY_VOID(writer->write_video(picture, kRoundTripWidth * 4, k));
        BRIVANTA_TRY_VOID(writer->finish());
    }
    BRIVANTA_TRY(auto reader, recording::open_video_reader_with_fallback(file));
    if (reader->width() != kRoundTripWidth || reader->height() != kRoundTripHeight)
        return std::unexpected(fail(fmt::format("往返解码尺寸 {}×{}，期望 {}×{}", reader->width(), reader->height(),
                                                kRoundTripWidth, kRoundTripHeight)));
    RoundTrip result;
    for (;;) {
        BRIVANTA_TRY(auto frame, recording::read_video_frame(*reader));
        if (!frame) break;
        std::uint64_t sum = 0;
        for (std::size_t i = 0; i < picture.size(); ++i)
            if (i % 4 != 3) sum += static_cast<std::uint64_t>(std::abs(int(frame->pixels[i]) - int(picture[i])));
        // Keeps the worst frame rather than an average over frames, so one damaged picture is
        // enough to fail the test.
        result.worst = std::max(result.worst, static_cast<double>(sum) / (static_cast<double>(kRoundTripWidth) * kRoundTripHeight * 3));
        ++result.frames;
    }
    // At least 10 of the 15 frames must come back, and no frame may differ by more than 6 levels a
    // byte on average.
    if (result.frames <= 9 || result.worst > 6.0)
        return std::unexpected(fail(fmt::format("编码往返像素误差过大：{} 帧，最大平均误差 {}", result.frames, two_decimals(result.worst))));
    std::filesystem::remove(file, ignored);
    return result;
}

bool wait_until(const std::function<bool()>& done, milliseconds limit, milliseconds step) {
    const auto until = Clock::now() + limit;
    // The condition is tested before the clock, so a condition met during the last sleep still
    // counts as success.
    while (!done()) {
        if (Clock::now() >= until) return false;
        std::this_thread::sleep_for(step);
    }
    return true;
}

struct Preset {
    bool gif;
    const char* zh;
    const char* en;
};

// One recording of the region: its report entry as JSON text.
core::Result<std::string> record_preset(const Preset& preset, const core::DesktopRect& region, const std::filesystem::path& qa,
                                        std::int64_t unix_ms) {
    const auto delivered = qa / fmt::format("v05-recording-{}.{}", unix_ms, preset.gif ? "gif" : "mp4");
    // A GIF is converted from an MP4 recorded beside it.
    const auto recorded_target = preset.gif ? std::filesystem::path(delivered.string() + ".mp4") : delivered;
    recording::RecordingRequest request;
    request.region = region;
    request.fps = kFps;
    request.system_audio = !preset.gif;
    request.levels = {.system_percent = 100, .microphone_percent = 200};
    request.compact = !preset.gif;
    request.destination = recorded_target;
    BRIVANTA_TRY(auto session, recording::create_recording_session(request));
    // The result is not needed: a timeout or an early end leaves too few frames, or an error in
    // the outcome, and both are checked after the stop.
    wait_until([&] { return session->frames_captured() >= 20 || session->outcome().has_value(); }, milliseconds(15000), milliseconds(20));
    session->set_paused(true);
    // Gives frames already under way time to arrive before the counters are read; from here on
    // both must stand still for 400 ms.
    std::this_thread::sleep_for(milliseconds(150));
    const auto frames = session->frames_captured();
    const auto recorded_ms = session->elapsed_ms();
    std::this_thread::sleep_for(milliseconds(400));
    if (session->frames_captured() != frames) return std::unexpected(fail("暂停后仍采集帧"));
    if (session->elapsed_ms() != recorded_ms) return std::unexpected(fail("暂停期间计时仍在推进"));
    session->set_paused(false);
    std::this_thread::sleep_for(milliseconds(500));
    session->request_stop();
    if (!wait_until([&] { return session->outcome().has_value(); }, milliseconds(60000), milliseconds(50)))
        return std::unexpected(fail("录屏结束超时"));
    auto outcome = *session->outcome();
    if (!outcome) return std::unexpected(fail(settings::pick_ui_text_pair(outcome.error().message())));
    if (outcome->frames < 20 || outcome->output_bytes < 1000) return std::unexpected(fail("录屏输出无效"));
    const double recorded_seconds = static_cast<double>(outcome->duration.count()) / 1e9;

    BRIVANTA_TRY(auto reader, recording::open_video_reader_with_fallback(outcome->output));
    // The region is 321 × 181, and the file is expected to have even sides, 320 × 180.
    if (reader->width() != 320 || reader->height() != 180)
        return std::unexpected(fail(fmt::format("录屏尺寸错误：{}×{}", reader->width(), reader->height())));
    std::uint64_t decoded = 0;
    for (;;) {
        BRIVANTA_TRY(auto frame, recording::read_video_frame(*reader));
        if (!frame) break;
        ++decoded;
    }
    const double file_seconds = static_cast<double>(reader->duration().count()) / 1e9;
    // The file may run at most 0.25 s past the session's duration. The pause lasts at least 550
    // ms, so it would not fit into that margin.
    if (decoded < 10 || file_seconds > recorded_seconds + 0.25)
        return std::unexpected(fail(fmt::format("成片时长异常：解码 {} 帧，文件 {}s，录制 {}s", decoded, two_decimals(file_seconds),
                                                two_decimals(recorded_seconds))));
    // Releases the reader before the conversion reads the file and the GIF branch deletes it.
    reader.reset();

    std::filesystem::path output = outcome->output;
    std::uint64_t bytes = outcome->output_bytes;
    if (preset.gif) {
        // GIF frame rates stop at 15 a second.
        auto converted = video::convert_video_file_to_gif(outcome->output, delivered, 15);
        if (!converted) return std::unexpected(std::move(converted).error());
        output = delivered;
        std::error_code ignored;
        bytes = std::filesystem::file_size(delivered, ignored);
        std::filesystem::remove(outcome->output, ignored);
    }

    // Holds finished JSON, either the bare word null or a quoted string, and is therefore inserted
    // below without further quoting.
    std::string audio = "null";
    if (!preset.gif) {
        // The sound is mixed into the video's one track; no separate track files are written.
        std::string notes;
        for (const auto& note : session->notices()) notes += (notes.empty() ? "" : "；") + settings::pick_ui_text_pair(note);
        audio = json_text("无分轨：" + notes);
    }
    // Doubled braces are fmt's escape for a literal brace; the single pairs are the fields.
    return fmt::format(R"({{"preset":{},"frames":{},"decoded":{},"seconds":{},"bytes":{},"audio":{},"file":{}}})",
                       json_text(settings::pick_ui_text(preset.zh, preset.en)), outcome->frames, decoded,
                       two_decimals(recorded_seconds), bytes, audio, json_text(output.string()));
}

}  // namespace

core::Result<std::string> run_recording_self_test() {
    const auto qa = std::filesystem::current_path() / "target/qa";
    std::error_code error;
    std::filesystem::create_directories(qa, error);
    if (error) return std::unexpected(core::Error::from_errno(error.value(), {"创建自检目录", "creating the self-test folder"}));
    BRIVANTA_TRY(const RoundTrip round_trip, encoder_round_trip(qa));

    // The desktop capture is opened just for its bounds and closed by the inner block before a
    // recording session starts.
    core::DesktopRect bounds;
    {
        BRIVANTA_TRY(auto desktop, grab::LiveCapture::open_desktop());
        bounds = desktop.bounds();
    }
    const core::DesktopRect region{bounds.x + 40, bounds.y + 40, 321, 181};
    // Both presets share this stamp without clashing: one writes .mp4, the other .gif with a
    // temporary .gif.mp4 beside it.
    const auto unix_ms =
        std::chrono::duration_cast<milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::string results;
    for (const Preset& preset : {Preset{false, "压缩 MP4", "Compact MP4"}, Preset{true, "GIF", "GIF"}}) {
        BRIVANTA_TRY(const std::string entry, record_preset(preset, region, qa, unix_ms));
        results += (results.empty() ? "" : ",") + entry;
    }
    // "ok" can be a constant because a failed step has already returned an error before this
    // point.
    return fmt::format(R"({{"test":"mf_recording_pause_finalize_gif","roundtrip":{{"size":"796x530","frames":{},"worstMeanAbsDiff":{}}},"results":[{}],"ok":true}})",
                       round_trip.frames, two_decimals(round_trip.worst), results);
}

}  // namespace brivanta::cli_heavy
