#pragma once
// The encoding pass of a GIF export, once the palette exists: each frame as palette indices,
// reduced to the rectangle that changed since the previous kept frame (or dropped when nothing
// changed), handed to the LZW workers when the next different frame tells how long it shows.
#include <chrono>
#include <functional>
#include <optional>

#include "gif_codec/palette.hpp"
#include "video/gif_lzw.hpp"
#include "video/gif_staging_file.hpp"

namespace brivanta::video {

// Receives a fraction from 0 to 1; false cancels.
using GifExportProgress = std::function<bool(float)>;

// The job's progress: the last value reported, which cancellation checks report again.
class GifProgressState {
public:
    explicit GifProgressState(GifExportProgress progress) : progress_(std::move(progress)) {}
    bool report(float value) {
        current_ = value;
        return progress_(value);
    }
    bool check() { return progress_(current_); }
    // Moves the value later checks report, without reporting it.
    void set_current(float value) { current_ = value; }
    float current() const { return current_; }
    GifCancelCheck cancel_check() {
        return [this] { return check(); };
    }

private:
    GifExportProgress progress_;
    float current_ = 0;
};

struct GifPassFrame {
    std::vector<std::uint8_t> indices;  // output width × height palette indices
    GifDuration time{0};
};

// The next frame of the pass, none when the source is exhausted.
using GifFrameSource = std::function<core::Result<std::optional<GifPassFrame>>()>;

struct GifEncodingInputs {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    GifDuration interval{0};
    GifDuration range_length{0};
    double range_seconds = 0.001;  // T of the progress formula
    bool with_options = false;
};

// Adds the elapsed milliseconds since `start` to `total`.
void add_elapsed_ms(std::chrono::steady_clock::time_point start, double& total);

// The stage times the pass itself accounts for.
struct GifPassTimes {
    double difference_ms = 0;
    double submit_ms = 0;
    double finish_ms = 0;
};

core::Result<void> run_gif_encoding_pass(const GifStagingFile& target, const GifEncodingInputs& inputs,
                                         const gif_codec::GifPalette& palette, const GifFrameSource& frames,
                                         GifProgressState& progress, GifPassTimes& times);

}  // namespace brivanta::video
