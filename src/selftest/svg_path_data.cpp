#include "selftest/svg_path_data.hpp"

#include <iterator>

#include <fmt/format.h>

namespace brivanta::selftest {

namespace {

void write_point(std::string& out, core::PointF point) {
    fmt::format_to(std::back_inserter(out), "{:.3f} {:.3f} ", point.x, point.y);
}

// Exact comparison on purpose: the renderer joins segments into one run only where the points are
// bit-for-bit equal, and a NaN never joins.
bool same_point(core::PointF a, core::PointF b) { return a.x == b.x && a.y == b.y; }

} // namespace

void write_svg_path_data(const vector::VectorPath& path, std::string& out) {
    const vector::VectorSegment* previous = nullptr;
    for (const auto& segment : path.segments) {
        if (previous == nullptr || !same_point(segment.from, previous->to)) {
            out += "M ";
            write_point(out, segment.from);
        }
        if (segment.kind == vector::SegmentKind::Cubic) {
            out += "C ";
            write_point(out, segment.control1);
            write_point(out, segment.control2);
        } else {
            out += "L ";
        }
        write_point(out, segment.to);
        previous = &segment;
    }
}

std::string svg_path_data(const vector::VectorPath& path) {
    std::string out;
    write_svg_path_data(path, out);
    return out;
}

} // namespace brivanta::selftest
