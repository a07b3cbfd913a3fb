/*
 * Spreads the LZW encoding of indexed frames over a few threads and restores submission order
 * before anything reaches the GIF writer. submit numbers a frame and queues it, a worker encodes
 * it and sends a reply, and write_next takes the reply whose number is due. All writing happens on
 * the caller's thread, so submit itself may write an earlier frame to make room. The counters and
 * pending_ have no lock, so the pool's methods must not run on two threads at once. finish ends a
 * good run; the destructor cleans up after a failed or cancelled one.
 */
#include "video/gif_lzw.hpp"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "gif_codec/lzw.hpp"

namespace brivanta::video {
namespace {

core::Error pool_error(const char* zh) { return core::Error::internal(zh); }

// The longest wait for a reply before the cancel check is asked again, so a cancel is noticed even
// while no worker answers.
constexpr auto kReplySlice = std::chrono::milliseconds(25);

// The job queue's receiving end, shared by every worker behind one mutex: an idle worker keeps the
// mutex while it waits, so only one waits on the queue at a time.
struct SharedJobs {
    explicit SharedJobs(core::Channel<GifLzwPool::Job>::Receiver r) : receiver(std::move(r)) {}
    std::mutex mutex;
    core::Channel<GifLzwPool::Job>::Receiver receiver;
};

void run_gif_lzw_worker(const std::shared_ptr<SharedJobs>& jobs, const core::Channel<GifLzwPool::Reply>::Sender& replies,
                        const std::shared_ptr<std::atomic<bool>>& panicked) {
    try {
        for (;;) {
            // The lock ends with the lambda, before compression starts, so frames are compressed
            // side by side and only the taking of jobs is serialised.
            core::Result<GifLzwPool::Job> job = [&jobs] {
                std::lock_guard lock(jobs->mutex);
                return jobs->receiver.receive(std::nullopt);
            }();
            if (!job) return;  // closed and empty
            GifLzwPool::Reply reply{job->sequence, job->frame.start, job->end, compress_gif_lzw_job(*job)};
            if (!replies.send_waiting(std::move(reply))) return;
        }
    } catch (...) {
        panicked->store(true);
    }
}

}  // namespace

// Counts are nanoseconds, 10,000,000 to a hundredth: 14,999,999 gives 1 and 15,000,000 gives 2.
std::int64_t gif_centiseconds(GifDuration t) { return (t.count() + 5'000'000) / 10'000'000; }

// Rounds both ends and subtracts, instead of rounding the length, so errors don't add up over a
// run of frames. Cuts at 0, 33,333,333, 66,666,666 and 100,000,000 ns round to 0, 3, 7 and 10,
// giving delays 3, 4 and 3.
std::vector<std::uint16_t> gif_frame_delays(GifDuration start, GifDuration end) {
    std::int64_t delay = std::max<std::int64_t>(gif_centiseconds(end) - gif_centiseconds(start), 0);
    // This also lifts 0, which would skip the loop below and leave the frame without any piece to
    // write.
    if (delay < 3) delay = 2;
    std::vector<std::uint16_t> pieces;
    // A length of 131071 comes out as 65535, 65534 and 2.
    while (delay > 0) {
        // A remainder of 65536 is split 65534 + 2 so that no piece is ever 1.
        const std::int64_t piece = delay == 65536 ? 65534 : std::min<std::int64_t>(delay, 65535);
        pieces.push_back(static_cast<std::uint16_t>(piece));
        delay -= piece;
    }
    return pieces;
}

core::Result<void> gif_written(std::expected<void, std::string> written) {
    if (!written) return core::Error::untranslated(core::ErrorKind::io, written.error());
    return core::ok();
}

// The delay stays 0 here because write_next sets it for each piece. submit has already refused
// widths and heights that would not fit 16 bits.
gif_codec::GifFrameRecord compress_gif_lzw_job(const GifLzwPool::Job& job) {
    const IndexedGifFrame& f = job.frame;
    return {static_cast<std::uint16_t>(f.x), static_cast<std::uint16_t>(f.y), static_cast<std::uint16_t>(f.width),
            static_cast<std::uint16_t>(f.height), 0, gif_codec::encode_gif_lzw(f.indices)};
}

core::Result<std::unique_ptr<GifLzwPool>> GifLzwPool::start() {
    std::unique_ptr<GifLzwPool> pool(new GifLzwPool());
    const unsigned hardware = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the number is unknown; one worker runs then. Two
    // cores give two workers, eight give three.
    const unsigned count = hardware == 0 ? 1 : std::min(hardware, 3u);
    // Both channels are bounded, so frames waiting for slow encoding or writing can't pile up in
    // memory.
    auto [job_sender, job_receiver] = core::Channel<Job>::make(2);
    auto [reply_sender, reply_receiver] = core::Channel<Reply>::make(2);
    auto shared = std::make_shared<SharedJobs>(std::move(job_receiver));
    pool->jobs_.emplace(std::move(job_sender));
    pool->replies_.emplace(std::move(reply_receiver));
    for (unsigned i = 0; i < count; ++i) {
        // When a thread can't be started, the ones already running are joined before the error is
        // returned.
        try {
            pool->workers_.emplace_back("brivanta-gif-lzw-" + std::to_string(i),
                                        [shared, replies = reply_sender, panicked = pool->panicked_](core::CancelToken) {
                                            run_gif_lzw_worker(shared, replies, panicked);
                                            return core::ok();
                                        });
        } catch (const std::system_error& e) {
            (void)pool->shutdown();
            return core::Error::internal(std::string("无法启动 GIF LZW 工作线程：") + e.what());
        }
    }
    return pool;
}

GifLzwPool::~GifLzwPool() { (void)shutdown(); }

core::Result<void> GifLzwPool::submit(gif_codec::GifWriter& writer, IndexedGifFrame frame, GifDuration end,
                                      const GifCancelCheck& cancel) {
    const auto w = static_cast<std::uint16_t>(frame.width);
    const auto h = static_cast<std::uint16_t>(frame.height);
    // Comparing the full 32-bit sizes as well catches what the narrowing hides: a width of 65537
    // becomes 1 in w.
    if (w == 0 || h == 0 || frame.width > 0xFFFF || frame.height > 0xFFFF ||
        static_cast<std::size_t>(w) * h != frame.indices.size())
        return pool_error("GIF LZW 索引矩形无效");
    if (!cancel()) return gif_cancelled();
    // Keeps at most three frames outstanding after the submit. next_reply relies on this: with one
    // frame due, no more than two others can arrive early.
    if (outstanding_ > 2) BRIVANTA_TRY_VOID(write_next(writer, cancel));
    Job job{next_submit_, std::move(frame), end};
    for (;;) {
        if (!jobs_) return pool_error("GIF LZW 工作线程已关闭");
        switch (jobs_->offer(job)) {
        case core::Channel<Job>::Sender::Offer::sent:
            // The number is used up only once the job is queued. A gap in the sequence would leave
            // next_reply waiting for a frame nobody encodes.
            ++next_submit_;
            ++outstanding_;
            return core::ok();
        case core::Channel<Job>::Sender::Offer::full:
            // Writing the oldest frame takes a reply out of the way, so the workers can go on and
            // empty the queue; then the same job is offered again.
            BRIVANTA_TRY_VOID(write_next(writer, cancel));
            break;
        case core::Channel<Job>::Sender::Offer::closed:
            return pool_error("GIF LZW 工作线程提前退出");
        }
    }
}

// Returns the reply numbered next_write_, looking first among those that came early. Other replies
// are parked in pending_ until their turn.
core::Result<GifLzwPool::Reply> GifLzwPool::next_reply(const GifCancelCheck& cancel) {
    for (;;) {
        if (auto early = pending_.find(next_write_); early != pending_.end()) {
            Reply reply = std::move(early->second);
            pending_.erase(early);
            return reply;
        }
        if (!replies_) return pool_error("GIF LZW 回复通道已关闭");
        core::Result<Reply> got = replies_->receive(kReplySlice);
        if (!got) {
            // A timeout only means that the encoding is still going on; any other failure means no
            // reply will come.
            if (got.error().kind() != core::ErrorKind::timeout) return pool_error("GIF LZW 工作线程提前退出");
            if (!cancel()) return gif_cancelled();
            continue;
        }
        if (!got->record) return core::Error::internal(got->record.error());
        // Valid numbers run from the frame due next up to the last one submitted. Anything else
        // was already written or never queued.
        if (got->sequence < next_write_ || got->sequence >= next_submit_) return pool_error("GIF LZW 回复次序无效");
        if (got->sequence == next_write_) return std::move(*got);
        const std::uint64_t sequence = got->sequence;
        // A number seen twice or a third parked reply breaks the limit that submit keeps.
        if (!pending_.emplace(sequence, std::move(*got)).second || pending_.size() >= 3)
            return pool_error("GIF LZW 乱序回复状态无效");
        if (!cancel()) return gif_cancelled();
    }
}

core::Result<void> GifLzwPool::write_next(gif_codec::GifWriter& writer, const GifCancelCheck& cancel) {
    if (outstanding_ == 0) return pool_error("GIF LZW 队列状态无效");
    if (!cancel()) return gif_cancelled();
    BRIVANTA_TRY(Reply reply, next_reply(cancel));
    // The frame counts as taken before it is written, so a failed or cancelled write is not
    // retried by a later call.
    --outstanding_;
    ++next_write_;
    gif_codec::GifFrameRecord record = std::move(*reply.record);
    // The encoded data is reused with only the delay changed: a frame lasting 700 s is written
    // twice, with 65535 and 4465.
    for (const std::uint16_t piece : gif_frame_delays(reply.start, reply.end)) {
        record.delay = piece;
        BRIVANTA_TRY_VOID(gif_written(writer.write_encoded_frame(record)));
        if (!cancel()) return gif_cancelled();
    }
    return core::ok();
}

// An error or a cancel returns before the shutdown; the threads are then joined by a later
// shutdown or the destructor.
core::Result<void> GifLzwPool::finish(gif_codec::GifWriter& writer, const GifCancelCheck& cancel) {
    while (outstanding_ > 0) BRIVANTA_TRY_VOID(write_next(writer, cancel));
    return shutdown();
}

// May be called again: the channel ends are gone, the worker list is empty and the flag has been
// cleared.
core::Result<void> GifLzwPool::shutdown() {
    // Both ends must go before the joins, because a worker may be waiting for a job or for room
    // for its reply, and join would wait for it in turn.
    jobs_.reset();
    replies_.reset();
    pending_.clear();
    outstanding_ = 0;
    for (core::NamedThread& worker : workers_) worker.join();
    workers_.clear();
    if (panicked_->exchange(false)) return pool_error("GIF LZW 工作线程发生 panic");
    return core::ok();
}

}  // namespace brivanta::video
