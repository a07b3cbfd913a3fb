/*
 * Reads a union whose tag member names the alternative, from JSON text or from a parsed tree. On
 * text it takes two passes: the first reads the tag and notes where the other values stand, the
 * second rereads those values as fields of the chosen body. A tree can be looked up directly, so
 * it needs no gathering. In both cases the target's start must run before its read_field, because
 * the fields belong to the alternative that start puts in place. Array bodies share one length
 * check, which words the message for both sources.
 */
#include "core/json/tagged.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace brivanta::core::json {

namespace {

// A member gathered during the tag step, to be read once the alternative is known.
struct Gathered {
    std::string key;  // empty for the elements of the array form
    // Where the reader stood just before the value, so that reread_at can start there in the
    // second pass.
    std::size_t position = 0;
};

// Gives body.fields.size() when no field has this name, which callers take as a member to skip.
std::size_t find_body_field(const RecordShape& body, std::string_view key) {
    const auto it = std::find_if(body.fields.begin(), body.fields.end(), [&](const Field& f) { return f.name == key; });
    return static_cast<std::size_t>(it - body.fields.begin());
}

std::string missing_field(std::string_view name) { return fmt::format("missing field `{}`", name); }

// Inside a gathered value a whole number selects the alternative by position; any other number
// is refused like every tag that is not a name.
ReadResult<std::size_t> read_tag(Reader& r, const TaggedShape& shape) {
    const int c = r.peek();
    if (r.rereads_gathered() && c >= '0' && c <= '9') {
        // The number is tried on a copy. If read_u64 fails, r has not moved, and read_variant_name
        // meets the same input and words the refusal.
        Reader as_index = r;
        if (auto index = as_index.read_u64()) {
            r = std::move(as_index);
            // With two names, 0 and 1 are accepted and 2 is refused as "integer `2`, expected
            // variant index 0 <= i < 2". The check also keeps the later lookup in shape.bodies
            // within range.
            if (*index >= shape.names.size()) {
                return r.error_here(fmt::format("invalid value: integer `{}`, expected variant index 0 <= i < {}",
                                                *index, shape.names.size()));
            }
            return static_cast<std::size_t>(*index);
        }
    }
    return read_variant_name(r, shape.names);
}

ReadResult<void> read_body_from_pairs(const Reader& reader, const RecordShape& body, const std::vector<Gathered>& rest,
                                      const TaggedTarget& target) {
    const auto fields = body.fields;
    std::uint64_t seen = 0;
    for (const Gathered& pair : rest) {
        const std::size_t field = find_body_field(body, pair.key);
        if (field == fields.size()) continue;  // members beside the fields are skipped unread
        const std::uint64_t bit = std::uint64_t{1} << field;
        if ((seen & bit) != 0) return reader.error_here(fmt::format("duplicate field `{}`", fields[field].name));
        seen |= bit;
        // Each value gets a reader of its own, so the caller's reader stays where the gathering
        // ended, whatever order or number of values is reread.
        Reader value = reader.reread_at(pair.position, 1);
        BRIVANTA_TRY_VOID(target.read_field(target.value, value, field));
    }
    for (std::size_t field = 0; field < fields.size(); ++field) {
        // Fields with any other presence are left as start made them.
        if ((seen & (std::uint64_t{1} << field)) == 0 && fields[field].presence == Presence::required) {
            return reader.error_here(missing_field(fields[field].name));
        }
    }
    return {};
}

// The array form: after the tag, one element per field of the body. The elements that stand for
// fields are read first; a wrong length is found after them. The message of a wrong length, or
// none when `present` elements follow the tag as they should.
std::optional<std::string> body_length_fault(const RecordShape& body, std::size_t present) {
    // Presence plays no part here: each field needs its element. For a body of two fields, one
    // element gives "invalid length 1, expected struct variant ... with 2 elements"; for a body of
    // one field, three give "invalid length 3, expected 1 element in sequence".
    const std::size_t count = body.fields.size();
    const char* plural = count == 1 ? "" : "s";
    if (present < count) {
        return fmt::format("invalid length {}, expected struct variant {} with {} element{}", present, body.type_name,
                           count, plural);
    }
    if (present > count) return fmt::format("invalid length {}, expected {} element{} in sequence", present, count, plural);
    return std::nullopt;
}

ReadResult<void> read_body_from_elements(const Reader& reader, const RecordShape& body,
                                         const std::vector<Gathered>& rest, const TaggedTarget& target) {
    // The smaller of the two counts keeps both indexes in range. Because the length is judged
    // afterwards, an element that fails to read is reported in preference to a wrong length.
    for (std::size_t field = 0; field < std::min(body.fields.size(), rest.size()); ++field) {
        Reader value = reader.reread_at(rest[field].position, 1);
        BRIVANTA_TRY_VOID(target.read_field(target.value, value, field));
    }
    if (auto fault = body_length_fault(body, rest.size())) return reader.error_here(std::move(*fault));
    return {};
}

}  // namespace

ReadResult<void> read_tagged(Reader& r, const TaggedShape& shape, const TaggedTarget& target) {
    BRIVANTA_TRY(const auto form, r.begin_record(shape.type_name, "internally tagged enum "));
    // Stays empty until the tag has been read, which also lets the object loop recognise a second
    // tag.
    std::optional<std::size_t> alternative;
    std::vector<Gathered> rest;
    Reader::Container container;
    if (form == Reader::RecordForm::object) {
        for (;;) {
            BRIVANTA_TRY(const auto key, r.next_key(container));
            if (!key) break;
            if (*key == shape.tag) {
                if (alternative) return r.error_here(fmt::format("duplicate field `{}`", shape.tag));
                BRIVANTA_TRY_VOID(r.read_colon());
                BRIVANTA_TRY(alternative, read_tag(r, shape));
                continue;
            }
            // The key is kept as its own string because it is needed after the reader has moved
            // on. The position is filled in after the colon and before the skip, so it leads to
            // the value and not to the key.
            Gathered gathered{std::string(*key), 0};
            BRIVANTA_TRY_VOID(r.read_colon());
            gathered.position = r.position();
            BRIVANTA_TRY_VOID(r.skip_value(Reader::Budget::count));
            rest.push_back(std::move(gathered));
        }
    } else {
        BRIVANTA_TRY(const bool has_tag, r.next_element(container));
        if (has_tag) {
            BRIVANTA_TRY(alternative, read_tag(r, shape));
            for (;;) {
                BRIVANTA_TRY(const bool more, r.next_element(container));
                if (!more) break;
                // Array members have no key; their order in rest is what later matches them to the
                // body's fields.
                rest.push_back({{}, r.position()});
                BRIVANTA_TRY_VOID(r.skip_value(Reader::Budget::count));
            }
        }
    }
    // Reached for an object without the tag and also for an empty array.
    if (!alternative) return r.error_here(missing_field(shape.tag));
    // The callback reads into whichever alternative the union holds, so the chosen one must be in
    // place before the first field is read.
    target.start(target.value, *alternative);
    const RecordShape& body = *shape.bodies[*alternative];
    auto read = form == Reader::RecordForm::object ? read_body_from_pairs(r, body, rest, target)
                                                   : read_body_from_elements(r, body, rest, target);
    if (!read) {
        ReadError error = std::move(read).error();
        error.line = 0;
        error.column = 0;
        return error;
    }
    return {};
}

ReadResult<void> read_tree_tagged(const Tree& value, const TaggedShape& shape, const TaggedTreeTarget& target) {
    if (value.is_object()) {
        const auto tag = value.find(shape.tag);
        if (tag == value.end()) return ReadError::unplaced(missing_field(shape.tag));
        BRIVANTA_TRY(const std::size_t alternative, read_tree_variant_name(*tag, shape.names));
        target.start(target.value, alternative);
        const RecordShape& body = *shape.bodies[alternative];
        // Only needed to find missing fields: an object in a tree holds each key once, so there is
        // no duplicate to refuse.
        std::vector<bool> seen(body.fields.size(), false);
        for (const auto& [key, member] : value.items()) {
            const std::size_t field = find_body_field(body, key);
            if (field == body.fields.size()) continue;  // the tag and members beside the fields
            seen[field] = true;
            BRIVANTA_TRY_VOID(target.read_field(target.value, member, field));
        }
        for (std::size_t field = 0; field < body.fields.size(); ++field) {
            if (!seen[field] && body.fields[field].presence == Presence::required) {
                return ReadError::unplaced(missing_field(body.fields[field].name));
            }
        }
        return {};
    }
    if (value.is_array()) {
        if (value.empty()) return ReadError::unplaced(missing_field(shape.tag));
        BRIVANTA_TRY(const std::size_t alternative, read_tree_variant_name(value[0], shape.names));
        target.start(target.value, alternative);
        const RecordShape& body = *shape.bodies[alternative];
        // Element 0 is the tag, so field n is element n + 1. The empty array was refused above,
        // which keeps this subtraction from wrapping.
        const std::size_t present = value.size() - 1;
        for (std::size_t field = 0; field < std::min(body.fields.size(), present); ++field) {
            BRIVANTA_TRY_VOID(target.read_field(target.value, value[field + 1], field));
        }
        if (auto fault = body_length_fault(body, present)) return ReadError::unplaced(std::move(*fault));
        return {};
    }
    return tree_invalid_type(value, fmt::format("internally tagged enum {}", shape.type_name));
}

}  // namespace brivanta::core::json
