/*
 * Reads plain values and whole records out of a parsed JSON tree, and words the errors for values
 * that do not fit. The scalar readers check the stored kind first and the range second, and return
 * either the value or an error without a position. The record readers walk an object or array,
 * match its members to the field table and pass each one to a callback by index. Presence is
 * checked after the members have been read, so a bad value is reported before a missing field.
 */
#include "core/json/tree.hpp"

#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace brivanta::core::json {

namespace {

// Words the found half of a message, with the value itself for scalars and just the kind for
// arrays and objects, whose contents could be long.
std::string describe(const Tree& value) {
    switch (value.type()) {
    case Tree::value_t::null: return "null";
    case Tree::value_t::boolean: return fmt::format("boolean `{}`", value.get<bool>());
    case Tree::value_t::number_integer: return fmt::format("integer `{}`", value.get<std::int64_t>());
    case Tree::value_t::number_unsigned: return fmt::format("integer `{}`", value.get<std::uint64_t>());
    case Tree::value_t::number_float: return fmt::format("floating point `{}`", value.dump());
    // A tree read from text input holds its strings unchecked (a stored cell may not be UTF-8):
    // the message shows such bytes replaced rather than failing to be written.
    case Tree::value_t::string: return fmt::format("string {}", value.dump(-1, ' ', false, Tree::error_handler_t::replace));
    case Tree::value_t::array: return "sequence";
    case Tree::value_t::object: return "map";
    default: return "value";
    }
}

// For a value of the right kind but outside the range, hence "invalid value"; tree_invalid_type
// covers the wrong kind. For a u8, 300 comes here, while 3.0 is a floating point number and gets
// "invalid type".
ReadError out_of_range(const Tree& value, std::string_view expected) {
    return ReadError::unplaced(fmt::format("invalid value: {}, expected {}", describe(value), expected));
}

// Closed records list every key they know, always as "one of".
std::string known_keys(const RecordShape& shape) {
    // Lists names only, without aliases. The words "one of" come from the caller, so they stand
    // even before a single key.
    std::string out;
    for (const Field& field : shape.fields) {
        if (!out.empty()) out += ", ";
        out += fmt::format("`{}`", field.name);
    }
    return out;
}

// Returns fields.size() when nothing matches. An empty alias is passed over, so that an empty key
// does not match a field without one.
std::size_t find_field(const RecordShape& shape, std::string_view key) {
    for (std::size_t i = 0; i < shape.fields.size(); ++i) {
        const Field& field = shape.fields[i];
        if (field.name == key || (!field.alias.empty() && field.alias == key)) return i;
    }
    return shape.fields.size();
}

}  // namespace

namespace detail {

std::string integer_kind_name(bool is_signed, std::size_t bytes) {
    // The size is in bytes and the name in bits: unsigned with 2 bytes gives "u16".
    return fmt::format("{}{}", is_signed ? 'i' : 'u', bytes * 8);
}

}  // namespace detail

ReadError tree_invalid_type(const Tree& found, std::string_view expected) {
    return ReadError::unplaced(fmt::format("invalid type: {}, expected {}", describe(found), expected));
}

TreeResult<std::string> read_tree_string(const Tree& value) { return read_tree_string_as(value, "a string"); }

TreeResult<std::string> read_tree_string_as(const Tree& value, std::string_view expectation) {
    if (!value.is_string()) return std::unexpected(tree_invalid_type(value, expectation));
    return value.get<std::string>();
}

TreeResult<bool> read_tree_bool(const Tree& value) {
    if (!value.is_boolean()) return std::unexpected(tree_invalid_type(value, "a boolean"));
    return value.get<bool>();
}

TreeResult<float> read_tree_f32(const Tree& value) {
    // Integers count as numbers too, so 7 is accepted and read as 7.0.
    if (!value.is_number()) return std::unexpected(tree_invalid_type(value, "f32"));
    // The tree keeps floating point numbers as double, so the value is rounded here to float
    // precision.
    return static_cast<float>(value.get<double>());
}

TreeResult<double> read_tree_f64(const Tree& value) {
    if (!value.is_number()) return std::unexpected(tree_invalid_type(value, "f64"));
    return value.get<double>();
}

TreeResult<std::int64_t> read_tree_signed(const Tree& value, std::int64_t min, std::int64_t max, std::string_view kind) {
    // This test must come first, because is_number_integer is also true for unsigned values. Read
    // as signed, 9223372036854775808 would wrap to a negative number and pass the range of an i64.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        // Comparing as unsigned needs max to be at least 0. The lower bound is not tested, which
        // relies on min being 0 or less, as it is for the limits of the signed types.
        if (number > static_cast<std::uint64_t>(max)) return std::unexpected(out_of_range(value, kind));
        return static_cast<std::int64_t>(number);
    }
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if (number < min || number > max) return std::unexpected(out_of_range(value, kind));
        return number;
    }
    return std::unexpected(tree_invalid_type(value, kind));
}

TreeResult<std::uint64_t> read_tree_unsigned(const Tree& value, std::uint64_t max, std::string_view kind) {
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > max) return std::unexpected(out_of_range(value, kind));
        return number;
    }
    // Negative numbers arrive here, and so do non-negative ones that were put into the tree from a
    // signed type.
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        // The sign is tested before the cast: -1 would turn into 18446744073709551615, which a u64
        // maximum would let through.
        if (number < 0 || static_cast<std::uint64_t>(number) > max) return std::unexpected(out_of_range(value, kind));
        return static_cast<std::uint64_t>(number);
    }
    return std::unexpected(tree_invalid_type(value, kind));
}

bool tree_is_null(const Tree& value) { return value.is_null(); }

TreeResult<std::size_t> tree_sequence(const Tree& value, std::string_view expectation) {
    if (!value.is_array()) return std::unexpected(tree_invalid_type(value, expectation));
    return value.size();
}

// The index is not checked here; it must be below the length that tree_sequence returned.
const Tree& tree_element(const Tree& sequence, std::size_t index) { return sequence[index]; }

TreeResult<void> read_tree_record(const Tree& value, const RecordShape& shape, TreeFieldFn read_field, void* context) {
    if (!value.is_object()) return std::unexpected(tree_invalid_type(value, fmt::format("struct {}", shape.type_name)));
    // Marks the table entries already met. A vector grows with the table, so this path has no
    // limit of 64 fields.
    std::vector<bool> filled(shape.fields.size(), false);
    for (const auto& [key, member] : value.items()) {
        const std::size_t index = find_field(shape, key);
        if (index == shape.fields.size()) {
            if (shape.unknown_keys == UnknownKeys::skip) continue;
            return std::unexpected(
                ReadError::unplaced(fmt::format("unknown field `{}`, expected one of {}", key, known_keys(shape))));
        }
        // Keys in a tree object are unique, so this happens when a field's name and its alias both
        // stand in the object. The message quotes whichever came second.
        if (filled[index]) {
            return std::unexpected(ReadError::unplaced(fmt::format("duplicate field `{}`", key)));
        }
        filled[index] = true;
        auto read = read_field(context, member, index);
        if (!read) return read;
    }
    for (std::size_t i = 0; i < shape.fields.size(); ++i) {
        // A missing field of any other presence is not passed to the callback, so the record keeps
        // what the caller put there.
        if (!filled[i] && shape.fields[i].presence == Presence::required) {
            return std::unexpected(ReadError::unplaced(fmt::format("missing field `{}`", shape.fields[i].name)));
        }
    }
    return {};
}

TreeResult<void> read_tree_record_either_form(const Tree& value, const RecordShape& shape, TreeFieldFn read_field,
                                              void* context) {
    // Everything but an array goes on to the object reader, which also refuses scalars and null.
    if (!value.is_array()) return read_tree_record(value, shape, read_field, context);
    const auto invalid_length = [&](std::size_t length) {
        return ReadError::unplaced(fmt::format("invalid length {}, expected struct {} with {} elements", length,
                                               shape.type_name, shape.fields.size()));
    };
    // An array that is too long is refused before any field is read, since its extra elements have
    // no table entry.
    if (value.size() > shape.fields.size()) return std::unexpected(invalid_length(value.size()));
    for (std::size_t i = 0; i < value.size(); ++i) {
        auto read = read_field(context, value[i], i);
        if (!read) return read;
    }
    // Judges the fields left out at the end. With required, omissible, defaulted, an array of one
    // element is accepted; if the last were optional, it would fail with "invalid length 1", the
    // number of elements found.
    for (std::size_t i = value.size(); i < shape.fields.size(); ++i) {
        const Presence presence = shape.fields[i].presence;
        if (presence == Presence::required || presence == Presence::optional) {
            return std::unexpected(invalid_length(value.size()));
        }
    }
    return {};
}

}  // namespace brivanta::core::json
