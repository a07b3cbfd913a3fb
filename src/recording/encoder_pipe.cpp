/*
 * Runs the MP4 writer on one background thread behind a queue with a limit on pictures. push adds
 * items under the lock, run takes them out in order and calls the writer without it, and one
 * condition variable signals changes of the shared state. The first write failure is stored, drops
 * what is queued and is returned by later pushes and by close.
 */
#include "recording/encoder_pipe.hpp"

#include <utility>

namespace brivanta::recording {

EncoderPipe::EncoderPipe(Mp4Writer& writer)
    : writer_(writer), thread_("brivanta-encoder", [this](core::CancelToken) -> core::Result<void> {
          run();
          return {};
      }) {}

EncoderPipe::~EncoderPipe() { (void)close(); }

core::Result<void> EncoderPipe::push(Item item, bool picture) {
    std::unique_lock guard(lock_);
    // Sound does not wait for room. Pictures do, but a failure or a close also ends the wait, so
    // no caller hangs on a queue that will not drain.
    changed_.wait(guard, [&] { return failure_ || closing_ || !picture || pictures_ < kMaxPendingPictures; });
    if (failure_) return std::unexpected(*failure_);
    if (closing_) return std::unexpected(core::Error::internal("编码队列已关闭"));
    items_.push_back(std::move(item));
    if (picture) ++pictures_;
    changed_.notify_all();
    return {};
}

core::Result<void> EncoderPipe::video(std::vector<std::uint8_t> bgra, std::uint32_t stride, std::int64_t slot) {
    return push(Picture{std::move(bgra), stride, slot}, true);
}

core::Result<void> EncoderPipe::audio(std::vector<float> interleaved) { return push(std::move(interleaved), false); }

void EncoderPipe::run() {
    for (;;) {
        Item item;
        {
            std::unique_lock guard(lock_);
            changed_.wait(guard, [&] { return !items_.empty() || closing_; });
            // Closing alone does not stop the loop: queued items are written first.
            if (items_.empty()) return;
            item = std::move(items_.front());
            items_.pop_front();
        }
        core::Result<void> written;
        bool picture = false;
        if (auto* p = std::get_if<Picture>(&item)) {
            picture = true;
            written = writer_.write_video(p->bgra, p->stride, p->slot);
        } else {
            written = writer_.write_audio(std::get<std::vector<float>>(item));
        }
        const std::lock_guard guard(lock_);
        if (picture) {
            // Counted down after the write, so the picture being encoded still takes one of the
            // six places.
            --pictures_;
            if (spare_.capacity() == 0) spare_ = std::move(std::get<Picture>(item).bgra);
        }
        // Later pushes are refused, so the zeroed count is not decremented again.
        if (!written && !failure_) {
            failure_ = std::move(written).error();
            items_.clear();
            pictures_ = 0;
        }
        changed_.notify_all();
    }
}

std::vector<std::uint8_t> EncoderPipe::spare_picture() {
    const std::lock_guard guard(lock_);
    return std::exchange(spare_, {});
}

core::Result<void> EncoderPipe::close() {
    {
        const std::lock_guard guard(lock_);
        closing_ = true;
        changed_.notify_all();
    }
    thread_.join();
    const std::lock_guard guard(lock_);
    if (failure_) return std::unexpected(*failure_);
    return {};
}

}  // namespace brivanta::recording
