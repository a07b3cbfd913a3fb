/*
 * Reads the duration and display size of an MP4 file by walking its box structure, without
 * decoding media. One reader performs the bounded, cancellable reads, while a stack of levels
 * tracks which containers are open and collects what belongs to the current track. Findings go
 * into a shared walk state, and a stop value ends the walk early as unusable, cancelled or failed.
 * The result is given only if the file type, movie and media data boxes were seen and the file's
 * size and modification time stayed the same during the walk.
 */
#include "recording/recording_library_metadata.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <limits>
#include <vector>

#include "core/file_io/unique_fd.hpp"

namespace brivanta::recording {
namespace {

// These limits bound the work on a damaged or unusual file. Boxes are counted over the whole walk,
// skipped ones included; the byte budget covers headers and payload prefixes together; the level
// limit includes the file itself, leaving seven nested containers.
constexpr std::uint32_t kMaxBoxes = 256;
constexpr std::uint64_t kByteBudget = 65536;
constexpr std::size_t kMaxLevels = 8;

enum class LevelKind : std::uint8_t { file, movie, track, media, other };

// One open container, with `end` the offset just past it. The fields after `kind` are filled only
// for a track, by boxes found inside it.
struct Level {
    std::uint64_t end = 0;
    LevelKind kind = LevelKind::file;
    bool header_seen = false;
    bool dimensions_valid = false;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool handler_seen = false;
    bool is_video = false;
};

// How a walk ends early.
using Stop = std::variant<ProbeUnusable, ProbeCancelled, core::Error>;

// MP4 numbers are big-endian. The high bytes are widened before shifting, since a promoted int
// could overflow at 24 bits.
std::uint32_t be32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}
std::uint64_t be64(const std::uint8_t* p) { return static_cast<std::uint64_t>(be32(p)) << 32 | be32(p + 4); }

bool same_time(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// Borrows the descriptor and the cancel callback, so both must outlive the reader.
class BoxReader {
public:
    BoxReader(int fd, std::uint64_t size, const std::function<bool()>& cancelled) : fd_(fd), size_(size), cancelled_(cancelled) {}

    bool cancelled() const { return cancelled_ && cancelled_(); }
    std::uint64_t file_size() const { return size_; }

    // An empty result means that all n bytes arrived; after a stop the output may be partly
    // filled. The bytes are charged to the budget before reading.
    std::optional<Stop> read(std::uint64_t offset, std::size_t n, std::uint8_t* out) {
        if (cancelled()) return ProbeCancelled{};
        // Within the budget the byte count cannot overflow; the offset is checked before adding.
        if (n > kByteBudget || bytes_ + n > kByteBudget || offset > std::numeric_limits<std::uint64_t>::max() - n ||
            offset + n > size_)
            return ProbeUnusable{};
        bytes_ += n;
        std::size_t got = 0;
        int retries = 0;
        while (got < n) {
            if (cancelled()) return ProbeCancelled{};
            const ssize_t r = ::pread(fd_, out + got, n - got, static_cast<off_t>(offset + got));
            // The range was inside the size taken at opening, so an end of file here means that
            // the file has become shorter.
            if (r == 0) return ProbeUnusable{};
            if (r < 0) {
                // Up to eight interruptions are retried per call; the ninth is reported as an
                // error.
                if (errno == EINTR && retries++ < 8) continue;
                return core::Error::from_errno(errno, {"读取录屏文件", "reading the recording file"});
            }
            got += static_cast<std::size_t>(r);
        }
        if (cancelled()) return ProbeCancelled{};
        return std::nullopt;
    }

private:
    int fd_;
    std::uint64_t size_;
    const std::function<bool()>& cancelled_;
    std::uint64_t bytes_ = 0;
};

bool is_type(const std::uint8_t* t, const char* name) { return std::equal(t, t + 4, name); }

// The track header's size when its matrix is a plain rotation, in display orientation.
std::optional<std::pair<std::uint32_t, std::uint32_t>> track_size(const std::uint8_t* p, std::uint64_t payload) {
    const std::uint8_t version = p[0];
    std::size_t matrix = 0, size = 0, needed = 0;
    // Offsets count from the version byte. Version 1 stores its two times and the duration in 64
    // bits, which moves the later fields by 12 bytes: 40 to 52 and 76 to 88. The largest need, 96,
    // equals the caller's buffer.
    if (version == 0) matrix = 40, size = 76, needed = 84;
    else if (version == 1) matrix = 52, size = 88, needed = 96;
    else return std::nullopt;
    if (payload < needed) return std::nullopt;
    const std::uint32_t w = be32(p + size), h = be32(p + size + 4);
    // Sizes are 16.16 fixed point: 1920 is stored as 0x07800000. A nonzero fraction is refused
    // instead of rounded.
    if (w == 0 || h == 0 || (w & 0xFFFF) != 0 || (h & 0xFFFF) != 0) return std::nullopt;
    std::array<std::uint32_t, 9> m{};
    for (std::size_t i = 0; i < 9; ++i) m[i] = be32(p + matrix + i * 4);
    const auto [a, b, u, c, d, v, x, y, wq] = m;
    (void)x, (void)y;
    // 0x40000000 is 1.0 in the 2.30 format of the last column.
    if (u != 0 || v != 0 || wq != 0x40000000) return std::nullopt;
    // In 16.16, 0x00010000 is 1.0 and 0xFFFF0000 is -1.0. Equal signs on the diagonal are no turn
    // or a half turn; opposite signs off it are quarter turns. Mirrored or scaled matrices match
    // neither, and the translation is ignored.
    const bool upright = (a == 0x00010000 && d == 0x00010000 && b == 0 && c == 0) ||
                         (a == 0xFFFF0000 && d == 0xFFFF0000 && b == 0 && c == 0);
    const bool turned = a == 0 && d == 0 && ((b == 0xFFFF0000 && c == 0x00010000) || (b == 0x00010000 && c == 0xFFFF0000));
    if (upright) return std::pair{w >> 16, h >> 16};
    // A quarter turn swaps the sides: 1920×1080 is shown as 1080×1920.
    if (turned) return std::pair{h >> 16, w >> 16};
    return std::nullopt;
}

// The caller must have read at least the version byte; the payload length guards the remaining
// fields. A duration with all bits set is the format's mark for unknown.
std::optional<std::chrono::nanoseconds> movie_duration(const std::uint8_t* p, std::uint64_t payload) {
    std::uint64_t timescale = 0, duration = 0;
    if (p[0] == 0 && payload >= 20) {
        timescale = be32(p + 12);
        duration = be32(p + 16);
        if (duration == 0xFFFFFFFFu) return std::nullopt;
    } else if (p[0] == 1 && payload >= 32) {
        timescale = be32(p + 20);
        duration = be64(p + 24);
        if (duration == std::numeric_limits<std::uint64_t>::max()) return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (timescale == 0) return std::nullopt;
    // Whole seconds and remainder are scaled apart. The remainder is below a 32-bit timescale, so
    // its product with 1,000,000,000 fits in 64 bits. A timescale of 1000 and a duration of 2500
    // give 2 s and 500,000,000 ns.
    const std::uint64_t seconds = duration / timescale;
    const std::uint64_t nanos = (duration % timescale) * 1'000'000'000 / timescale;
    // Durations beyond the range of the nanosecond count are not shown.
    if (seconds > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max() / 1'000'000'000) - 1) return std::nullopt;
    return std::chrono::nanoseconds(static_cast<std::int64_t>(seconds * 1'000'000'000 + nanos));
}

struct Walk {
    bool ftyp = false, moov = false, mdat = false, mvhd = false;
    std::optional<std::chrono::nanoseconds> duration;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> dimensions;
};

// Keeps the nesting in an explicit stack instead of recursing. An empty result means that the
// boxes filled the file exactly.
std::optional<Stop> walk(BoxReader& reader, Walk& state) {
    std::vector<Level> stack{{.end = reader.file_size()}};
    std::uint64_t position = 0;
    std::uint32_t boxes = 0;
    std::uint8_t buffer[96];
    // A track is judged when it closes, because its header and its handler may come in either
    // order. The first video track with valid dimensions wins.
    const auto close_level = [&] {
        const Level& level = stack.back();
        if (level.kind == LevelKind::track && level.is_video && level.dimensions_valid && !state.dimensions)
            state.dimensions = std::pair{level.width, level.height};
        stack.pop_back();
    };
    // Moves the position to the first child, so the caller must not also skip the box.
    const auto enter = [&](LevelKind kind, std::uint64_t end, std::uint64_t header) -> std::optional<Stop> {
        if (stack.size() >= kMaxLevels) return ProbeUnusable{};
        stack.push_back({.end = end, .kind = kind});
        position += header;
        return std::nullopt;
    };
    // Several containers can end at the same offset, and an empty one ends where it starts, so
    // they are closed in a loop before the next header is read.
    for (;;) {
        while (!stack.empty() && position == stack.back().end) close_level();
        if (stack.empty()) return std::nullopt;
        if (reader.cancelled()) return ProbeCancelled{};
        if (boxes >= kMaxBoxes) return ProbeUnusable{};
        const std::uint64_t level_end = stack.back().end;
        // Cannot wrap: a box is accepted only when it ends within its parent, so the position
        // never passes the level's end.
        if (level_end - position < 8) return ProbeUnusable{};
        ++boxes;
        std::uint8_t head[16];
        if (auto stop = reader.read(position, 8, head)) return stop;
        std::uint64_t size = be32(head);
        std::uint64_t header = 8;
        std::uint8_t type[4];
        std::copy(head + 4, head + 8, type);
        // A size of 1 announces a 64-bit size after the type. A size of 0, which means up to the
        // end of the file, is not accepted.
        if (size == 1) {
            if (level_end - position < 16) return ProbeUnusable{};
            if (auto stop = reader.read(position + 8, 8, head + 8)) return stop;
            size = be64(head + 8);
            header = 16;
        } else if (size == 0) {
            return ProbeUnusable{};
        }
        // A uuid box carries a 16-byte extended type after its header. It is counted here so that
        // the size test below also covers it.
        if (is_type(type, "uuid")) header += 16;
        if (size < header || position > std::numeric_limits<std::uint64_t>::max() - size) return ProbeUnusable{};
        const std::uint64_t end = position + size;
        if (end > level_end || end > reader.file_size()) return ProbeUnusable{};
        const std::uint64_t payload = size - header;
        // Reads at most `most` bytes, which must not exceed the 96 of the buffer. Bytes past a
        // short payload keep older contents, so users of the buffer check the payload length too.
        const auto prefix = [&](std::uint64_t most) -> std::optional<Stop> {
            return reader.read(position + header, static_cast<std::size_t>(std::min(payload, most)), buffer);
        };
        // This reference is invalid once enter has pushed a level, since the vector may
        // reallocate; the branches that enter do not use it afterwards.
        Level& level = stack.back();
        bool entered = false;
        switch (level.kind) {
            case LevelKind::file:
                if (is_type(type, "ftyp")) {
                    if (size % 4 != 0 || payload < 8 || state.ftyp) return ProbeUnusable{};
                    if (auto stop = prefix(8)) return stop;
                    state.ftyp = true;
                } else if (is_type(type, "mdat")) {
                    // The media data is skipped by its size, so its length costs none of the byte
                    // budget.
                    if (payload == 0) return ProbeUnusable{};
                    state.mdat = true;
                } else if (is_type(type, "moov")) {
                    if (state.moov) return ProbeUnusable{};
                    state.moov = true;
                    if (auto stop = enter(LevelKind::movie, end, header)) return stop;
                    entered = true;
                }
                break;
            case LevelKind::movie:
                if (is_type(type, "mvhd")) {
                    const bool first = !state.mvhd;
                    state.mvhd = true;
                    // A second movie header leaves the duration unknown, since nothing tells which
                    // of the two is right.
                    state.duration.reset();
                    if (first && payload > 0) {
                        if (auto stop = prefix(32)) return stop;
                        state.duration = movie_duration(buffer, payload);
                    }
                    break;
                }
                if (is_type(type, "trak")) {
                    if (auto stop = enter(LevelKind::track, end, header)) return stop;
                    entered = true;
                    break;
                }
                // Boxes not handled by their level fall through to the container list at the end;
                // the kind tests on the way keep a movie's child out of the track and media
                // branches.
                [[fallthrough]];
            case LevelKind::track:
                if (level.kind == LevelKind::track) {
                    if (is_type(type, "mdia")) {
                        if (auto stop = enter(LevelKind::media, end, header)) return stop;
                        entered = true;
                        break;
                    }
                    if (is_type(type, "tkhd")) {
                        // A repeated track header withdraws the size found earlier instead of
                        // choosing between them.
                        if (level.header_seen) {
                            level.dimensions_valid = false;
                        } else if (payload > 0) {
                            if (auto stop = prefix(96)) return stop;
                            level.header_seen = true;
                            if (auto dims = track_size(buffer, payload)) {
                                level.dimensions_valid = true;
                                level.width = dims->first;
                                level.height = dims->second;
                            }
                        }
                        break;
                    }
                }
                [[fallthrough]];
            case LevelKind::media:
                if (level.kind == LevelKind::media && is_type(type, "hdlr")) {
                    if (payload > 0)
                        if (auto stop = prefix(12)) return stop;
                    // The handler sits in the media level, but its answer belongs to the track
                    // around it, so the stack is searched outwards. A second handler makes the
                    // track count as not video.
                    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
                        if (it->kind != LevelKind::track) continue;
                        it->is_video = !it->handler_seen && payload >= 12 && buffer[0] == 0 && is_type(buffer + 8, "vide");
                        it->handler_seen = true;
                        break;
                    }
                    break;
                }
                [[fallthrough]];
            case LevelKind::other:
                // Children of these containers are walked for their structure; their contents add
                // nothing to the result.
                for (const char* container : {"dinf", "edts", "minf", "mvex", "stbl"})
                    if (is_type(type, container)) {
                        if (auto stop = enter(LevelKind::other, end, header)) return stop;
                        entered = true;
                        break;
                    }
                break;
        }
        // An unentered box is passed over whole, while an entered one has already moved the
        // position.
        if (!entered) position = end;
    }
}

}  // namespace

RecordingProbe read_mp4_metadata(const std::filesystem::path& path, const std::function<bool()>& cancelled) {
    if (cancelled && cancelled()) return ProbeCancelled{};
    // O_NONBLOCK keeps the open from waiting on a pipe without a writer; the regular-file test
    // below then turns such a file away.
    core::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!fd) {
        // A link at the leaf is not a recording of this folder.
        if (errno == ELOOP) return ProbeUnusable{};
        return core::Error::from_errno(errno, {"打开录屏文件", "opening the recording file"});
    }
    struct stat before {};
    if (::fstat(fd.get(), &before) != 0) return core::Error::from_errno(errno, {"读取录屏文件信息", "reading the recording file's details"});
    if (!S_ISREG(before.st_mode)) return ProbeUnusable{};
    BoxReader reader(fd.get(), static_cast<std::uint64_t>(before.st_size), cancelled);
    Walk state;
    if (auto stop = walk(reader, state)) {
        return std::visit([](auto&& s) -> RecordingProbe { return std::move(s); }, std::move(*stop));
    }
    if (!state.ftyp || !state.moov || !state.mdat) return ProbeUnusable{};
    // Asks the same descriptor again, so a recording still being written or cut during the walk is
    // reported as unusable, not with half-read details.
    struct stat after {};
    if (::fstat(fd.get(), &after) != 0) return core::Error::from_errno(errno, {"读取录屏文件信息", "reading the recording file's details"});
    if (reader.cancelled()) return ProbeCancelled{};
    if (!S_ISREG(after.st_mode) || after.st_size != before.st_size || !same_time(after.st_mtim, before.st_mtim)) return ProbeUnusable{};
    // Either value may be absent in a usable file, for example when no video track has a plain
    // rotation.
    return RecordingMetadata{state.dimensions, state.duration};
}

}  // namespace brivanta::recording
