/*
 * Writes float samples to a new file as 16-bit PCM through a small buffer. Creation locks the file
 * and puts down a header with an empty data size, writes append samples, and finishing replaces
 * the header with the real size. Finishing must come last, because it closes the descriptor the
 * other steps use.
 */
#include "recording/wav_track.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "core/file_io/descriptor_io.hpp"

namespace brivanta::recording {
namespace {

constexpr std::size_t kBufferBytes = 8 * 1024;
const core::BilingualText kWriting{"写入录制音轨", "writing the recording's audio track"};

void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// The array type has room for the literal's terminator, which is left out of the four bytes
// copied.
void put_tag(std::vector<std::uint8_t>& out, const char (&tag)[5]) { out.insert(out.end(), tag, tag + 4); }

std::int16_t to_pcm16(float sample) {
    // Clamping lets NaN through, and converting it to an integer is undefined.
    if (std::isnan(sample)) return 0;
    return static_cast<std::int16_t>(std::clamp(sample, -1.0f, 1.0f) * 32767.0f);
}

}  // namespace

std::vector<std::uint8_t> wav_track_header(std::uint32_t data_bytes) {
    std::vector<std::uint8_t> h;
    h.reserve(44);
    put_tag(h, "RIFF");
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36 bytes of header plus the data.
    put32(h, data_bytes + 36);
    put_tag(h, "WAVE");
    put_tag(h, "fmt ");
    put32(h, 16);
    put16(h, 1);
    put16(h, 2);
    put32(h, 48'000);
    // Bytes per second: 48,000 frames of 4 bytes, two channels of two bytes each.
    put32(h, 192'000);
    put16(h, 4);
    put16(h, 16);
    put_tag(h, "data");
    put32(h, data_bytes);
    return h;
}

core::Result<WavTrackWriter> WavTrackWriter::create(const std::filesystem::path& path) {
    core::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd) return core::Error::from_errno(errno, {"创建录制音轨", "creating the recording's audio track"});
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    // The zero length covers the file to its end however far it grows. This kind of lock belongs
    // to the open file description, so closing an unrelated descriptor of the same file does not
    // drop it.
    if (::fcntl(fd.get(), F_OFD_SETLK, &whole) != 0) return core::Error::from_errno(errno, {"锁定录制音轨", "locking the recording's audio track"});
    BRIVANTA_TRY_VOID(core::write_all(fd.get(), wav_track_header(0), kWriting));
    WavTrackWriter writer(std::move(fd));
    writer.buffer_.reserve(kBufferBytes);
    return writer;
}

core::Result<void> WavTrackWriter::flush() {
    if (buffer_.empty()) return core::ok();
    BRIVANTA_TRY_VOID(core::write_all(fd_.get(), buffer_, kWriting));
    buffer_.clear();
    return core::ok();
}

core::Result<void> WavTrackWriter::write(std::span<const float> samples) {
    if (samples.size() % 2 != 0)
        return core::Error::bad_input({"音轨采样数不是完整立体声帧", "Audio samples do not contain complete stereo frames"});
    const std::uint64_t bytes = 2 * static_cast<std::uint64_t>(samples.size());
    // Testing the new bytes alone first keeps the sum from overflowing.
    if (bytes > kWavMaxDataBytes || data_bytes_ + bytes > kWavMaxDataBytes)
        return core::Error::budget({"录制音轨已达到 WAV 容量上限", "Recording audio reached the WAV size limit"});
    std::vector<std::uint8_t> encoded;
    encoded.reserve(static_cast<std::size_t>(bytes));
    for (const float sample : samples) put16(encoded, static_cast<std::uint16_t>(to_pcm16(sample)));
    // Only what was written counts: a failed write leaves the count as it was.
    if (buffer_.size() + encoded.size() > kBufferBytes) {
        BRIVANTA_TRY_VOID(flush());
        // Large blocks skip the buffer, but only after it was flushed, so samples stay in order.
        if (encoded.size() >= kBufferBytes) {
            BRIVANTA_TRY_VOID(core::write_all(fd_.get(), encoded, kWriting));
            encoded.clear();
        }
    }
    buffer_.insert(buffer_.end(), encoded.begin(), encoded.end());
    data_bytes_ += bytes;
    return core::ok();
}

core::Result<void> WavTrackWriter::finish() {
    if (data_bytes_ > kWavMaxDataBytes || data_bytes_ % 4 != 0)
        return core::Error::budget({"音轨超过 WAV 容量或不是完整音频帧", "Audio exceeds WAV capacity or has an incomplete frame"});
    BRIVANTA_TRY_VOID(flush());
    const auto header = wav_track_header(static_cast<std::uint32_t>(data_bytes_));
    // Writing at offset 0 comes after the samples, so the header does not announce data still in
    // the buffer.
    if (::pwrite(fd_.get(), header.data(), header.size(), 0) != static_cast<ssize_t>(header.size()))
        return core::Error::from_errno(errno, kWriting);
    if (::fsync(fd_.get()) != 0) return core::Error::from_errno(errno, {"写入磁盘", "flushing to the disk"});
    // Closing drops the lock, so a waiting reader gets in once the final header is on disk.
    fd_ = core::UniqueFd();
    return core::ok();
}

}  // namespace brivanta::recording
