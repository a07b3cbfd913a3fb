#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/reader.hpp"
#include "core/json/record.hpp"
#include "core/json/writer.hpp"

namespace brivanta::pin {

// The one error of every pin document reader: a message and its line and column.
using WireReadError = core::json::ReadError;
template <class T>
using WireReadResult = core::json::ReadResult<T>;

using core::json::Field;
using core::json::Presence;
using core::json::Reader;
using core::json::RecordShape;
using core::json::UnknownKeys;
using core::json::Writer;

// Value readers shared by the pin document records, named after their value kinds.
inline WireReadResult<std::optional<std::string>> read_optional_string(Reader& r) {
    return core::json::read_optional<std::string>(r, [](Reader& v) { return v.read_string(); });
}
inline WireReadResult<std::optional<std::uint32_t>> read_optional_u32(Reader& r) {
    return core::json::read_optional<std::uint32_t>(r, [](Reader& v) { return v.read_u32(); });
}
inline WireReadResult<std::optional<std::uint64_t>> read_optional_u64(Reader& r) {
    return core::json::read_optional<std::uint64_t>(r, [](Reader& v) { return v.read_u64(); });
}
inline WireReadResult<std::optional<float>> read_optional_f32(Reader& r) {
    return core::json::read_optional<float>(r, [](Reader& v) { return v.read_f32(); });
}
inline WireReadResult<std::optional<bool>> read_optional_bool(Reader& r) {
    return core::json::read_optional<bool>(r, [](Reader& v) { return v.read_bool(); });
}
inline WireReadResult<std::vector<std::uint64_t>> read_u64_list(Reader& r) {
    return core::json::read_list<std::uint64_t>(r, [](Reader& v) { return v.read_u64(); });
}
inline WireReadResult<std::array<float, 2>> read_point(Reader& r) {
    return core::json::read_array<float, 2>(r, [](Reader& v) { return v.read_f32(); });
}
inline WireReadResult<std::array<float, 4>> read_region(Reader& r) {
    return core::json::read_array<float, 4>(r, [](Reader& v) { return v.read_f32(); });
}
inline WireReadResult<std::vector<std::array<float, 2>>> read_point_list(Reader& r) {
    return core::json::read_list<std::array<float, 2>>(r, read_point);
}
inline WireReadResult<std::vector<std::array<float, 4>>> read_region_list(Reader& r) {
    return core::json::read_list<std::array<float, 4>>(r, read_region);
}

// Writes the value with `write_value(writer, value)`, or null when it is absent.
template <class T, class F>
void write_or_null(Writer& w, const std::optional<T>& value, F&& write_value) {
    if (value) {
        write_value(w, *value);
    } else {
        w.null();
    }
}

template <class T, class F>
void write_list(Writer& w, const std::vector<T>& list, F&& write_element) {
    w.begin_array();
    for (const T& element : list) write_element(w, element);
    w.end_array();
}

// A member written only when its value is present.
template <class T, class F>
void write_member_if_present(Writer& w, std::string_view key, const std::optional<T>& value, F&& write_value) {
    if (!value) return;
    w.key(key);
    write_value(w, *value);
}

// A list member written only when the list is not empty, each element by `write_element`.
template <class T, class F>
void write_list_unless_empty(Writer& w, std::string_view key, const std::vector<T>& list, F&& write_element) {
    if (list.empty()) return;
    w.key(key);
    write_list(w, list, write_element);
}

void write_integer(Writer& w, std::uint64_t value);

void write_point_list(Writer& w, const std::vector<std::array<float, 2>>& points);
void write_region_list(Writer& w, const std::vector<std::array<float, 4>>& regions);
void write_u64_list(Writer& w, const std::vector<std::uint64_t>& values);

}  // namespace brivanta::pin
