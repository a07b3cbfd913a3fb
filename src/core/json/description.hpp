#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "core/json/codecs.hpp"
#include "core/json/record.hpp"

// One description per stored record, from which its readers and its writer are derived, so a key
// cannot be read without being written or written under another name. A record type `T` is
// described by a constexpr function `describe(Type<T>)` beside it (found by argument-dependent
// lookup), listing its keys in stored order:
//
//   constexpr auto describe(core::json::Type<WirePoint>) {
//       using core::json::field;
//       return core::json::record("WirePoint", UnknownKeys::skip,
//                                 field("x", &WirePoint::x), field("y", &WirePoint::y));
//   }
//
// Then `read_value<WirePoint>(reader)` reads it from text (either record form, with the exact
// messages and positions of `read_record`), `read_tree_value<WirePoint>(tree)` from a parsed tree,
// and `write_value(writer, point)` writes it, keys in description order.
//
// Each member is read and written by its codec (core/json/codecs.hpp): `Codec<T>` of its type, or
// the one a field names where the stored form differs.
namespace brivanta::core::json {

// When the writer leaves a member out.
enum class Write : std::uint8_t {
    always,
    unless_empty,    // absent, empty, zero or false: equal to a value-initialised member
    unless_default,  // equal to the member of a default-built record
};

template <class T>
struct Type {};

// One key of a record: its name, the member it fills, how it is read and when it is written. The
// member may belong to a base of the record.
template <class Owner, class Member, class ValueCodec>
struct MemberField {
    using Value = Member;
    using UsedCodec = ValueCodec;
    std::string_view name;
    Member Owner::*member;
    Presence presence = Presence::required;
    Write write = Write::always;
    std::string_view alias = {};  // an older spelling read into the same member
};

// `field("key", &Record::member)`; `field<SomeCodec>(...)` when the member's usual codec is not the
// stored form.
template <class C = void, class Owner, class Member>
constexpr auto field(std::string_view name, Member Owner::*member, Presence presence = Presence::required,
                     Write write = Write::always, std::string_view alias = {}) {
    using UsedCodec = std::conditional_t<std::is_void_v<C>, Codec<Member>, C>;
    return MemberField<Owner, Member, UsedCodec>{name, member, presence, write, alias};
}

template <class... Fields>
struct RecordDescription {
    std::string_view type_name;  // messages say "struct <type_name>"
    UnknownKeys unknown_keys;
    std::tuple<Fields...> fields;
};

namespace detail {
template <class F>
constexpr auto as_fields(const F& field) {
    return std::tuple<F>{field};
}
template <class... F>
constexpr auto as_fields(const std::tuple<F...>& fields) {
    return fields;
}
}  // namespace detail

// A record's description from its fields in stored order; a tuple of fields (keys several records
// share) stands for its fields in place.
template <class... Parts>
constexpr auto record(std::string_view type_name, UnknownKeys unknown_keys, const Parts&... parts) {
    return std::apply(
        [&](const auto&... fields) {
            return RecordDescription<std::remove_cvref_t<decltype(fields)>...>{type_name, unknown_keys, {fields...}};
        },
        std::tuple_cat(detail::as_fields(parts)...));
}

template <class T>
concept Described = requires { describe(Type<T>{}); };

template <Described T>
inline constexpr auto kDescription = describe(Type<T>{});

template <class T>
concept DescribedRecord = Described<T> && requires { kDescription<T>.unknown_keys; };

// ---- Records ----

// The key table of a record for the reading procedures, built once from its description.
template <class T>
inline constexpr auto kRecordKeys = std::apply(
    [](const auto&... f) { return std::array<Field, sizeof...(f)>{Field{f.name, f.presence, f.alias}...}; },
    kDescription<T>.fields);

template <class T>
inline constexpr RecordShape kRecordShape{kDescription<T>.type_name, kRecordKeys<T>, kDescription<T>.unknown_keys};

template <class C>
inline constexpr bool kReadsOverCurrent = requires { C::kOverCurrent; };

// Everything here is worked out inside the functions, so that naming the codec of a record whose
// description is not yet complete (a command list inside a command) is harmless.
template <class T>
struct RecordCodec {
    using Value = T;

    static constexpr std::size_t count() {
        return std::tuple_size_v<std::remove_cvref_t<decltype(kDescription<T>.fields)>>;
    }

    template <std::size_t I>
    static ReadResult<void> read_field(T& record, Reader& reader) {
        constexpr const auto& f = std::get<I>(kDescription<T>.fields);
        using UsedCodec = typename std::remove_cvref_t<decltype(f)>::UsedCodec;
        if constexpr (kReadsOverCurrent<UsedCodec>) {
            BRIVANTA_TRY(record.*f.member, UsedCodec::read(reader, record.*f.member));
        } else {
            BRIVANTA_TRY(record.*f.member, UsedCodec::read(reader));
        }
        return {};
    }

    template <std::size_t I>
    static TreeResult<void> read_tree_field(T& record, const Tree& value) {
        constexpr const auto& f = std::get<I>(kDescription<T>.fields);
        using UsedCodec = typename std::remove_cvref_t<decltype(f)>::UsedCodec;
        if constexpr (kReadsOverCurrent<UsedCodec>) {
            BRIVANTA_TRY(record.*f.member, UsedCodec::read_tree(value, record.*f.member));
        } else {
            BRIVANTA_TRY(record.*f.member, UsedCodec::read_tree(value));
        }
        return {};
    }

    template <std::size_t... I>
    static constexpr auto readers(std::index_sequence<I...>) {
        return std::array<ReadResult<void> (*)(T&, Reader&), sizeof...(I)>{&read_field<I>...};
    }
    template <std::size_t... I>
    static constexpr auto tree_readers(std::index_sequence<I...>) {
        return std::array<TreeResult<void> (*)(T&, const Tree&), sizeof...(I)>{&read_tree_field<I>...};
    }

    // Reads the value of key `index` into `*record`: the dispatch of `read_record`.
    static ReadResult<void> read_field_at(void* record, Reader& reader, std::size_t index) {
        static constexpr auto kReaders = readers(std::make_index_sequence<count()>{});
        return kReaders[index](*static_cast<T*>(record), reader);
    }

    static TreeResult<void> read_tree_field_at(void* record, const Tree& value, std::size_t index) {
        static constexpr auto kReaders = tree_readers(std::make_index_sequence<count()>{});
        return kReaders[index](*static_cast<T*>(record), value);
    }

    // Keys that are absent keep what `record` holds.
    static ReadResult<T> read(Reader& reader, T record = {}) {
        BRIVANTA_TRY_VOID(read_record(reader, kRecordShape<T>, read_field_at, &record));
        return record;
    }

    static TreeResult<T> read_tree(const Tree& value, T record = {}) {
        BRIVANTA_TRY_VOID(read_tree_record(value, kRecordShape<T>, read_tree_field_at, &record));
        return record;
    }

    template <std::size_t I, class W>
    static void write_member(W& writer, const T& record) {
        constexpr const auto& f = std::get<I>(kDescription<T>.fields);
        using F = std::remove_cvref_t<decltype(f)>;
        const auto& value = record.*f.member;
        if constexpr (f.write == Write::unless_empty) {
            if (value == typename F::Value{}) return;
        } else if constexpr (f.write == Write::unless_default) {
            static const T kDefault{};
            if (value == kDefault.*f.member) return;
        }
        writer.key(f.name);
        F::UsedCodec::write(writer, value);
    }

    // The members alone, for records written inside another object (a tagged command's body).
    template <class W>
    static void write_members(W& writer, const T& record) {
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (write_member<I>(writer, record), ...);
        }(std::make_index_sequence<count()>{});
    }

    template <class W>
    static void write(W& writer, const T& record) {
        writer.begin_object();
        write_members(writer, record);
        writer.end_object();
    }
};

template <DescribedRecord T>
struct Codec<T> : RecordCodec<T> {};

// A member record read over the value the enclosing record holds for it, so that its absent keys
// keep that value (a record default handed down), not a default-built record's.
template <class C>
struct OverCurrent : C {
    static constexpr bool kOverCurrent = true;
};

// A record that a tree may also give in the array form (values in key order).
template <class T>
struct RecordOrSequence : RecordCodec<T> {
    static TreeResult<T> read_tree(const Tree& value, T record = {}) {
        BRIVANTA_TRY_VOID(read_tree_record_either_form(value, kRecordShape<T>, RecordCodec<T>::read_tree_field_at, &record));
        return record;
    }
};

// ---- Entry points ----

template <class T>
ReadResult<T> read_value(Reader& reader) {
    return Codec<T>::read(reader);
}

template <class T, class C = Codec<T>>
TreeResult<T> read_tree_value(const Tree& value) {
    return C::read_tree(value);
}

// Over a record default other than the default-built record: absent keys keep its values.
template <class T, class C = Codec<T>>
TreeResult<T> read_tree_value(const Tree& value, T record_default) {
    return C::read_tree(value, std::move(record_default));
}

template <class T>
void write_value(Writer& writer, const T& value) {
    Codec<T>::write(writer, value);
}

// The whole text as one `T`, then nothing but whitespace.
template <class T>
ReadResult<T> read_text(std::string_view text, InputKind kind) {
    return read_document<T>(text, kind, [](Reader& reader) { return Codec<T>::read(reader); });
}

template <class T>
std::string write_text(const T& value) {
    Writer writer;
    Codec<T>::write(writer, value);
    return writer.take();
}

}  // namespace brivanta::core::json
