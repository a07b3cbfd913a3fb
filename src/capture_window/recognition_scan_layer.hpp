#pragma once

#include <optional>

#include "capture_view/capture_view.hpp"
#include "ui/element.hpp"
#include "ui/window.hpp"

// The capture window's scan overlay over the area while a recognition of its view runs.
namespace brivanta::capture_window {

// None while no recognition runs or the window is not active. A frame that shows it asks for the
// next one, so the band keeps sweeping while the worker reads.
std::optional<ui::Element> capture_recognition_scan(const capture_view::CaptureView& view, ui::Window& window);

}  // namespace brivanta::capture_window
