/*
 * Reads one record from JSON text by a table of its fields, and words the lists of names that
 * messages quote. read_record learns from the reader which form follows, then hands over to the
 * object path, which looks each key up in the table, or to the array path, which takes the
 * elements in table order. The callback gets a field index and reads the value from the same
 * reader. The first failure ends the read, and nothing here undoes fields already read.
 */
#include "core/json/record.hpp"

#include <cassert>
#include <vector>

#include <fmt/format.h>

namespace brivanta::core::json {

std::string format_name_list(std::span<const std::string_view> names) {
    switch (names.size()) {
    case 0: return "there are no fields";
    case 1: return fmt::format("`{}`", names[0]);
    case 2: return fmt::format("`{}` or `{}`", names[0], names[1]);
    default: {
        std::string out = "one of ";
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (i > 0) out += ", ";
            out += fmt::format("`{}`", names[i]);
        }
        return out;
    }
    }
}

namespace {

std::string sequence_expectation(const RecordShape& shape) {
    return fmt::format("struct {} with {} elements", shape.type_name, shape.fields.size());
}

// Returns fields.size() when neither a name nor an alias matches; callers must test for that
// before using the result as an index.
std::size_t find_field(const RecordShape& shape, std::string_view key) {
    for (std::size_t i = 0; i < shape.fields.size(); ++i) {
        const Field& field = shape.fields[i];
        // An empty alias means the field has none. Without that test an empty key in the text
        // would match the first field without an alias.
        if (field.name == key || (!field.alias.empty() && field.alias == key)) return i;
    }
    return shape.fields.size();
}

ReadResult<void> read_object_form(Reader& reader, const RecordShape& shape, ReadFieldFn read_field,
                                  void* context) {
    Reader::Container object;
    // One bit per table index: once fields 0 and 2 have been met, seen is binary 101. A name and
    // its alias give the same index, so using both in one object counts as a duplicate.
    std::uint64_t seen = 0;
    for (;;) {
        BRIVANTA_TRY(const auto key, reader.next_key(object));
        if (!key) break;
        const std::size_t index = find_field(shape, *key);
        if (index == shape.fields.size()) {
            if (shape.unknown_keys == UnknownKeys::refuse) {
                std::vector<std::string_view> names;
                for (const Field& field : shape.fields) names.push_back(field.name);
                return reader.error_here(
                    fmt::format("unknown field `{}`, expected {}", *key, format_name_list(names)));
            }
            BRIVANTA_TRY_VOID(reader.read_colon());
            BRIVANTA_TRY_VOID(reader.skip_value());
            continue;
        }
        const std::uint64_t bit = std::uint64_t{1} << index;
        if ((seen & bit) != 0) {
            return reader.error_here(fmt::format("duplicate field `{}`", shape.fields[index].name));
        }
        seen |= bit;
        BRIVANTA_TRY_VOID(reader.read_colon());
        BRIVANTA_TRY_VOID(read_field(context, reader, index));
    }
    // Keys may come in any order, so absence can be judged only after the last one. If several
    // required fields are missing, the first in table order is reported.
    for (std::size_t i = 0; i < shape.fields.size(); ++i) {
        if (shape.fields[i].presence == Presence::required && (seen & (std::uint64_t{1} << i)) == 0) {
            return reader.error_here(fmt::format("missing field `{}`", shape.fields[i].name));
        }
    }
    return {};
}

ReadResult<void> read_sequence_form(Reader& reader, const RecordShape& shape, ReadFieldFn read_field,
                                    void* context) {
    Reader::Container sequence;
    for (std::size_t i = 0; i < shape.fields.size(); ++i) {
        BRIVANTA_TRY(const bool more, reader.next_element(sequence));
        if (more) {
            BRIVANTA_TRY_VOID(read_field(context, reader, i));
            continue;
        }
        // The array ended before field i, so the rest of the table must allow being left out. The
        // reported length is the index of the first field that does not: with required, omissible,
        // required and one element, i is 1, field 1 passes and field 2 gives length 2.
        for (std::size_t j = i; j < shape.fields.size(); ++j) {
            const Presence presence = shape.fields[j].presence;
            if (presence == Presence::required || presence == Presence::optional) {
                return reader.invalid_length(j, sequence_expectation(shape));
            }
        }
        return {};
    }
    return reader.end_fixed_sequence();
}

}  // namespace

ReadResult<void> read_record(Reader& reader, const RecordShape& shape, ReadFieldFn read_field,
                             void* context) {
    // Index 63 is the last that fits the 64-bit mask of the object path; a larger shift would be
    // undefined.
    assert(shape.fields.size() <= 64 && "duplicate tracking holds one bit per key");
    BRIVANTA_TRY(const auto form, reader.begin_record(shape.type_name));
    if (form == Reader::RecordForm::object) return read_object_form(reader, shape, read_field, context);
    return read_sequence_form(reader, shape, read_field, context);
}

}  // namespace brivanta::core::json
