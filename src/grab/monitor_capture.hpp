#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "core/error.hpp"
#include "grab/desktop.hpp"

namespace brivanta::grab {

const char* rotation_name(Rotation rotation);

// One monitor captured whole: the frozen pixels (the "live texture" a self-check may write to),
// the monitor's size, the rotation regions are read in, and how long the capture took.
struct MonitorCapture {
    std::string adapter;
    MonitorFrame frame;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Rotation rotation = Rotation::Identity;
    double capture_ms = 0;

    // The size regions are given in: width and height swapped for R90 and R270.
    std::uint32_t logical_width() const;
    std::uint32_t logical_height() const;
};

// The first rectangle holding the point (left and top inclusive, right and bottom exclusive).
std::optional<std::size_t> find_output_under_cursor(std::span<const core::DesktopRect> outputs, std::int32_t x,
                                                    std::int32_t y);

// Captures the whole monitor under the pointer; never falls back to another monitor.
Result<MonitorCapture> capture_monitor_under_cursor();

// Reads a region given in the capture's rotated coordinates, applying the rotation.
Result<DesktopRegionImage> read_back_monitor_region(const MonitorCapture& capture, const image::PixelRect& region);

// Working set and private bytes of this process in MiB; both NaN when the counters are unreadable.
struct MemoryMib {
    double working_set = 0;
    double private_bytes = 0;
};
MemoryMib process_memory_mib();

}  // namespace brivanta::grab
