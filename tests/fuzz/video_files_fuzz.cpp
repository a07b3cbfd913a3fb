// fuzz-links: lumetra_recording lumetra_video
// Feeds arbitrary bytes to the readers of video-side files: the video reader (as a file a user
// opens or converts), which must refuse or list its streams (their texts within their limits) and
// decode frames of the size it reported, and the audio reader of the same file, whose samples must
// come in whole stereo frames; the GIF key cache's spill file (as a damaged disk could leave
// it), which must refuse or return frames of its own pixel count; the subtitle loader, whose cues must come back sorted,
// non-empty, within their limits and with start before end; and the recent-videos file, which
// must refuse or give at most 16 absolute paths; and the viewer's player, which opens the file on
// its own thread and must refuse it with a text or hand over frames of the size it reports, also
// after a step and a seek. The first byte picks the reader.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <thread>

#include "recording/audio_reader.hpp"
#include "recording/preview_audio_source.hpp"
#include "recording/video_reader.hpp"
#include "scratch_directory.hpp"
#include "video/gif_frame_cache.hpp"
#include "video/video_open_recent.hpp"
#include "video/video_player.hpp"
#include "video/video_view_subtitles.hpp"

namespace {

void read_video(const std::filesystem::path& file) {
    auto reader = brivanta::recording::open_video_reader_with_fallback(file);
    if (!reader) return;
    const auto source = (*reader)->source_info();
    if (source.streams.empty() || (source.frame_rate_num == 0) != (source.frame_rate_den == 0)) std::abort();
    // Stream titles and languages come within their limit; what was refused is a bounded list.
    if (source.inspection.texts().size() > brivanta::recording::InspectionErrors::kCapacity) std::abort();
    for (const auto& stream : source.streams)
        if (stream.name.size() > 4096 * 3 || stream.language.size() > 4096 * 3) std::abort();
    const std::size_t frame_bytes = static_cast<std::size_t>((*reader)->width()) * (*reader)->height() * 4;
    for (int i = 0; i < 8; ++i) {
        auto frame = brivanta::recording::read_video_frame(**reader);
        if (!frame || !frame->has_value()) return;
        if ((*frame)->pixels.size() != frame_bytes) std::abort();
    }
}

void play_video(const std::filesystem::path& file) {
    // The sound of an input goes nowhere: no sound server is looked for, none started.
    static const bool no_server = ::setenv("PULSE_SERVER", "unix:/nonexistent/lumetra-fuzz", 1) == 0;
    (void)no_server;
    brivanta::video::VideoPlayer player(file, true);
    const auto check_frames = [&] {
        for (int i = 0; i < 200 && !player.text(); ++i) {
            if (auto frame = player.take_frame()) {
                const auto [width, height] = player.frame_size();
                if (frame->image->pixels.size() != static_cast<std::size_t>(width) * height * 4) std::abort();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    check_frames();
    player.step_frame();
    check_frames();
    player.seek_fraction(0.5f);
    check_frames();
}

void read_audio(const std::filesystem::path& file) {
    auto reader = brivanta::recording::open_audio_reader(file);
    if (!reader || !*reader) return;
    for (int i = 0; i < 16; ++i) {
        auto chunk = brivanta::recording::read_audio_chunk(***reader);
        if (!chunk || !chunk->has_value()) return;
        if ((*chunk)->samples.size() % brivanta::recording::kAudioReaderChannels != 0) std::abort();
    }
}

// The preview's own reading of the sound: native blocks sampled directly and converted to a grid.
void sample_audio(const std::filesystem::path& file) {
    for (const std::optional<std::uint32_t> grid : {std::optional<std::uint32_t>(), std::optional<std::uint32_t>(48'000)}) {
        auto reader = brivanta::recording::open_native_audio_reader(file);
        if (!reader || !*reader) return;
        const auto format = brivanta::recording::audio_reader_format(***reader);
        if (format.channels != 1 && format.channels != 2) std::abort();
        auto source = brivanta::recording::PreviewSource::open(std::nullopt, std::move(**reader));
        if (!source || !(*source)->prepare(std::chrono::nanoseconds(0), grid && format.rate >= 8'000 ? grid : std::nullopt)) return;
        for (int i = 0; i < 64; ++i) {
            auto frame = (*source)->sample(i * 0.01, [] { return false; });
            if (!frame) break;
            if (!frame->has_value()) std::abort();
        }
    }
}

void read_cache(const std::filesystem::path& anchor, const std::uint8_t* data, std::size_t size) {
    constexpr std::uint64_t kPixels = 37;
    auto cache = brivanta::video::GifFrameCache::create(anchor, kPixels, 0);
    const auto go_on = [] { return true; };
    if (!cache || !cache->push({std::vector<std::uint16_t>(kPixels, 5), {}}, go_on) || !cache->file_path()) std::abort();
    std::ofstream(*cache->file_path(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!cache->begin_read()) std::abort();
    auto frame = cache->next(go_on);
    if (frame && frame->has_value() && (*frame)->keys.size() != kPixels) std::abort();
}

void read_subtitles(const std::uint8_t* data, std::size_t size) {
    const std::atomic<bool> go_on{false};
    const auto track = brivanta::video::parse_subtitles({data, size}, go_on);
    if (!track) return;
    if (track->cues.empty() || track->end_maxima.size() != track->cues.size()) std::abort();
    for (std::size_t i = 0; i < track->cues.size(); ++i) {
        const auto& cue = track->cues[i];
        if (cue.text.empty() || cue.text.size() > 32768 || !(cue.start < cue.end)) std::abort();
        if (i > 0 && track->cues[i - 1].start > cue.start) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::filesystem::path file = fuzz_scratch_directory() / "input";
    switch (data[0] % 5) {
    case 0:
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
        read_video(file);
        read_audio(file);
        sample_audio(file);
        break;
    case 1:
        read_cache(file, data + 1, size - 1);
        break;
    case 2:
        read_subtitles(data + 1, size - 1);
        break;
    case 4:
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
        play_video(file);
        break;
    default: {
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
        const auto list = brivanta::video::read_recent_video_file(file);
        if (list && (list->size() > 16 || std::ranges::any_of(*list, [](const auto& p) { return !p.is_absolute(); })))
            std::abort();
    }
    }
    return 0;
}
