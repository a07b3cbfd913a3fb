#include "core/json/tagged.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

namespace brivanta::core::json {

namespace {

// A member gathered during the tag step, to be read once the alternative is known.
struct Gathered {
    std::string key;  // empty for the elements of the array form
    std::size_t position = 0;
};

// Inside a gathered value a whole number selects the alternative by position; any other number
// is refused like every tag that is not a name.
ReadResult<std::size_t> read_tag(Reader& r, const TaggedShape& shape) {
    const int c = r.peek();
    if (r.rereads_gathered() && c >= '0' && c <= '9') {
        Reader as_index = r;
        if (auto index = as_index.read_u64()) {
            r = std::move(as_index);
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
        const auto it = std::find_if(fields.begin(), fields.end(), [&](const Field& f) { return f.name == pair.key; });
        if (it == fields.end()) continue;  // members beside the fields are skipped unread
        const auto field = static_cast<std::size_t>(it - fields.begin());
        const std::uint64_t bit = std::uint64_t{1} << field;
        if ((seen & bit) != 0) return reader.error_here(fmt::format("duplicate field `{}`", fields[field].name));
        seen |= bit;
        Reader value = reader.reread_at(pair.position, 1);
        BRIVANTA_TRY_VOID(target.read_field(target.value, value, field));
    }
    for (std::size_t field = 0; field < fields.size(); ++field) {
        if ((seen & (std::uint64_t{1} << field)) == 0 && fields[field].presence == Presence::required) {
            return reader.error_here(fmt::format("missing field `{}`", fields[field].name));
        }
    }
    return {};
}

ReadResult<void> read_body_from_elements(const Reader& reader, const RecordShape& body,
                                         const std::vector<Gathered>& rest, const TaggedTarget& target) {
    // The elements that stand for fields are read first; a wrong length is found after them.
    const std::size_t count = body.fields.size();
    const char* plural = count == 1 ? "" : "s";
    for (std::size_t field = 0; field < std::min(count, rest.size()); ++field) {
        Reader value = reader.reread_at(rest[field].position, 1);
        BRIVANTA_TRY_VOID(target.read_field(target.value, value, field));
    }
    if (rest.size() < count) {
        return reader.invalid_length(rest.size(),
                                     fmt::format("struct variant {} with {} element{}", body.type_name, count, plural));
    }
    if (rest.size() > count) {
        return reader.error_here(
            fmt::format("invalid length {}, expected {} element{} in sequence", rest.size(), count, plural));
    }
    return {};
}

}  // namespace

ReadResult<void> read_tagged(Reader& r, const TaggedShape& shape, const TaggedTarget& target) {
    BRIVANTA_TRY(const auto form, r.begin_record(shape.type_name, "internally tagged enum "));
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
                rest.push_back({{}, r.position()});
                BRIVANTA_TRY_VOID(r.skip_value(Reader::Budget::count));
            }
        }
    }
    if (!alternative) return r.error_here(fmt::format("missing field `{}`", shape.tag));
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

}  // namespace brivanta::core::json
