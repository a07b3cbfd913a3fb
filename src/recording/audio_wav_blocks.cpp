/*
 * Opens a 48 kHz stereo 16-bit PCM WAV and hands out its samples in file order as floats. Opening
 * checks the path, takes a read lock, confirms that the descriptor is the file the path named, and
 * walks the chunks to find where the samples lie. The size and modification time noted then are
 * the baseline that reads compare against before and after touching the samples. Between blocks
 * only the count of frames read moves, and it advances last.
 */
#include "recording/audio_wav_blocks.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <span>

#include <fmt/format.h>

#include "core/file_io/descriptor_io.hpp"
#include "recording/wav_track.hpp"

namespace brivanta::recording {
namespace {

// Bounds the chunk walk, so a file made of countless tiny chunks cannot keep the parser busy.
constexpr int kMaxChunks = 128;

core::Error bad(const char* zh, const char* en) { return core::Error::bad_input({zh, en}); }

core::Error invalid_lengths() { return bad("录屏 WAV 块长度无效或文件不完整", "Recording WAV has invalid chunk lengths or is incomplete"); }

core::Error not_local_file() {
    return bad("录屏 WAV 必须是已在本机的普通文件，不能是云端占位或链接",
               "Recording WAV must be a local regular file, not a cloud placeholder or link");
}

std::int64_t modified_ns(const struct stat& st) { return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec; }

// RIFF numbers are little-endian. Each byte is widened to unsigned before its shift, since a top
// byte of 0x80 or more shifted as an int would reach the sign bit.
std::uint32_t u32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 | static_cast<std::uint32_t>(p[2]) << 16 |
           static_cast<std::uint32_t>(p[3]) << 24;
}

// Exactly `out.size()` bytes at `offset`; the end of the file is a failure like any other.
core::Result<void> read_exact(int fd, std::uint64_t offset, std::span<std::uint8_t> out) {
    const auto fail = [](const std::string& cause) {
        return core::Error::io({"读取录屏 WAV 失败（文件可能被截短）：" + cause, "Could not read recording WAV (it may have been truncated): " + cause});
    };
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) || ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0)
        return fail(std::strerror(errno));
    auto got = core::read_full(fd, out, {"读取录屏 WAV", "reading the recording WAV"});
    if (!got) return fail(got.error().message().en);
    // A short count becomes EIO, so after success callers may use the whole buffer.
    if (*got != out.size()) return fail(std::strerror(EIO));
    return core::ok();
}

// Size is in bytes and a multiple of 4; offset is the file position of the first sample byte, past
// the 8-byte chunk header.
struct DataChunk {
    std::uint64_t size = 0;
    std::uint64_t offset = 0;
};

// The chunks must fill the file exactly. Unknown chunks are skipped, and fmt and data may come in
// either order, but each exactly once.
core::Result<DataChunk> parse_header(int fd, std::uint64_t file_size) {
    std::array<std::uint8_t, 16> b{};
    BRIVANTA_TRY_VOID(read_exact(fd, 0, std::span(b).first(12)));
    if (std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return bad("录屏音轨不是 RIFF WAV", "Recording audio is not RIFF WAV");
    const std::uint64_t riff = u32(b.data() + 4);
    // The RIFF field leaves out its own 8-byte header and counts the 4 bytes of "WAVE". With a
    // 16-byte fmt chunk and 400 data bytes the file has 12 + 24 + 408 = 444 bytes and the field
    // must be 436.
    if (riff < 4 || riff + 8 != file_size) return invalid_lengths();
    std::optional<DataChunk> data;
    bool fmt = false;
    std::uint64_t offset = 12;
    for (int chunk = 0;; ++chunk) {
        if (chunk == kMaxChunks) {
            // A file whose 128th chunk ends exactly at the end of the file is still accepted.
            if (offset == file_size && fmt) break;
            return bad("录屏 WAV 块数量超过读取上限", "Recording WAV exceeds the chunk count limit");
        }
        if (offset == file_size) break;
        // The offset never passes file_size, because a chunk reaching beyond it is refused below,
        // so this subtraction cannot wrap.
        if (file_size - offset < 8) return invalid_lengths();
        BRIVANTA_TRY_VOID(read_exact(fd, offset, std::span(b).first(8)));
        const std::uint64_t size = u32(b.data() + 4);
        // Chunks of odd size are followed by a pad byte: size 5 at offset 36 gives 36 + 8 + 5 + 1
        // = 50. The sum is 64-bit, so a 32-bit size cannot overflow it.
        const std::uint64_t next = offset + 8 + size + (size % 2);
        if (next > file_size) return invalid_lengths();
        if (std::memcmp(b.data(), "data", 4) == 0) {
            if (data) return bad("录屏 WAV 有重复的 data 块", "Recording WAV has duplicate data chunks");
            // A frame is two 16-bit samples, 4 bytes. Size 0 passes and gives a track of no
            // frames.
            if (size % 4 != 0) return bad("录屏 WAV 数据不是完整立体声帧", "Recording WAV data has an incomplete stereo frame");
            data = DataChunk{size, offset + 8};
        } else if (std::memcmp(b.data(), "fmt ", 4) == 0) {
            if (fmt) return bad("录屏 WAV 有重复的 fmt 块", "Recording WAV has duplicate fmt chunks");
            if (size != 16) return bad("录屏 WAV 不是固定 PCM16 格式", "Recording WAV is not the fixed PCM16 format");
            BRIVANTA_TRY_VOID(read_exact(fd, offset + 8, b));
            const auto expected = wav_track_header(0);
            // In the header the recording writes, the fmt payload starts at byte 20, after 12 RIFF
            // bytes and the 8-byte chunk header. Comparing all 16 bytes checks rate, channels and
            // sample width at once.
            if (std::memcmp(b.data(), expected.data() + 20, 16) != 0)
                return bad("录屏 WAV 必须是 48 kHz 立体声 16 位 PCM", "Recording WAV must be 48 kHz stereo 16-bit PCM");
            fmt = true;
        }
        offset = next;
    }
    if (!fmt) return bad("录屏 WAV 缺少 fmt 块", "Recording WAV has no fmt chunk");
    if (!data) return bad("录屏 WAV 缺少 data 块", "Recording WAV has no data chunk");
    return *data;
}

}  // namespace

core::Result<WavTrackReader> WavTrackReader::open(const std::filesystem::path& path) {
    struct stat before {};
    // lstat does not follow a link, so a link fails the regular-file test here; O_NOFOLLOW below
    // covers one put in place after this check.
    if (::lstat(path.c_str(), &before) != 0) return core::Error::from_errno(errno, {"读取录屏 WAV", "reading the recording WAV"});
    if (!S_ISREG(before.st_mode)) return not_local_file();
    WavTrackReader reader;
    reader.fd_ = core::UniqueFd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    // A read lock: refused while the recording (or anyone else) holds its write lock.
    struct flock whole {};
    whole.l_type = F_RDLCK;
    // With start and length left zero, the lock covers the whole file. It belongs to the open file
    // description, so it lasts as long as the reader keeps the descriptor.
    whole.l_whence = SEEK_SET;
    if (!reader.fd_ || ::fcntl(reader.fd_.get(), F_OFD_SETLK, &whole) != 0) {
        const std::string cause = std::strerror(errno);
        return core::Error::busy({"无法锁定只读录屏 WAV（文件可能仍在写入）：" + cause,
                                  "Could not lock recording WAV for reading (it may still be written): " + cause});
    }
    struct stat now {};
    if (::fstat(reader.fd_.get(), &now) != 0) return core::Error::from_errno(errno, {"读取录屏 WAV", "reading the recording WAV"});
    if (!S_ISREG(now.st_mode)) return not_local_file();
    // Device and inode tie the descriptor to the file examined by path; size and time show that
    // its content was not altered in between.
    if (now.st_dev != before.st_dev || now.st_ino != before.st_ino || now.st_size != before.st_size ||
        modified_ns(now) != modified_ns(before))
        return bad("打开期间录屏 WAV 已变化", "Recording WAV changed while opening");
    reader.size_ = static_cast<std::uint64_t>(before.st_size);
    reader.modified_ns_ = modified_ns(before);
    BRIVANTA_TRY(const DataChunk data, parse_header(reader.fd_.get(), reader.size_));
    reader.data_offset_ = data.offset;
    reader.total_frames_ = data.size / 4;
    // The offsets just parsed are only usable if the file held still during parsing.
    BRIVANTA_TRY_VOID(reader.verify_unchanged());
    return reader;
}

// Works on the descriptor, so renaming or replacing the path does not matter, only changes to the
// opened file.
core::Result<void> WavTrackReader::verify_unchanged() const {
    struct stat now {};
    if (::fstat(fd_.get(), &now) != 0) return core::Error::from_errno(errno, {"读取录屏 WAV", "reading the recording WAV"});
    if (!S_ISREG(now.st_mode)) return not_local_file();
    if (static_cast<std::uint64_t>(now.st_size) != size_ || modified_ns(now) != modified_ns_)
        return bad("读取期间录屏 WAV 已变化，已停止混音", "Recording WAV changed while reading; mixing stopped");
    return core::ok();
}

core::Result<std::vector<float>> WavTrackReader::read(std::uint32_t frames) {
    if (frames < 1 || frames > 48'000) return bad("单次 WAV 读取帧数必须为 1–48000", "A WAV read must request 1–48000 frames");
    BRIVANTA_TRY_VOID(verify_unchanged());
    // frames_read_ never exceeds total_frames_, so this cannot wrap. With 100,000 frames in total
    // and 96,000 read, a request for 48,000 yields 4,000.
    const std::uint64_t n = std::min<std::uint64_t>(frames, total_frames_ - frames_read_);
    if (n == 0) return std::vector<float>{};
    if (frames_read_ > (std::numeric_limits<std::uint64_t>::max() - data_offset_) / 4) return invalid_lengths();
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(4 * n));
    BRIVANTA_TRY_VOID(read_exact(fd_.get(), data_offset_ + 4 * frames_read_, bytes));
    std::vector<float> samples(static_cast<std::size_t>(2 * n));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Low byte first, then reinterpreted as signed: 0x8000 becomes -32768 and so -1.0, while
        // 0x7FFF gives just under 1.0.
        const auto v = static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8));
        samples[i] = static_cast<float>(v) / 32768.0f;
    }
    // Checked again before the position moves, so a block read while the file changed is dropped
    // and not counted.
    BRIVANTA_TRY_VOID(verify_unchanged());
    frames_read_ += n;
    return samples;
}

}  // namespace brivanta::recording
