/*
 * Writes lists of numbers as JSON arrays, with points and regions sharing one template that nests
 * an array of N floats per element.
 */
#include "pin/wire_read.hpp"

namespace brivanta::pin {

namespace {

// N comes from the argument: the points (1, 2) and (3, 4) give [[1,2],[3,4]], and an empty list
// gives [].
template <std::size_t N>
void write_float_arrays(Writer& w, const std::vector<std::array<float, N>>& arrays) {
    w.begin_array();
    for (const auto& values : arrays) {
        w.begin_array();
        for (const float value : values) w.f32(value);
        w.end_array();
    }
    w.end_array();
}

}  // namespace

void write_point_list(Writer& w, const std::vector<std::array<float, 2>>& points) { write_float_arrays(w, points); }

void write_region_list(Writer& w, const std::vector<std::array<float, 4>>& regions) { write_float_arrays(w, regions); }

void write_integer(Writer& w, std::uint64_t value) { w.integer(value); }

void write_u64_list(Writer& w, const std::vector<std::uint64_t>& values) {
    w.begin_array();
    for (const auto value : values) w.integer(value);
    w.end_array();
}

}  // namespace brivanta::pin
