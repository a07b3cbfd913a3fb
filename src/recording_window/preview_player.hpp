#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "core/bilingual_text.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"

// The finished take's player: a thread of its own decodes the file and paces its frames by a
// steady clock at the chosen rate; the window only sends commands and takes the newest frame.
namespace brivanta::recording_window {

struct PreviewSnapshot {
    std::chrono::nanoseconds position{0};
    std::chrono::nanoseconds duration{0};
    bool playing = false;
    std::uint64_t frame_serial = 0;  // grows with every frame shown
    std::optional<core::BilingualText> error;
};

class PreviewPlayer {
public:
    // Opens the file and starts playing from its start.
    static core::Result<std::unique_ptr<PreviewPlayer>> open(const std::filesystem::path& file);
    ~PreviewPlayer();  // stops and joins the decoding thread
    PreviewPlayer(const PreviewPlayer&) = delete;
    PreviewPlayer& operator=(const PreviewPlayer&) = delete;

    std::uint32_t width() const;
    std::uint32_t height() const;
    PreviewSnapshot snapshot() const;
    // The frame due now (its serial as in the snapshot), none before the first.
    std::shared_ptr<const image::BgraImage> frame() const;

    void set_playing(bool playing);
    void toggle_playing();
    // A fraction of the duration, clamped to 0–1; not a number changes nothing. Playing or not,
    // the frame at that time is shown.
    void seek_fraction(float fraction);
    // 0.1–4.0; not a number changes nothing.
    void set_rate(float rate);

    struct State;

private:
    explicit PreviewPlayer(std::shared_ptr<State> state);
    std::shared_ptr<State> state_;
};

}  // namespace brivanta::recording_window
