/*
 * Holds the parts of the codecs that do not depend on the value's type: finding a name in a list,
 * wording errors, and reading a value by way of a tree. The text and tree readers share one lookup
 * and one message, so a bad name is worded alike on both paths; only the text path asks the reader
 * to make the error.
 */
#include "core/json/codecs.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace brivanta::core::json {

namespace {

// The first match wins, so a name listed twice always gives its earlier position.
std::optional<std::size_t> find_name(std::span<const std::string_view> names, std::string_view name) {
    const auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end()) return std::nullopt;
    return static_cast<std::size_t>(it - names.begin());
}

std::string unknown_variant(std::string_view name, std::span<const std::string_view> names) {
    return fmt::format("unknown variant `{}`, expected {}", name, format_name_list(names));
}

}  // namespace

ReadResult<std::size_t> read_variant_name(Reader& reader, std::span<const std::string_view> names) {
    BRIVANTA_TRY(const std::string name, reader.read_string_as("variant identifier"));
    if (const auto index = find_name(names, name)) return *index;
    return reader.error_here(unknown_variant(name, names));
}

TreeResult<std::size_t> read_tree_variant_name(const Tree& value, std::span<const std::string_view> names) {
    if (!value.is_string()) return std::unexpected(tree_invalid_type(value, "variant identifier"));
    // Borrows the string without copying it; the type test above must come first, as get_ref
    // throws on another kind.
    const auto& name = value.get_ref<const std::string&>();
    if (const auto index = find_name(names, name)) return *index;
    return std::unexpected(ReadError::unplaced(unknown_variant(name, names)));
}

ReadError tree_invalid_length(std::size_t length, std::string_view expectation) {
    return ReadError::unplaced(fmt::format("invalid length {}, expected {}", length, expectation));
}

std::string element_count_expectation(std::size_t count) { return fmt::format("{} elements", count); }

// The function pointer and untyped target keep the record's type out of this signature, so one
// compiled function serves every record.
ReadResult<void> read_from_buffered_tree(Reader& reader, TreeResult<void> (*read_tree)(const Tree&, void*),
                                         void* target) {
    BRIVANTA_TRY(const Tree tree, reader.read_buffered_value());
    return read_tree(tree, target);
}

}  // namespace brivanta::core::json
