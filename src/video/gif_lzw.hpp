#pragma once
// LZW compression of GIF frames on up to three worker threads while the export job goes on
// decoding and indexing the next frames. Replies come back in any order and are written in
// submission order, each with the display delay its start and end times give.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/channel.hpp"
#include "core/named_thread.hpp"
#include "gif_codec/gif_writer.hpp"
#include "video/gif_export_options.hpp"

namespace brivanta::video {

// False once the export has been cancelled.
using GifCancelCheck = std::function<bool()>;

struct IndexedGifFrame {
    std::vector<std::uint8_t> indices;  // width × height palette indices, row-major
    GifDuration start{0};
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Hundredths of a second as GIF counts them: rounded to the nearest.
std::int64_t gif_centiseconds(GifDuration t);
// The delays (never 1, each at most 65535) of one frame shown from `start` to `end`; a frame
// shorter than three hundredths is shown for two.
std::vector<std::uint16_t> gif_frame_delays(GifDuration start, GifDuration end);

// A writer's own failure text as this layer's error.
core::Result<void> gif_written(std::expected<void, std::string> written);

class GifLzwPool {
public:
    static core::Result<std::unique_ptr<GifLzwPool>> start();
    ~GifLzwPool();
    GifLzwPool(const GifLzwPool&) = delete;
    GifLzwPool& operator=(const GifLzwPool&) = delete;

    core::Result<void> submit(gif_codec::GifWriter& writer, IndexedGifFrame frame, GifDuration end,
                              const GifCancelCheck& cancel);
    // Writes exactly the next frame in submission order (as several GIF frames when it lasts
    // longer than 655.35 s).
    core::Result<void> write_next(gif_codec::GifWriter& writer, const GifCancelCheck& cancel);
    // Writes every outstanding frame, then shuts down.
    core::Result<void> finish(gif_codec::GifWriter& writer, const GifCancelCheck& cancel);
    core::Result<void> shutdown();

    std::size_t worker_count() const { return workers_.size(); }

    struct Job {
        std::uint64_t sequence = 0;
        IndexedGifFrame frame;
        GifDuration end{0};
    };
    struct Reply {
        std::uint64_t sequence = 0;
        GifDuration start{0};
        GifDuration end{0};
        std::expected<gif_codec::GifFrameRecord, std::string> record;
    };

private:
    GifLzwPool() = default;
    core::Result<Reply> next_reply(const GifCancelCheck& cancel);

    std::optional<core::Channel<Job>::Sender> jobs_;
    std::optional<core::Channel<Reply>::Receiver> replies_;
    std::vector<core::NamedThread> workers_;
    std::shared_ptr<std::atomic<bool>> panicked_ = std::make_shared<std::atomic<bool>>(false);
    std::map<std::uint64_t, Reply> pending_;
    std::uint64_t outstanding_ = 0;
    std::uint64_t next_submit_ = 0;
    std::uint64_t next_write_ = 0;
};

// One worker's step: the job's rectangle with delay 0 and its indices LZW-encoded.
gif_codec::GifFrameRecord compress_gif_lzw_job(const GifLzwPool::Job& job);

}  // namespace brivanta::video
