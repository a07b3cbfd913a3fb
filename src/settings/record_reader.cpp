/*
 * Turns values of a parsed JSON tree into typed results, or into one error whose text names what
 * was found and what was wanted. The scalar readers test the JSON kind first and then convert, so
 * a wrong kind comes back as a ReadError before any conversion runs. RecordFields::read drives
 * such readers over an object: it walks the members in stored order, hands each known one to its
 * bound reader, then settles the fields that did not appear. It stops at the first error.
 */
#include "settings/record_reader.hpp"

#include <cmath>

#include <fmt/format.h>

#include "core/json/record.hpp"

namespace brivanta::settings {
namespace {

std::string describe(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return fmt::format("boolean `{}`", value.get<bool>());
        case Json::value_t::number_integer: return fmt::format("integer `{}`", value.get<std::int64_t>());
        case Json::value_t::number_unsigned: return fmt::format("integer `{}`", value.get<std::uint64_t>());
        // dump() keeps the JSON spelling, so 1.0 is shown as `1.0` and not as an integer; for
        // strings it adds the quotes and escapes.
        case Json::value_t::number_float: return fmt::format("floating point `{}`", value.dump());
        case Json::value_t::string: return fmt::format("string {}", value.dump());
        case Json::value_t::array: return "sequence";
        case Json::value_t::object: return "map";
        default: return "value";
    }
}

std::string quoted_list(const std::vector<std::string_view>& names) {
    std::string out;
    for (const auto& name : names) {
        // An empty `out` marks the first name. Even an empty name adds two backticks, so the
        // separator is right from the second name on.
        if (!out.empty()) out += ", ";
        out += fmt::format("`{}`", name);
    }
    return out;
}

}  // namespace

ReadError invalid_type(const Json& found, std::string_view expected) {
    return {ReadErrorKind::invalid_type, fmt::format("invalid type: {}, expected {}", describe(found), expected)};
}

namespace detail {

std::string integer_kind_name(bool is_signed, std::size_t bytes) {
    // Builds the name from the width in bytes: signed with 4 bytes gives "i32", unsigned with 1
    // byte gives "u8".
    return fmt::format("{}{}", is_signed ? 'i' : 'u', bytes * 8);
}

ReadError integer_out_of_range(const Json& value, std::string_view expected) {
    return {ReadErrorKind::invalid_value, fmt::format("invalid value: {}, expected {}", describe(value), expected)};
}

}  // namespace detail

ReadResult<std::string> read_string(const Json& value) {
    if (!value.is_string()) return std::unexpected(invalid_type(value, "a string"));
    return value.get<std::string>();
}

ReadResult<std::filesystem::path> read_path(const Json& value) {
    if (!value.is_string()) return std::unexpected(invalid_type(value, "path string"));
    return std::filesystem::path(value.get<std::string>());
}

ReadResult<bool> read_bool(const Json& value) {
    if (!value.is_boolean()) return std::unexpected(invalid_type(value, "a boolean"));
    return value.get<bool>();
}

ReadResult<double> read_f64(const Json& value) {
    // is_number() also accepts integers, so a stored 3 reads as 3.0.
    if (!value.is_number()) return std::unexpected(invalid_type(value, "f64"));
    return value.get<double>();
}

ReadResult<float> read_f32(const Json& value) {
    if (!value.is_number()) return std::unexpected(invalid_type(value, "f32"));
    return static_cast<float>(value.get<double>());
}

// Takes any value, null included, and exists in the shape of the other readers so that it can be
// bound to a field.
ReadResult<Json> read_raw(const Json& value) { return value; }

ReadResult<Json> read_raw_map(const Json& value) {
    if (!value.is_object()) return std::unexpected(invalid_type(value, "a map"));
    return value;
}

ReadResult<std::size_t> read_enumeration(const Json& value, const std::vector<std::string_view>& names) {
    if (!value.is_string()) return std::unexpected(invalid_type(value, "variant identifier"));
    const auto& text = value.get_ref<const std::string&>();
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The comparison is exact, case included, and the first equal name decides the index.
        if (names[i] == text) return i;
    }
    return std::unexpected(ReadError{ReadErrorKind::unknown_variant, fmt::format("unknown variant `{}`, expected {}", text,
                                                                               core::json::format_name_list(names))});
}

ReadResult<void> RecordFields::read(const Json& value) const {
    if (!value.is_object()) return std::unexpected(invalid_type(value, fmt::format("struct {}", type_name_)));
    // Runs parallel to `fields_`: filled[i] says whether the key of fields_[i] has appeared.
    std::vector<bool> filled(fields_.size(), false);
    for (const auto& [key, member] : value.items()) {
        std::size_t index = 0;
        while (index < fields_.size() && fields_[index].key != key) ++index;
        // The scan ran off the end, so no field has this key.
        if (index == fields_.size()) {
            if (strictness_ == Strictness::open) continue;
            std::vector<std::string_view> keys;
            for (const auto& field : fields_) keys.push_back(field.key);
            return std::unexpected(ReadError{
                ReadErrorKind::unknown_field,
                fmt::format("unknown field `{}`, expected one of {}", key, quoted_list(keys))});
        }
        // A repeated key is refused before its reader runs, so a later value cannot overwrite the
        // first.
        if (filled[index])
            return std::unexpected(ReadError{ReadErrorKind::duplicate_field, fmt::format("duplicate field `{}`", key)});
        filled[index] = true;
        // This writes straight into the caller's target, so an error further on leaves the earlier
        // targets already changed.
        auto read = fields_[index].read(member);
        if (!read) return read;
    }
    // Missing fields are looked at after all members were read, so an error in a present member is
    // reported ahead of a missing one.
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (filled[i]) continue;
        const auto& field = fields_[i];
        if (field.field_class == FieldClass::required) {
            return std::unexpected(
                ReadError{ReadErrorKind::missing_field, fmt::format("missing field `{}`", field.key)});
        }
        // A field defaulted without its own value has an empty function here, and calling an empty
        // std::function throws.
        if (field.settle_missing) field.settle_missing();
    }
    return {};
}

}  // namespace brivanta::settings
