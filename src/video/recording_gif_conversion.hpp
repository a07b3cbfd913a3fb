#pragma once
// The recording window's conversion of a finished recording into a GIF, on a thread of its own
// ("brivanta-gif-export"): the GIF is written into a staging file beside the output path and
// published there without replacing anything. The window reads the progress, may cancel, and
// collects the outcome once the thread has ended; checking the file and moving it onto the
// target the window reserved stay the window's.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "core/error.hpp"
#include "core/named_thread.hpp"

namespace brivanta::video {

class RecordingGifConversion {
public:
    // Starts converting `source` at `fps` into `output` (whose folder the window prepared).
    static core::Result<std::unique_ptr<RecordingGifConversion>> start(std::filesystem::path source,
                                                                       std::filesystem::path output, std::uint32_t fps);
    ~RecordingGifConversion();  // cancels and waits for the thread
    RecordingGifConversion(const RecordingGifConversion&) = delete;
    RecordingGifConversion& operator=(const RecordingGifConversion&) = delete;

    void cancel();
    bool cancelled() const;
    float progress() const;  // 0 … 1
    // The published output path or the conversion's error, once the thread has ended.
    std::optional<core::Result<std::filesystem::path>> take_outcome();

    struct Shared;

private:
    explicit RecordingGifConversion(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    std::shared_ptr<Shared> shared_;
    core::NamedThread thread_;
};

}  // namespace brivanta::video
