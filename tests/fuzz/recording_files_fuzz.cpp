// fuzz-links: lumetra_recording
// Feeds arbitrary bytes to the readers of recording files: the recovery record, which must refuse
// or give a name that stays beside its folder and writes back to the same record; the staged
// video cut off anywhere, whose playable part is copied into a new file that must then hold video;
// the recordings list's MP4 metadata reader, whose sizes are never zero; and the user-dirs file
// Save As reads, whose folder is always absolute; and the full verification of an unfinished
// recording, which ends in one report and never passes a file without a decoded frame. The first
// byte picks the reader.
#include <fcntl.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string_view>
#include <system_error>

#include "recording/playable_remux.hpp"
#include "recording/recording_library_metadata.hpp"
#include "recording/recovery_manifest.hpp"
#include "recording/recovery_verify.hpp"
#include "recording/save_as_folder.hpp"
#include "scratch_directory.hpp"

namespace {

void read_manifest(std::string_view text) {
    auto manifest = brivanta::recording::read_recovery_manifest(text);
    if (!manifest) return;
    const std::string& name = manifest->destination_name;
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) std::abort();
    auto again = brivanta::recording::read_recovery_manifest(brivanta::recording::write_recovery_manifest(*manifest));
    if (!again || *again != *manifest) std::abort();
}

void remux(const std::filesystem::path& dir, const std::uint8_t* data, std::size_t size) {
    const auto source = dir / "video.mp4";
    const auto copy = dir / "recovered.mp4";
    std::ofstream(source, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    std::error_code ignored;
    std::filesystem::remove(copy, ignored);
    auto summary = brivanta::recording::remux_playable_prefix(source, copy);
    if (summary && summary->video_packets == 0) std::abort();
}

void read_metadata(const std::filesystem::path& dir, const std::uint8_t* data, std::size_t size) {
    const auto file = dir / "listed.mp4";
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    const auto probe = brivanta::recording::read_mp4_metadata(file);
    if (const auto* found = std::get_if<brivanta::recording::RecordingMetadata>(&probe)) {
        if (found->dimensions && (found->dimensions->first == 0 || found->dimensions->second == 0)) std::abort();
        if (found->duration && found->duration->count() < 0) std::abort();
    }
}

void read_user_dirs(const std::filesystem::path& dir, const std::uint8_t* data, std::size_t size) {
    std::filesystem::create_directories(dir / "home/.config");
    std::ofstream(dir / "home/.config/user-dirs.dirs", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    brivanta::core::Environment environment;
    environment.home = (dir / "home").string();
    const auto folder = brivanta::recording::save_as_videos_folder(environment);
    if (!folder || !folder->is_absolute()) std::abort();
}

void verify(const std::filesystem::path& dir, const std::uint8_t* data, std::size_t size) {
    const auto file = dir / "staged.mp4";
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    brivanta::core::UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) return;
    // A small budget keeps one input from decoding for long.
    auto limits = brivanta::recording::kRecoveryStandardBudget;
    limits.elapsed = std::chrono::seconds(2);
    limits.video_frames = 500;
    const auto report = brivanta::recording::verify_recording_descriptor(fd.get(), limits, {});
    const bool passed = report.status == brivanta::recording::RecoveryVerificationStatus::passed;
    if (passed && (report.video_frames == 0 || report.video_frames > limits.video_frames || report.detail)) std::abort();
    if (!passed && !report.detail) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    switch (data[0] % 5) {
    case 0:
        read_manifest({reinterpret_cast<const char*>(data + 1), size - 1});
        break;
    case 1:
        remux(fuzz_scratch_directory(), data + 1, size - 1);
        break;
    case 2:
        read_metadata(fuzz_scratch_directory(), data + 1, size - 1);
        break;
    case 3:
        read_user_dirs(fuzz_scratch_directory(), data + 1, size - 1);
        break;
    default:
        verify(fuzz_scratch_directory(), data + 1, size - 1);
    }
    return 0;
}
