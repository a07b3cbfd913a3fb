#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "ui/window.hpp"

// A pin's image dragged out onto another program as a PNG file, and image files dropped onto a
// pin opening as pins next to it. Both go through the system's drag and drop (XDND): the drag
// offers the file as "text/uri-list" and its bytes as "image/png", copy only; Esc cancels.
namespace brivanta::pin_window {

class PinView;

// The file a drag-out offers and its bytes.
struct PinDragFile {
    std::filesystem::path path;
    std::vector<std::uint8_t> png;
};

// Writes the image as "pin-drag-<pid>-<ns since the epoch>.png" in the folder "drag-out" of the
// data directory (created when missing), after removing the drag-out files of that folder older
// than one day (failures there never fail the drag).
core::Result<PinDragFile> write_pin_drag_out_file(const std::filesystem::path& data_dir, const image::BgraImage& image);

// Removes "pin-drag-*.png" plain files last changed before `cutoff`; links, folders and other
// names stay.
void sweep_pin_drag_out_files(const std::filesystem::path& folder, std::filesystem::file_time_type cutoff);

// Runs the drag of a written file from the pin window; the pin is busy until it ends. Nothing
// happens unless the left button is still down.
void start_pin_drag_out(PinView& view, ui::Window& window, PinDragFile file);

// Where the pins of dropped files open: at most 8 of them, the first 24 pixels right of and
// below the pin's top-left corner, each next one 24 pixels further.
struct DroppedPinPlace {
    std::filesystem::path path;
    std::int32_t x = 0;
    std::int32_t y = 0;
};
std::vector<DroppedPinPlace> dropped_pin_places(const std::vector<std::filesystem::path>& paths, std::int32_t pin_x,
                                                std::int32_t pin_y);

// Makes the pin window a drop target for files.
void register_pin_drop_target(PinView& view, ui::Window& window);

// Loads the files in the background and opens each image as a pin; a file that fails takes its
// place in the cascade and leaves its error as the pin's notice.
void open_dropped_files_as_pins(PinView& view, ui::Window& window, std::vector<std::filesystem::path> paths);

} // namespace brivanta::pin_window
