#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/bilingual_text.hpp"
#include "core/error.hpp"
#include "render/capture_content_key.hpp"

namespace brivanta::capture_window {

using core::DesktopRect;
using image::PixelRect;

// What the capture window looked like when the panel opened.
struct SizeInputSnapshot {
    core::DesktopRect desktop;    // origin of the typed X and Y
    PixelRect selection;   // canvas pixels
    core::DesktopRect canvas;
    render::CaptureSourceStamp stamp;
};

// A signed 64-bit decimal: optional "+" or "-", at least one digit, nothing else (white space
// around it is trimmed).
std::optional<std::int64_t> parse_size_field(std::string_view text);

// The typed X, Y, W, H (X and Y on the virtual desktop) as a rectangle of canvas pixels, or the
// first refusal in the order the panel reports them.
core::Result<PixelRect> validate_size_input(const std::array<std::string, 4>& fields,
                                            const std::array<bool, 4>& composing, const core::DesktopRect& desktop);

// The size-input panel's apply step. `ask_window` runs the resize inside the capture window:
// none when the window is gone, else its refusal message or none for success.
class CaptureSizeInput {
public:
    using AskWindow =
        std::function<std::optional<std::optional<core::BilingualText>>(const SizeInputSnapshot&, const PixelRect&)>;

    explicit CaptureSizeInput(SizeInputSnapshot snapshot) : snapshot_(std::move(snapshot)) {}

    std::array<std::string, 4> fields;
    std::array<bool, 4> composing{};

    void apply(const AskWindow& ask_window);
    void cancel() { closed_ = true; }
    bool closed() const { return closed_; }
    const std::optional<core::BilingualText>& status() const { return status_; }
    // A field changed: the message about the old values goes.
    void clear_status() { status_.reset(); }

private:
    SizeInputSnapshot snapshot_;
    std::optional<core::BilingualText> status_;
    bool closed_ = false;
};

}  // namespace brivanta::capture_window
