#pragma once

#include <optional>
#include <string>
#include <variant>

#include "clipboard/placement.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"

// What a clipboard pin finds on the clipboard, tried in this order: a PNG (with the placement
// record a capture copy leaves beside it), another image type, the first local image of a file
// list, then text.
namespace brivanta::pin_window {

struct ClipboardPinImage {
    image::BgraImage image;
    clipboard::ClipboardPlacement placement;
};
struct ClipboardPinText {
    std::string text;
};
using ClipboardPinContent = std::variant<ClipboardPinImage, ClipboardPinText>;

// Reads the CLIPBOARD selection through the running UI application (UI thread).
core::Result<ClipboardPinContent> pin_from_clipboard();

// True for the extensions a clipboard file may carry (compared without regard to case).
bool is_pinnable_image_extension(std::string_view extension);

} // namespace brivanta::pin_window
