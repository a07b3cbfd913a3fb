/*
 * Pulls indexed frames from the source until it runs dry and writes them as a GIF, staying one
 * kept frame behind because a frame can be submitted only once its end time is known. The worker
 * pool and the pass itself share one writer, whose bytes go through a BufferedFile, so the pool
 * finishes before the closing writes and the buffer is flushed last. Progress moves from 0.45 to
 * 1, and a false answer from the callback ends the pass as cancelled.
 */
#include "video/gif_encoding_pass.hpp"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

#include "core/file_io/descriptor_io.hpp"
#include "gif_codec/frames.hpp"

namespace brivanta::video {
namespace {

const core::BilingualText kWriting{"写入 GIF 文件", "writing the GIF file"};

// All writes of the pass go through one 8 KiB buffer on the staging file's own descriptor.
class BufferedFile {
public:
    explicit BufferedFile(int fd) : fd_(fd) { buffer_.reserve(kSize); }
    std::expected<void, std::string> write(std::span<const std::uint8_t> bytes) {
        // Held bytes go out first to keep the order: with 8,000 held and 300 arriving, the 8,000
        // are written and the 300 start a new buffer.
        if (buffer_.size() + bytes.size() > kSize) {
            if (auto flushed = flush(); !flushed) return flushed;
        }
        // The buffer is empty here, since one held byte would have taken the sum past 8,192 and
        // flushed it.
        if (bytes.size() >= kSize) return pass(core::write_all(fd_, bytes, kWriting));
        buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
        return {};
    }
    // Clears the buffer even after a failed write, so an error must end the pass. No destructor
    // flushes, so the last bytes need an explicit call.
    std::expected<void, std::string> flush() {
        auto written = pass(core::write_all(fd_, buffer_, kWriting));
        buffer_.clear();
        return written;
    }

private:
    static constexpr std::size_t kSize = 8192;
    static std::expected<void, std::string> pass(core::Result<void> r) {
        if (!r) return std::unexpected(r.error().message().zh);
        return {};
    }
    int fd_;
    std::vector<std::uint8_t> buffer_;
};

using Clock = std::chrono::steady_clock;

}  // namespace

void add_elapsed_ms(Clock::time_point start, double& total) {
    total += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

core::Result<void> run_gif_encoding_pass(const GifStagingFile& target, const GifEncodingInputs& in,
                                         const gif_codec::GifPalette& palette, const GifFrameSource& frames,
                                         GifProgressState& progress, GifPassTimes& times) {
    // Truncating leaves the offset where it was, so without the seek the GIF could start after a
    // hole of zeros.
    if (::ftruncate(target.descriptor(), 0) != 0 || ::lseek(target.descriptor(), 0, SEEK_SET) != 0)
        return core::Error::from_errno(errno, kWriting);
    BufferedFile file(target.descriptor());
    BRIVANTA_TRY(gif_codec::GifWriter writer,
                 [&]() -> core::Result<gif_codec::GifWriter> {
                     auto started = gif_codec::GifWriter::start(
                         [&file](std::span<const std::uint8_t> b) { return file.write(b); }, in.width, in.height,
                         palette.color_table);
                     if (!started) return core::Error::untranslated(core::ErrorKind::io, started.error());
                     return std::move(*started);
                 }());
    BRIVANTA_TRY_VOID(gif_written(writer.write_loop_extension(0)));
    BRIVANTA_TRY(std::unique_ptr<GifLzwPool> pool, GifLzwPool::start());
    const GifCancelCheck cancel = progress.cancel_check();

    progress.set_current(0.45f);
    std::optional<std::vector<std::uint8_t>> previous;
    std::optional<IndexedGifFrame> pending;
    GifDuration last_seen{0};
    for (;;) {
        BRIVANTA_TRY(std::optional<GifPassFrame> frame, frames());
        if (!frame) break;
        const double t = std::chrono::duration<double>(frame->time).count();
        // A frame at 5 s with range_seconds at 10 reports 0.45 + 0.27 = 0.72; a time past the
        // range stops at 0.99.
        if (!progress.report(std::min(0.99f, static_cast<float>(0.45 + 0.54 * t / in.range_seconds))))
            return gif_cancelled();
        gif_codec::FrameRect rect{0, 0, in.width, in.height};
        if (previous) {
            const auto compared = Clock::now();
            const auto changed = gif_codec::changed_rect(*previous, frame->indices, in.width, in.height);
            add_elapsed_ms(compared, times.difference_ms);
            if (!changed) {
                last_seen = frame->time;
                continue;  // the pending frame simply lasts longer
            }
            rect = *changed;
        }
        // With frames at 0, 100 and 200 ms, the second equal to the first, the frame from 0 is
        // submitted here with an end of 200 ms.
        if (pending) {
            const auto submitted = Clock::now();
            BRIVANTA_TRY_VOID(pool->submit(writer, std::move(*pending), frame->time, cancel));
            add_elapsed_ms(submitted, times.submit_ms);
        }
        // Cropping has to read the indices before they move into `previous`, which keeps the whole
        // frame because the next comparison covers the full area.
        pending = IndexedGifFrame{gif_codec::crop_index_frame(frame->indices, in.width, rect), frame->time, rect.x,
                                  rect.y, rect.width, rect.height};
        previous = std::move(frame->indices);
        last_seen = frame->time;
    }
    if (!pending) return core::Error::untranslated(core::ErrorKind::bad_input, "录屏没有可转换的画面");

    progress.set_current(0.99f);
    const auto finishing = Clock::now();
    if (!in.with_options) {
        // With a last frame seen at 2.9 s, a 3 s range ends it at 3 s. If the range length is 0
        // instead, a 100 ms interval is added to 2.9 s.
        const GifDuration shown = std::max(pending->start, last_seen);
        const GifDuration end = in.range_length > shown ? in.range_length : shown + in.interval;
        BRIVANTA_TRY_VOID(pool->submit(writer, std::move(*pending), end, cancel));
        BRIVANTA_TRY_VOID(pool->finish(writer, cancel));
    } else if (gif_centiseconds(in.range_length) - gif_centiseconds(pending->start) > 1) {
        // A start at hundredth 297 of a range ending at 300 leaves 3, so a worker can write it; a
        // start at 299 leaves 1 and takes the last branch.
        BRIVANTA_TRY_VOID(pool->submit(writer, std::move(*pending), in.range_length, cancel));
        BRIVANTA_TRY_VOID(pool->finish(writer, cancel));
    } else {
        // The special last frame of a range, shown for one hundredth: written here, after every
        // earlier frame, since the workers never write a delay of 1.
        BRIVANTA_TRY_VOID(pool->finish(writer, cancel));
        if (!progress.report(0.99f)) return gif_cancelled_pair();
        BRIVANTA_TRY_VOID(gif_written(writer.write_frame(
            static_cast<std::uint16_t>(pending->x), static_cast<std::uint16_t>(pending->y),
            static_cast<std::uint16_t>(pending->width), static_cast<std::uint16_t>(pending->height), 1, pending->indices)));
    }
    BRIVANTA_TRY_VOID(gif_written(writer.finish()));
    BRIVANTA_TRY_VOID(gif_written(file.flush()));
    add_elapsed_ms(finishing, times.finish_ms);
    if (!progress.report(1.0f)) return gif_cancelled();
    return core::ok();
}

}  // namespace brivanta::video
