#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/json/record.hpp"

// Reading records from a parsed value tree (a settings file after its layers were merged, a value
// a history command gathered): a record is an object, never the array form; keys are matched
// exactly or by alias; an open record skips unknown keys, a closed one refuses them; a required
// key must stand, any other keeps the record's value when it is missing. A read gives the whole
// record or one `ReadError` without a position (line 0), worded as the text reader words it.
namespace brivanta::core::json {

using Tree = nlohmann::ordered_json;

// A read from a tree fails with the readers' one error, without a position.
template <class T>
using TreeResult = ReadResult<T>;

// The text of a wrong-kind error: what was found and what was expected.
ReadError tree_invalid_type(const Tree& found, std::string_view expected);

TreeResult<std::string> read_tree_string(const Tree& value);
// A string where another expectation text applies ("path string").
TreeResult<std::string> read_tree_string_as(const Tree& value, std::string_view expectation);
TreeResult<bool> read_tree_bool(const Tree& value);
TreeResult<float> read_tree_f32(const Tree& value);
TreeResult<double> read_tree_f64(const Tree& value);
// A JSON integer (no fraction, no exponent) in [min, max]; `kind` names it in messages ("u16").
TreeResult<std::int64_t> read_tree_signed(const Tree& value, std::int64_t min, std::int64_t max, std::string_view kind);
TreeResult<std::uint64_t> read_tree_unsigned(const Tree& value, std::uint64_t max, std::string_view kind);

template <std::integral T>
TreeResult<T> read_tree_integer(const Tree& value);

// For optional values: whether the value is null.
bool tree_is_null(const Tree& value);
// An array's length, or the invalid-type error quoting `expectation`.
TreeResult<std::size_t> tree_sequence(const Tree& value, std::string_view expectation);
const Tree& tree_element(const Tree& sequence, std::size_t index);

// Reads the member value into field `index` of the record under construction.
using TreeFieldFn = TreeResult<void> (*)(void* context, const Tree& value, std::size_t index);

// The record reading procedure over a tree (see the top of this header); `shape` is the same one
// the text reader uses.
TreeResult<void> read_tree_record(const Tree& value, const RecordShape& shape, TreeFieldFn read_field, void* context);
// The same, where an array also stands for the record: its values in key order, trailing ones
// left out where their presence allows, as in the text reader's array form.
TreeResult<void> read_tree_record_either_form(const Tree& value, const RecordShape& shape, TreeFieldFn read_field,
                                              void* context);

// ---- Templates ----

namespace detail {
std::string integer_kind_name(bool is_signed, std::size_t bytes);
}  // namespace detail

template <std::integral T>
TreeResult<T> read_tree_integer(const Tree& value) {
    const std::string kind = detail::integer_kind_name(std::is_signed_v<T>, sizeof(T));
    if constexpr (std::is_signed_v<T>) {
        auto read = read_tree_signed(value, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), kind);
        if (!read) return std::unexpected(std::move(read).error());
        return static_cast<T>(*read);
    } else {
        auto read = read_tree_unsigned(value, std::numeric_limits<T>::max(), kind);
        if (!read) return std::unexpected(std::move(read).error());
        return static_cast<T>(*read);
    }
}

}  // namespace brivanta::core::json
