#pragma once

#include <concepts>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

// The one discipline by which every stored JSON record is read back from a parsed value tree: a
// record is an object; keys are matched exactly; an open record skips unknown keys, a closed one
// refuses them; a field is required, optional (null or missing is absent) or defaulted (missing
// only: a present value of the wrong kind, null included, refuses the record). A read gives the
// whole record or one error, never a partly filled record.
namespace brivanta::settings {

using Json = nlohmann::ordered_json;

enum class ReadErrorKind : std::uint8_t {
    invalid_type,
    invalid_value,
    invalid_length,
    unknown_field,
    duplicate_field,
    missing_field,
    unknown_variant,
};

struct ReadError {
    ReadErrorKind kind;
    std::string text;
};

template <class T>
using ReadResult = std::expected<T, ReadError>;

enum class Strictness : std::uint8_t { open, closed };

// ---- Kinds as read ----

ReadResult<std::string> read_string(const Json& value);
ReadResult<std::filesystem::path> read_path(const Json& value);
ReadResult<bool> read_bool(const Json& value);
ReadResult<double> read_f64(const Json& value);
ReadResult<float> read_f32(const Json& value);
ReadResult<Json> read_raw(const Json& value);
// A JSON object kept as raw values in stored order.
ReadResult<Json> read_raw_map(const Json& value);

// A JSON integer (no fraction, no exponent) within T's range.
template <std::integral T>
ReadResult<T> read_integer(const Json& value);

// The text of a wrong-type error: what was found and what was expected.
ReadError invalid_type(const Json& found, std::string_view expected);

template <class Reader>
auto read_list(const Json& value, Reader element) -> ReadResult<std::vector<typename std::invoke_result_t<Reader, const Json&>::value_type>> {
    using T = typename std::invoke_result_t<Reader, const Json&>::value_type;
    if (!value.is_array()) return std::unexpected(invalid_type(value, "a sequence"));
    std::vector<T> out;
    out.reserve(value.size());
    for (const auto& item : value) {
        auto read = element(item);
        if (!read) return std::unexpected(std::move(read).error());
        out.push_back(std::move(*read));
    }
    return out;
}

// An array of exactly `count` elements.
template <class Reader>
auto read_fixed_list(const Json& value, std::size_t count, Reader element)
    -> decltype(read_list(value, element)) {
    if (value.is_array() && value.size() != count) {
        return std::unexpected(ReadError{ReadErrorKind::invalid_length,
                                         "invalid length " + std::to_string(value.size()) + ", expected " +
                                             std::to_string(count) + " elements"});
    }
    return read_list(value, element);
}

// A string equal to one of `names` (exactly); the result is its index.
ReadResult<std::size_t> read_enumeration(const Json& value, const std::vector<std::string_view>& names);

// ---- Records ----

// The fields of one record in declaration order. Each field writes into its target when read;
// the caller reads into a fresh record (set to the record default when there is one) and keeps it
// only when the whole read succeeds.
class RecordFields {
public:
    RecordFields(std::string_view type_name, Strictness strictness)
        : type_name_(type_name), strictness_(strictness) {}

    template <class T, class Reader>
    RecordFields& required(std::string_view key, T& target, Reader reader) {
        add(key, FieldClass::required, bind(target, reader), {});
        return *this;
    }

    // Missing: `target` keeps what it holds (the record default's value).
    template <class T, class Reader>
    RecordFields& defaulted(std::string_view key, T& target, Reader reader) {
        add(key, FieldClass::defaulted, bind(target, reader), {});
        return *this;
    }

    // Missing: the field's own default, which wins over the record default.
    template <class T, class Reader>
    RecordFields& defaulted(std::string_view key, T& target, Reader reader, T own_default) {
        add(key, FieldClass::defaulted, bind(target, reader),
            [&target, value = std::move(own_default)] { target = value; });
        return *this;
    }

    // Missing or null: absent.
    template <class T, class Reader>
    RecordFields& optional(std::string_view key, std::optional<T>& target, Reader reader) {
        add(key, FieldClass::optional,
            [&target, reader](const Json& value) -> ReadResult<void> {
                if (value.is_null()) {
                    target.reset();
                    return {};
                }
                auto read = reader(value);
                if (!read) return std::unexpected(std::move(read).error());
                target = std::move(*read);
                return {};
            },
            [&target] { target.reset(); });
        return *this;
    }

    ReadResult<void> read(const Json& value) const;

private:
    enum class FieldClass : std::uint8_t { required, optional, defaulted };
    struct Field {
        std::string_view key;
        FieldClass field_class;
        std::function<ReadResult<void>(const Json&)> read;
        std::function<void()> settle_missing;
    };

    template <class T, class Reader>
    static std::function<ReadResult<void>(const Json&)> bind(T& target, Reader reader) {
        return [&target, reader](const Json& value) -> ReadResult<void> {
            auto read = reader(value);
            if (!read) return std::unexpected(std::move(read).error());
            target = std::move(*read);
            return {};
        };
    }

    void add(std::string_view key, FieldClass field_class, std::function<ReadResult<void>(const Json&)> read,
             std::function<void()> settle_missing) {
        fields_.push_back({key, field_class, std::move(read), std::move(settle_missing)});
    }

    std::string_view type_name_;
    Strictness strictness_;
    std::vector<Field> fields_;
};

// ---- Templates ----

namespace detail {
std::string integer_kind_name(bool is_signed, std::size_t bytes);
ReadError integer_out_of_range(const Json& value, std::string_view expected);
}  // namespace detail

template <std::integral T>
ReadResult<T> read_integer(const Json& value) {
    const std::string expected = detail::integer_kind_name(std::is_signed_v<T>, sizeof(T));
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
            return std::unexpected(detail::integer_out_of_range(value, expected));
        return static_cast<T>(number);
    }
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if constexpr (std::is_unsigned_v<T>) {
            if (number < 0) return std::unexpected(detail::integer_out_of_range(value, expected));
            if (static_cast<std::uint64_t>(number) > std::numeric_limits<T>::max())
                return std::unexpected(detail::integer_out_of_range(value, expected));
        } else {
            if (number < std::numeric_limits<T>::min() || number > std::numeric_limits<T>::max())
                return std::unexpected(detail::integer_out_of_range(value, expected));
        }
        return static_cast<T>(number);
    }
    return std::unexpected(invalid_type(value, expected));
}

}  // namespace brivanta::settings
