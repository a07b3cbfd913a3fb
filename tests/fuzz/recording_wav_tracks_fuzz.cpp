// fuzz-links: lumetra_recording
// Feeds arbitrary bytes to the reader of a recording's WAV tracks (as a damaged disk or another
// program could leave one beside the video): it must refuse the file with a text or read whole
// stereo frames, never more than the track holds nor more than each block asked for, each sample
// within −1..1, until an empty block ends it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "recording/audio_wav_blocks.hpp"
#include "scratch_directory.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = fuzz_scratch_directory() / "system.wav";
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    auto reader = brivanta::recording::WavTrackReader::open(file);
    if (!reader) return 0;
    if (reader->total_frames() * 4 + 44 > size) std::abort();
    std::uint64_t frames = 0;
    for (const std::uint32_t block : {1u, 7u, 48'000u, 48'000u}) {
        auto samples = reader->read(block);
        if (!samples) return 0;
        if (samples->size() % 2 != 0 || samples->size() > 2 * static_cast<std::size_t>(block)) std::abort();
        for (const float s : *samples)
            if (!(s >= -1.0f && s < 1.0f)) std::abort();
        frames += samples->size() / 2;
        if (samples->empty() && frames != reader->total_frames()) std::abort();
    }
    if (frames > reader->total_frames()) std::abort();
    return 0;
}
