#pragma once
// Hands a recording's pictures and sound to its writer on a thread of its own, so that capturing
// the next frame never waits for the encoder to finish the last one. At most a few pictures wait;
// a full list makes the recording wait, which shows as a missed frame slot, never as a lost one.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

#include "core/error.hpp"
#include "core/named_thread.hpp"
#include "recording/mp4_writer.hpp"

namespace brivanta::recording {

class EncoderPipe {
public:
    // Pictures waiting at most: enough to ride out one slow encode.
    static constexpr std::size_t kMaxPendingPictures = 6;

    // `writer` must outlive the pipe.
    explicit EncoderPipe(Mp4Writer& writer);
    ~EncoderPipe();  // closes
    EncoderPipe(const EncoderPipe&) = delete;
    EncoderPipe& operator=(const EncoderPipe&) = delete;

    // Queue one item; the writer's first failure comes back here once it happened.
    core::Result<void> video(std::vector<std::uint8_t> bgra, std::uint32_t stride, std::int64_t slot);
    core::Result<void> audio(std::vector<float> interleaved);
    // A written picture's buffer to fill with the next one (empty when none is free yet): a
    // recording reuses its few frame buffers instead of allocating one per frame.
    std::vector<std::uint8_t> spare_picture();
    // Writes everything queued and stops the thread: the first failure, if any. The writer is
    // left open for the caller to finish.
    core::Result<void> close();

private:
    struct Picture {
        std::vector<std::uint8_t> bgra;
        std::uint32_t stride;
        std::int64_t slot;
    };
    using Item = std::variant<Picture, std::vector<float>>;

    core::Result<void> push(Item item, bool picture);
    void run();

    Mp4Writer& writer_;
    std::mutex lock_;  // guards the fields below
    std::condition_variable changed_;
    std::deque<Item> items_;
    std::size_t pictures_ = 0;
    std::vector<std::uint8_t> spare_;
    bool closing_ = false;
    std::optional<core::Error> failure_;
    core::NamedThread thread_;
};

}  // namespace brivanta::recording
