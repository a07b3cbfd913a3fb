#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <utility>
#include <variant>

#include "core/json/description.hpp"

// Internally tagged unions: one member (the tag) names the alternative whose record the other
// members are. The tag may stand anywhere, so the other members are gathered first and read once
// the alternative is known. In a value that is itself gathered, the tag may also be the
// alternative's position. Each alternative is a described record, whose `type_name` messages
// quote as "struct variant <type_name>":
//
//   constexpr std::string_view kKindNames[] = {"insert", "remove"};
//   constexpr auto describe(core::json::Type<Command>) {
//       return core::json::tagged("Command", "kind", &Command::body, kKindNames);
//   }
namespace brivanta::core::json {

template <class Union, class Variant, std::size_t N>
struct TaggedDescription {
    std::string_view type_name;  // messages say "internally tagged enum <type_name>"
    std::string_view tag;
    Variant Union::*alternatives;
    std::array<std::string_view, N> names;  // in alternative order, the order messages list them
};

template <class Union, class Variant, std::size_t N>
constexpr auto tagged(std::string_view type_name, std::string_view tag, Variant Union::*alternatives,
                      const std::string_view (&names)[N]) {
    static_assert(std::variant_size_v<Variant> == N, "one name per alternative");
    return TaggedDescription<Union, Variant, N>{type_name, tag, alternatives, std::to_array(names)};
}

template <class T>
concept DescribedTagged = requires { kDescription<T>.tag; };

struct TaggedShape {
    std::string_view type_name;
    std::string_view tag;
    std::span<const std::string_view> names;
    std::span<const RecordShape* const> bodies;
};

// Where a tagged read puts what it finds: `start` makes the union hold a fresh alternative,
// `read_field` reads one of its fields.
struct TaggedTarget {
    void* value;
    void (*start)(void* value, std::size_t alternative);
    ReadFieldFn read_field;
};

// The tag step on the text, then the body from the gathered members. Body errors carry no
// position (line 0); the enclosing list gives them one.
ReadResult<void> read_tagged(Reader& reader, const TaggedShape& shape, const TaggedTarget& target);

struct TaggedTreeTarget {
    void* value;
    void (*start)(void* value, std::size_t alternative);
    TreeFieldFn read_field;
};

// The same over a tree, in either form: an object with the tag among the members, or an array of
// the tag followed by the body's fields.
ReadResult<void> read_tree_tagged(const Tree& value, const TaggedShape& shape, const TaggedTreeTarget& target);

template <class T>
struct TaggedCodec {
    using Value = T;
    static constexpr const auto& kTagged = kDescription<T>;
    using Variant = std::remove_cvref_t<decltype(std::declval<T&>().*kTagged.alternatives)>;
    static constexpr std::size_t kCount = std::variant_size_v<Variant>;

    template <std::size_t... I>
    static constexpr auto body_shapes(std::index_sequence<I...>) {
        return std::array<const RecordShape*, kCount>{&kRecordShape<std::variant_alternative_t<I, Variant>>...};
    }

    static void start(void* value, std::size_t alternative) {
        static constexpr auto kMake = []<std::size_t... I>(std::index_sequence<I...>) {
            return std::array<void (*)(Variant&), kCount>{+[](Variant& v) { v.template emplace<I>(); }...};
        }(std::make_index_sequence<kCount>{});
        kMake[alternative](static_cast<T*>(value)->*kTagged.alternatives);
    }

    static ReadResult<void> read_field(void* value, Reader& reader, std::size_t field) {
        return std::visit(
            [&](auto& body) {
                return RecordCodec<std::remove_cvref_t<decltype(body)>>::read_field_at(&body, reader, field);
            },
            static_cast<T*>(value)->*kTagged.alternatives);
    }

    static ReadResult<void> read_tree_field(void* value, const Tree& member, std::size_t field) {
        return std::visit(
            [&](auto& body) {
                return RecordCodec<std::remove_cvref_t<decltype(body)>>::read_tree_field_at(&body, member, field);
            },
            static_cast<T*>(value)->*kTagged.alternatives);
    }

    // Inside a function: the bodies' descriptions may hold lists of this union.
    static const TaggedShape& shape() {
        static constexpr auto kBodies = body_shapes(std::make_index_sequence<kCount>{});
        static constexpr TaggedShape kShape{kTagged.type_name, kTagged.tag, kTagged.names, kBodies};
        return kShape;
    }

    static ReadResult<T> read(Reader& reader) {
        T value{};
        BRIVANTA_TRY_VOID(read_tagged(reader, shape(), {&value, start, read_field}));
        return value;
    }

    static TreeResult<T> read_tree(const Tree& tree) {
        T value{};
        BRIVANTA_TRY_VOID(read_tree_tagged(tree, shape(), {&value, start, read_tree_field}));
        return value;
    }

    template <class W>
    static void write(W& writer, const T& value) {
        const Variant& alternatives = value.*kTagged.alternatives;
        writer.begin_object().key(kTagged.tag).string(kTagged.names[alternatives.index()]);
        std::visit(
            [&](const auto& body) { RecordCodec<std::remove_cvref_t<decltype(body)>>::write_members(writer, body); },
            alternatives);
        writer.end_object();
    }
};

template <DescribedTagged T>
struct Codec<T> : TaggedCodec<T> {};

// A list of tagged values straight from the text (a history's undo or redo stack): an element
// whose error has no position fails at the place the list reaches after that element.
template <class C>
struct TaggedList : ListOf<C> {
    static ReadResult<typename ListOf<C>::Value> read(Reader& reader) {
        BRIVANTA_TRY(auto sequence, reader.begin_sequence("a sequence"));
        typename ListOf<C>::Value out;
        for (;;) {
            BRIVANTA_TRY(const bool more, reader.next_element(sequence));
            if (!more) return out;
            auto element = C::read(reader);
            if (!element) {
                if (element.error().line != 0) return std::unexpected(std::move(element).error());
                return reader.error_after_element(std::move(element).error().message);
            }
            out.push_back(std::move(*element));
        }
    }
};

}  // namespace brivanta::core::json
