/*
 * Reads one history command in two steps, because the tag may stand after the fields it gives
 * meaning to. The first pass walks the whole command, decodes the tag where it meets it and notes
 * only where the other values start. Once the variant is known, the builder is started and the
 * noted values are reread from their positions, matched by name for an object and by order for an
 * array. The caller's reader is already behind the command by then, so field reads work on readers
 * of their own.
 */
#include "pin/tagged_command.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include <fmt/format.h>

namespace brivanta::pin {

namespace {

constexpr std::string_view kTagKey = "kind";

// A member gathered during the tag step, to be read once the variant is known.
struct Gathered {
    std::string key;  // empty for the elements of the positional form
    // Start of the value itself, behind the key and colon, so that a reread begins right at it.
    std::size_t position = 0;
};

// Turns the tag into an index into `family.kinds`. In a family of eight kinds a gathered 3 gives
// index 3, while a gathered 8 is refused with the range 0 <= i < 8.
WireReadResult<std::size_t> read_tag(Reader& r, TagSource source, const CommandFamily& family) {
    const int c = r.peek();
    if (source == TagSource::gathered && c >= '0' && c <= '9') {
        // Only a whole number selects by position; any other number is refused below like every
        // tag that is not a name.
        Reader as_index = r;
        // Tried on a copy, so a failed number read leaves `r` before the tag for the name read
        // below.
        if (auto index = as_index.read_u64()) {
            r = std::move(as_index);
            if (*index >= family.kinds.size()) {
                return r.error_here(fmt::format("invalid value: integer `{}`, expected variant index 0 <= i < {}",
                                                *index, family.kinds.size()));
            }
            return static_cast<std::size_t>(*index);
        }
    }
    BRIVANTA_TRY(const std::string name, r.read_string_as("variant identifier"));
    const auto it = std::find(family.kinds.begin(), family.kinds.end(), name);
    if (it != family.kinds.end()) return static_cast<std::size_t>(it - family.kinds.begin());
    return r.error_here(fmt::format("unknown variant `{}`, expected {}", name, core::json::format_name_list(family.kinds)));
}

WireReadResult<void> read_body_from_pairs(const Reader& reader, const CommandVariant& variant,
                                          const std::vector<Gathered>& rest, CommandBuilder& builder) {
    const auto fields = variant.fields;
    // One slot per field index, so a variant read here may have at most four fields.
    std::array<bool, 4> seen{};
    for (const Gathered& pair : rest) {
        const auto it = std::find(fields.begin(), fields.end(), pair.key);
        if (it == fields.end()) continue;  // members beside the fields are skipped unread
        const auto field = static_cast<std::size_t>(it - fields.begin());
        // Repeats are refused for known fields only; a repeated unknown key was already passed
        // over above.
        if (seen[field]) return reader.error_here(fmt::format("duplicate field `{}`", fields[field]));
        seen[field] = true;
        Reader value = reader.reread_at(pair.position, 1);
        BRIVANTA_TRY_VOID(builder.read_field(value, field));
    }
    // Runs after the pairs, so a bad value is reported before a missing field. With
    // `fields_default_to_null` an absent field keeps whatever `builder.start` gave it.
    for (std::size_t field = 0; field < fields.size(); ++field) {
        if (!seen[field] && !variant.fields_default_to_null) {
            return reader.error_here(fmt::format("missing field `{}`", fields[field]));
        }
    }
    return {};
}

WireReadResult<void> read_body_from_elements(const Reader& reader, const CommandVariant& variant,
                                             const std::vector<Gathered>& rest, CommandBuilder& builder) {
    // The elements that stand for fields are read first; a wrong length is found after them.
    const std::size_t count = variant.fields.size();
    for (std::size_t field = 0; field < std::min(count, rest.size()); ++field) {
        Reader value = reader.reread_at(rest[field].position, 1);
        BRIVANTA_TRY_VOID(builder.read_field(value, field));
    }
    // A short array is an error even with `fields_default_to_null`, which only the object form
    // consults.
    if (rest.size() < count) return reader.invalid_length(rest.size(), variant.short_form);
    // Three elements for two fields give "invalid length 3, expected 2 elements in sequence".
    if (rest.size() > count) {
        return reader.error_here(fmt::format("invalid length {}, expected {} element{} in sequence", rest.size(), count,
                                             count == 1 ? "" : "s"));
    }
    return {};
}

}  // namespace

WireReadResult<void> read_tagged_command(Reader& r, TagSource source, const CommandFamily& family,
                                         CommandBuilder& builder) {
    BRIVANTA_TRY(const auto form, r.begin_record("WireCommand", "internally tagged enum "));
    std::optional<std::size_t> variant;
    std::vector<Gathered> rest;
    Reader::Container container;
    if (form == Reader::RecordForm::object) {
        for (;;) {
            BRIVANTA_TRY(const auto key, r.next_key(container));
            if (!key) break;
            if (*key == kTagKey) {
                // A second tag is refused before its value is read, so the first choice of variant
                // can't be replaced.
                if (variant) return r.error_here(fmt::format("duplicate field `{}`", kTagKey));
                BRIVANTA_TRY_VOID(r.read_colon());
                BRIVANTA_TRY(variant, read_tag(r, source, family));
                continue;
            }
            Gathered gathered{std::string(*key), 0};
            BRIVANTA_TRY_VOID(r.read_colon());
            // Must be taken after the colon and before the skip, or the reread would start at the
            // wrong place.
            gathered.position = r.position();
            BRIVANTA_TRY_VOID(r.skip_value(Reader::Budget::count));
            rest.push_back(std::move(gathered));
        }
    } else {
        // In the array form the tag has to come first; an empty array falls through to the missing
        // tag error below.
        BRIVANTA_TRY(const bool has_tag, r.next_element(container));
        if (has_tag) {
            BRIVANTA_TRY(variant, read_tag(r, source, family));
            for (;;) {
                BRIVANTA_TRY(const bool more, r.next_element(container));
                if (!more) break;
                rest.push_back({{}, r.position()});
                BRIVANTA_TRY_VOID(r.skip_value(Reader::Budget::count));
            }
        }
    }
    if (!variant) return r.error_here(fmt::format("missing field `{}`", kTagKey));
    // Has to precede the body, since the fields are read into the command that `start` sets up.
    builder.start(*variant);
    const CommandVariant& shape = family.variants[*variant];
    auto body = form == Reader::RecordForm::object ? read_body_from_pairs(r, shape, rest, builder)
                                                   : read_body_from_elements(r, shape, rest, builder);
    if (!body) {
        WireReadError error = std::move(body).error();
        error.line = 0;
        error.column = 0;
        return error;
    }
    return {};
}

}  // namespace brivanta::pin
