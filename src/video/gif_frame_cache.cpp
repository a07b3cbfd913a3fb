/*
 * Keeps the colour keys of sampled frames in order and hands them back once in the same order.
 * Frames wait in a memory queue until the next would exceed the budget; spill then moves the queue
 * to an exclusive file, and later frames are appended there as run-length records. A set path_
 * marks that switch for pushing, reading and cleanup. The calls must run as pushes, one
 * begin_read, then next until it returns none; after an error or cancellation the contents may be
 * incomplete.
 */
#include "video/gif_frame_cache.hpp"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "core/file_io/descriptor_io.hpp"
#include "core/file_io/path_identity.hpp"
#include "core/little_endian.hpp"

namespace brivanta::video {
namespace {

// Seconds take 8 bytes, then nanoseconds, pixel count and word count take 4 each.
constexpr std::size_t kHeaderBytes = 20;
constexpr std::size_t kChunkWords = 128 * 1024;  // 256 KiB of words per read or write
constexpr std::size_t kCancelEvery = 131072;
// The top bit marks a run, which leaves 15 bits for keys and for run lengths.
constexpr std::uint16_t kRunBit = 0x8000;
constexpr std::uint16_t kLongestRun = 32767;

std::atomic<std::uint64_t> cache_counter{0};

core::Error bad_cache(const char* zh) { return core::Error::untranslated(core::ErrorKind::bad_input, zh); }

const core::BilingualText kWriting{"写入 GIF 像素缓存", "writing the GIF pixel cache"};
const core::BilingualText kReading{"读取 GIF 像素缓存", "reading the GIF pixel cache"};

// Words keep the machine's byte order, which works because the same object reads them back.
std::span<const std::uint8_t> word_bytes(const std::uint16_t* words, std::size_t count) {
    return {reinterpret_cast<const std::uint8_t*>(words), count * 2};
}

}  // namespace

core::Result<GifFrameCache> GifFrameCache::create(std::filesystem::path anchor, std::uint64_t pixels_per_frame,
                                                  std::uint64_t budget) {
    // A record stores the pixel count in 32 bits.
    if (pixels_per_frame == 0 || pixels_per_frame > 0xFFFFFFFFu) return bad_cache("GIF缓存像素数量无效");
    return GifFrameCache(std::move(anchor), pixels_per_frame, budget);
}

GifFrameCache::~GifFrameCache() {
    if (!path_) return;
    file_.reset();
    std::error_code error;
    if (!std::filesystem::remove(*path_, error) && error)
        std::fprintf(stderr, "GIF自有像素缓存未能清理 %s：%s\n", path_->c_str(), error.message().c_str());
}

core::Result<void> GifFrameCache::spill(const GifCancelCheck& cancel) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const long long nanos = std::max<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count(), 0);
    const std::filesystem::path folder = core::folder_of(anchor_);
    for (int attempt = 0;; ++attempt) {
        if (attempt == 128) return core::Error::untranslated(core::ErrorKind::busy, "无法创建独占GIF像素缓存");
        const std::filesystem::path candidate =
            folder / (".brivanta-gif-keys-" + std::to_string(::getpid()) + "-" + std::to_string(nanos) + "-" +
                      std::to_string(cache_counter.fetch_add(1)) + ".cache");
        // O_EXCL makes an existing name fail with EEXIST instead of opening another cache's file,
        // and the loop then tries the next counter value.
        core::UniqueFd fd(::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (fd) {
            file_ = std::move(fd);
            // Set as soon as the file exists, so the destructor removes it even if a write below
            // fails.
            path_ = candidate;
            break;
        }
        if (errno != EEXIST) return core::Error::from_errno(errno, {"创建 GIF 像素缓存", "creating the GIF pixel cache"});
    }
    while (!memory_.empty()) {
        if (!cancel()) return gif_cancelled();
        // The oldest frame goes first to keep playback order. It leaves the queue before it is
        // written, so after a failure the cache cannot continue.
        GifKeyFrame frame = std::move(memory_.front());
        memory_.pop_front();
        BRIVANTA_TRY_VOID(write_record(frame, cancel));
    }
    memory_bytes_ = 0;
    return core::ok();
}

core::Result<void> GifFrameCache::push(GifKeyFrame frame, const GifCancelCheck& cancel) {
    if (reading_ || frame.keys.size() != pixels_) return core::Error::internal("GIF缓存写入状态或帧尺寸无效");
    if (!cancel()) return gif_cancelled();
    const std::uint64_t bytes = 2 * static_cast<std::uint64_t>(frame.keys.size());
    // At 640 × 360 a frame takes 460,800 bytes, so with 64 MiB 145 frames stay in memory
    // (66,816,000 bytes) and the 146th triggers the spill.
    if (!path_ && (memory_bytes_ > UINT64_MAX - bytes || memory_bytes_ + bytes > budget_))
        BRIVANTA_TRY_VOID(spill(cancel));
    // Tested again because the spill may have just set path_; this frame then follows the queued
    // ones into the file.
    if (!path_) {
        memory_bytes_ += bytes;
        peak_memory_bytes_ = std::max(peak_memory_bytes_, memory_bytes_);
        memory_.push_back(std::move(frame));
    } else {
        if (!cancel()) return gif_cancelled();
        BRIVANTA_TRY_VOID(write_record(frame, cancel));
    }
    if (frame_count_ == UINT64_MAX) return core::Error::internal("GIF缓存帧计数溢出");
    ++frame_count_;
    return core::ok();
}

core::Result<void> GifFrameCache::write_record(GifKeyFrame& frame, const GifCancelCheck& cancel) {
    std::vector<std::uint16_t>& keys = frame.keys;
    if (keys.size() >= (std::uint64_t{1} << 32)) return bad_cache("GIF缓存帧过大");
    // Runs of three or more equal keys become a marker and the key, in place: the write position
    // never passes the read position.
    std::size_t out = 0;
    std::size_t at = 0;
    while (at < keys.size()) {
        if (at % kCancelEvery == 0 && !cancel()) return gif_cancelled();
        const std::uint16_t key = keys[at];
        if (key & kRunBit) return bad_cache("GIF缓存含无效像素索引");
        std::size_t run = 1;
        while (at + run < keys.size() && keys[at + run] == key) ++run;
        std::size_t rest = run;
        // 40,000 equal keys become runs of 32,767 and 7,233, four words in all; 32,769 become one
        // run and two plain keys, since a marker pair would save nothing on two.
        while (rest >= 3) {
            const auto length = static_cast<std::uint16_t>(std::min<std::size_t>(rest, kLongestRun));
            keys[out++] = kRunBit | length;
            keys[out++] = key;
            rest -= length;
        }
        for (; rest > 0; --rest) keys[out++] = key;
        // A cancel check at every further 131,072 keys scanned.
        const std::size_t before = at;
        at += run;
        // A run covering 131,000 to 131,199 jumps the mark at 131,072, which the check at the
        // loop's top would miss. Landing exactly on the mark is left to that check.
        if (before / kCancelEvery != (at - 1) / kCancelEvery && at < keys.size() && !cancel()) return gif_cancelled();
    }
    std::uint8_t header[kHeaderBytes];
    const auto seconds = static_cast<std::uint64_t>(frame.time.count() / 1'000'000'000);
    const auto nanos = static_cast<std::uint32_t>(frame.time.count() % 1'000'000'000);
    core::store_little_endian<std::uint64_t>(header, seconds);
    core::store_little_endian<std::uint32_t>(header + 8, nanos);
    core::store_little_endian<std::uint32_t>(header + 12, static_cast<std::uint32_t>(pixels_));
    core::store_little_endian<std::uint32_t>(header + 16, static_cast<std::uint32_t>(out));
    if (!cancel()) return gif_cancelled();
    BRIVANTA_TRY_VOID(core::write_all(file_.get(), header, kWriting));
    for (std::size_t w = 0; w < out; w += kChunkWords) {
        if (!cancel()) return gif_cancelled();
        BRIVANTA_TRY_VOID(core::write_all(file_.get(), word_bytes(keys.data() + w, std::min(kChunkWords, out - w)), kWriting));
    }
    // A single-colour frame of 230,400 keys takes eight runs, so 20 + 32 = 52 bytes.
    spilled_bytes_ += kHeaderBytes + 2 * out;
    return core::ok();
}

core::Result<void> GifFrameCache::begin_read() {
    if (reading_) return core::Error::internal("GIF缓存已开始读取");
    // Writing left the offset at the end of the file.
    if (path_ && ::lseek(file_.get(), 0, SEEK_SET) != 0) return core::Error::from_errno(errno, kReading);
    reading_ = true;
    remaining_ = frame_count_;
    return core::ok();
}

core::Result<GifKeyFrame> GifFrameCache::read_record(const GifCancelCheck& cancel) {
    if (!cancel()) return gif_cancelled();
    std::uint8_t header[kHeaderBytes];
    BRIVANTA_TRY(const std::size_t got, core::read_full(file_.get(), header, kReading));
    const std::uint64_t seconds = core::load_little_endian<std::uint64_t>(header);
    const std::uint32_t nanos = core::load_little_endian<std::uint32_t>(header + 8);
    const std::uint32_t pixels = core::load_little_endian<std::uint32_t>(header + 12);
    const std::uint32_t words = core::load_little_endian<std::uint32_t>(header + 16);
    // The encoder never grows a frame, so more words than pixels means damage and would overrun
    // the buffer. The limit on seconds keeps the nanosecond total within 64 bits.
    if (got != kHeaderBytes || words < 1 || words > pixels_ || nanos > 999'999'999 || pixels != pixels_ ||
        seconds > static_cast<std::uint64_t>(INT64_MAX / 1'000'000'000 - 1))
        return bad_cache("GIF缓存记录尺寸或时间无效");
    GifKeyFrame frame;
    frame.time = GifDuration(static_cast<std::int64_t>(seconds) * 1'000'000'000 + nanos);
    // Sized for the whole frame, not the stored words, so the runs can expand in the same buffer.
    frame.keys.resize(pixels_);
    std::uint16_t* keys = frame.keys.data();
    for (std::size_t w = 0; w < words; w += kChunkWords) {
        if (!cancel()) return gif_cancelled();
        const std::size_t n = std::min<std::size_t>(kChunkWords, words - w);
        std::span<std::uint8_t> bytes(reinterpret_cast<std::uint8_t*>(keys + w), n * 2);
        BRIVANTA_TRY(const std::size_t read, core::read_full(file_.get(), bytes, kReading));
        if (read != bytes.size()) return bad_cache("GIF缓存记录尺寸或时间无效");
    }
    // Any run saves at least one word, so equal counts mean plain keys throughout and a marker
    // here is an error.
    if (words == pixels_) {
        for (std::size_t i = 0; i < words; ++i)
            if (keys[i] & kRunBit) return bad_cache("GIF缓存含无效像素索引");
        return frame;
    }
    // The lengths are summed before anything is expanded, because the backward writing below ends
    // at index 0 only if the total is exactly pixels_.
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < words; ++i) {
        if (i % kCancelEvery == 0 && !cancel()) return gif_cancelled();
        std::uint64_t covers = 1;
        if (keys[i] & kRunBit) {
            covers = keys[i] & kLongestRun;
            // The writer makes no run under 3, and a marker needs a plain key after it.
            if (covers < 3 || i + 1 >= words || (keys[i + 1] & kRunBit)) return bad_cache("GIF缓存重复段无效");
            ++i;
        }
        total += covers;
        if (total > pixels_) return bad_cache("GIF缓存展开尺寸无效");
    }
    if (total != pixels_) return bad_cache("GIF缓存展开尺寸无效");
    // Expand from the last word backwards so that no pixel overwrites a word not yet read. Only
    // markers have the top bit set and each is followed by its key, so a literal is a run's key
    // exactly when the word before it is a marker.
    std::size_t write = pixels_;
    std::size_t i = words;
    std::size_t expanded = 0;
    // Take the words 5, marker of length 4, 7 for five pixels: 7 fills indices 4 down to 1, then 5
    // goes to index 0.
    while (i > 0) {
        const std::uint16_t word = keys[i - 1];
        if (i >= 2 && (keys[i - 2] & kRunBit)) {
            // Length and key are copied first, since filling the run can overwrite the marker
            // itself.
            const std::size_t length = keys[i - 2] & kLongestRun;
            for (std::size_t k = 0; k < length; ++k) keys[--write] = word;
            i -= 2;
            expanded += length;
        } else {
            keys[--write] = word;
            --i;
            ++expanded;
        }
        if (expanded >= kCancelEvery) {
            expanded = 0;
            if (!cancel()) return gif_cancelled();
        }
    }
    if (!cancel()) return gif_cancelled();
    return frame;
}

core::Result<std::optional<GifKeyFrame>> GifFrameCache::next(const GifCancelCheck& cancel) {
    if (!cancel()) return gif_cancelled();
    if (!reading_) return core::Error::internal("GIF缓存尚未开始读取");
    // Further calls after the last frame keep returning none.
    if (remaining_ == 0) return std::optional<GifKeyFrame>();
    GifKeyFrame frame;
    if (!path_) {
        if (memory_.empty()) return core::Error::internal("GIF内存缓存记录缺失");
        frame = std::move(memory_.front());
        memory_.pop_front();
        memory_bytes_ -= 2 * frame.keys.size();
    } else {
        BRIVANTA_TRY(frame, read_record(cancel));
    }
    --remaining_;
    return std::optional<GifKeyFrame>(std::move(frame));
}

}  // namespace brivanta::video
