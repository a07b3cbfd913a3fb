/*
 * Pairs each kind of stored value with static functions for reading and writing it, so that
 * nesting codecs as template arguments fixes the whole stored form at compile time:
 * `Codec<std::vector<float>>` derives from `ListOf<Codec<float>>`, which calls `Codec<float>` for
 * every element. A value arrives either from text through a Reader or from a parsed Tree, and
 * leaves through a Writer. Failures come back as results and are handed up through the enclosing
 * codecs. The two ways of reading are separate code, so a change to what one accepts has to be
 * made in the other too.
 */
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/json/reader.hpp"
#include "core/json/tree.hpp"
#include "core/json/writer.hpp"

// How one value kind is read from text, read from a tree and written. A codec is a struct with
// `Value`, `read(Reader&)`, `read_tree(const Tree&)` and `write(Writer&, const Value&)`. `Codec<T>`
// is the usual one for a type (described records add theirs in core/json/description.hpp); the
// others name a stored form that differs: a tuple, a clamp, an enumeration by name, a position.
namespace brivanta::core::json {

// Only declared, so a type without a codec stops the build instead of being stored in some default
// form.
template <class T>
struct Codec;

// ---- Scalars ----

template <>
struct Codec<bool> {
    using Value = bool;
    static ReadResult<bool> read(Reader& reader) { return reader.read_bool(); }
    static TreeResult<bool> read_tree(const Tree& value) { return read_tree_bool(value); }
    template <class W>
    static void write(W& writer, bool value) { writer.boolean(value); }
};

// bool satisfies std::unsigned_integral, so the constraint keeps it out of the number form.
template <std::unsigned_integral T>
    requires(!std::same_as<T, bool>)
struct Codec<T> {
    using Value = T;
    static ReadResult<T> read(Reader& reader) {
        // Chosen by size, not by type name: distinct 8-byte types such as unsigned long and
        // unsigned long long on 64-bit Linux both take the last branch.
        if constexpr (sizeof(T) == 1) return reader.read_u8();
        else if constexpr (sizeof(T) == 2) return reader.read_u16();
        else if constexpr (sizeof(T) == 4) return reader.read_u32();
        else return reader.read_u64();
    }
    static TreeResult<T> read_tree(const Tree& value) { return read_tree_integer<T>(value); }
    template <class W>
    static void write(W& writer, T value) { writer.integer(value); }
};

template <std::signed_integral T>
struct Codec<T> {
    // Without this, an i64 would fall into the `else` branch below and be read as an i32.
    static_assert(sizeof(T) == 2 || sizeof(T) == 4, "the text reader reads i16 and i32");
    using Value = T;
    static ReadResult<T> read(Reader& reader) {
        if constexpr (sizeof(T) == 2) return reader.read_i16();
        else return reader.read_i32();
    }
    static TreeResult<T> read_tree(const Tree& value) { return read_tree_integer<T>(value); }
    template <class W>
    static void write(W& writer, T value) { writer.signed_integer(value); }
};

template <>
struct Codec<float> {
    using Value = float;
    static ReadResult<float> read(Reader& reader) { return reader.read_f32(); }
    static TreeResult<float> read_tree(const Tree& value) { return read_tree_f32(value); }
    template <class W>
    static void write(W& writer, float value) { writer.f32(value); }
};

template <>
struct Codec<double> {
    using Value = double;
    static ReadResult<double> read(Reader& reader) { return reader.read_f64(); }
    static TreeResult<double> read_tree(const Tree& value) { return read_tree_f64(value); }
    template <class W>
    static void write(W& writer, double value) { writer.f64(value); }
};

template <>
struct Codec<std::string> {
    using Value = std::string;
    static ReadResult<std::string> read(Reader& reader) { return reader.read_string(); }
    static TreeResult<std::string> read_tree(const Tree& value) { return read_tree_string(value); }
    template <class W>
    static void write(W& writer, const std::string& value) { writer.string(value); }
};

// A path, stored as its text ("path string" in messages).
template <>
struct Codec<std::filesystem::path> {
    using Value = std::filesystem::path;
    static ReadResult<Value> read(Reader& reader) {
        BRIVANTA_TRY(std::string text, reader.read_string_as("path string"));
        return Value(std::move(text));
    }
    static TreeResult<Value> read_tree(const Tree& value) {
        auto text = read_tree_string_as(value, "path string");
        if (!text) return std::unexpected(std::move(text).error());
        return Value(std::move(*text));
    }
    template <class W>
    static void write(W& writer, const Value& value) { writer.string(value.string()); }
};

// A u64 that is a position in a list ("usize" in messages).
struct IndexCodec {
    using Value = std::uint64_t;
    static ReadResult<std::uint64_t> read(Reader& reader) { return reader.read_index(); }
    static TreeResult<std::uint64_t> read_tree(const Tree& value) {
        // The limit is the whole range of u64. Nothing here compares the position with the length
        // of a list; that is left to the code that uses it.
        return read_tree_unsigned(value, std::numeric_limits<std::uint64_t>::max(), "usize");
    }
    template <class W>
    static void write(W& writer, std::uint64_t value) { writer.integer(value); }
};

// An enumeration stored as its number.
template <class E>
    requires std::is_enum_v<E>
struct Codec<E> {
    using Value = E;
    using Number = Codec<std::underlying_type_t<E>>;
    // The number is read by the codec of the underlying type and then cast as it stands, so a
    // value may come out that no enumerator names. An enumeration over an 8-bit signed type does
    // not compile, since that codec refuses the size.
    static ReadResult<E> read(Reader& reader) {
        BRIVANTA_TRY(const auto number, Number::read(reader));
        return static_cast<E>(number);
    }
    static TreeResult<E> read_tree(const Tree& value) {
        auto number = Number::read_tree(value);
        if (!number) return std::unexpected(std::move(number).error());
        return static_cast<E>(*number);
    }
    template <class W>
    static void write(W& writer, E value) { Number::write(writer, static_cast<std::underlying_type_t<E>>(value)); }
};

// These answer the position of the name in `names`, or an error that lists the accepted names.
// They take a span, so enumerations with lists of different lengths share them.
ReadResult<std::size_t> read_variant_name(Reader& reader, std::span<const std::string_view> names);
TreeResult<std::size_t> read_tree_variant_name(const Tree& value, std::span<const std::string_view> names);

// An enumeration stored by name: `Names[i]` is the name of the value i.
template <class E, const auto& Names>
struct NamedEnum {
    using Value = E;
    static ReadResult<E> read(Reader& reader) {
        BRIVANTA_TRY(const std::size_t index, read_variant_name(reader, Names));
        // The position becomes the value by a plain cast, so the enumerators must run 0, 1, 2 and
        // so on in the order of `Names`. Inserting one in the middle of only one of the two would
        // shift the meaning of every later name.
        return static_cast<E>(index);
    }
    static TreeResult<E> read_tree(const Tree& value) {
        auto index = read_tree_variant_name(value, Names);
        if (!index) return std::unexpected(std::move(index).error());
        return static_cast<E>(*index);
    }
    // The value serves as the index, so it has to be one that `Names` covers.
    template <class W>
    static void write(W& writer, E value) { writer.string(Names[static_cast<std::size_t>(value)]); }
};

// A number kept inside [Low, High] when read; a NaN reads as Low.
template <class C, auto Low, auto High>
struct Clamped {
    using Value = typename C::Value;
    static Value clamp(Value value) {
        if constexpr (std::is_floating_point_v<Value>) {
            // NaN must be caught before std::clamp, whose comparisons would all be false and let
            // it through. With limits 0 and 1, a value of 1.7 gives 1, −3 gives 0 and NaN gives 0.
            if (std::isnan(value)) return Low;
        }
        // Naming the type lets limits of another type, such as int literals for a float, convert;
        // std::clamp needs Low to be no greater than High.
        return std::clamp<Value>(value, Low, High);
    }
    static ReadResult<Value> read(Reader& reader) {
        // Only a number that C accepts is clamped; whatever C refuses stays an error.
        BRIVANTA_TRY(const Value value, C::read(reader));
        return clamp(value);
    }
    static TreeResult<Value> read_tree(const Tree& value) {
        auto read = C::read_tree(value);
        if (!read) return std::unexpected(std::move(read).error());
        return clamp(*read);
    }
    // Writing does not clamp: a value outside the limits is handed to C unchanged, and the limits
    // take effect when it is next read.
    template <class W>
    static void write(W& writer, const Value& value) { C::write(writer, value); }
};

// ---- Containers ----

// null is none.
template <class C>
struct OptionalOf {
    using Value = std::optional<typename C::Value>;
    static ReadResult<Value> read(Reader& reader) {
        return read_optional<typename C::Value>(reader, [](Reader& r) { return C::read(r); });
    }
    static TreeResult<Value> read_tree(const Tree& value) {
        // Tested before C sees the value. In a nested optional the outer level therefore claims
        // the null: a filled outer holding an empty inner is written as null and comes back from a
        // tree as an empty outer.
        if (tree_is_null(value)) return Value{};
        auto read = C::read_tree(value);
        if (!read) return std::unexpected(std::move(read).error());
        return Value{std::move(*read)};
    }
    template <class W>
    static void write(W& writer, const Value& value) {
        if (value) {
            C::write(writer, *value);
        } else {
            writer.null();
        }
    }
};

// An optional member whose key, when it stands, holds a value: null is refused. Written with
// `Write::unless_empty`.
template <class C>
struct NonNull {
    using Value = std::optional<typename C::Value>;
    // There is no null test here; a null goes to C, whose refusal becomes the error. C must
    // therefore not be a codec that accepts null itself, such as `OptionalOf`.
    static ReadResult<Value> read(Reader& reader) {
        BRIVANTA_TRY(auto value, C::read(reader));
        return Value{std::move(value)};
    }
    static TreeResult<Value> read_tree(const Tree& value) {
        auto read = C::read_tree(value);
        if (!read) return std::unexpected(std::move(read).error());
        return Value{std::move(*read)};
    }
    // Dereferences without a test, so an empty optional must have been skipped before this call.
    template <class W>
    static void write(W& writer, const Value& value) { C::write(writer, *value); }
};

template <class C>
struct ListOf {
    using Value = std::vector<typename C::Value>;
    static ReadResult<Value> read(Reader& reader) {
        // The lambda passes on the element's codec, not just its type, so a `ListOf<Clamped<...>>`
        // clamps each element as it is read.
        return read_list<typename C::Value>(reader, [](Reader& r) { return C::read(r); });
    }
    static TreeResult<Value> read_tree(const Tree& value) {
        auto size = tree_sequence(value, "a sequence");
        if (!size) return std::unexpected(std::move(size).error());
        Value out;
        // The count is known up front, so the storage is allocated once. The first element C
        // refuses ends the loop, and the part-filled list is dropped with it.
        out.reserve(*size);
        for (std::size_t i = 0; i < *size; ++i) {
            auto element = C::read_tree(tree_element(value, i));
            if (!element) return std::unexpected(std::move(element).error());
            out.push_back(std::move(*element));
        }
        return out;
    }
    // An empty list is written as an empty array, not as null.
    template <class W>
    static void write(W& writer, const Value& list) {
        writer.begin_array();
        for (const auto& element : list) C::write(writer, element);
        writer.end_array();
    }
};

ReadError tree_invalid_length(std::size_t length, std::string_view expectation);
std::string element_count_expectation(std::size_t count);

// A list of exactly N elements held in a vector ("expected N elements" in messages), the form of
// lists that may also be absent as a whole.
template <class C, std::size_t N>
struct FixedListOf {
    using Value = std::vector<typename C::Value>;
    static ReadResult<Value> read(Reader& reader) {
        BRIVANTA_TRY(Value list, ListOf<C>::read(reader));
        // The whole list is read before its length is judged, so a bad element is reported ahead
        // of a wrong count. Three elements where N is 4 give "invalid length 3, expected 4
        // elements"; only the message is taken over, and the reader makes its own error from it.
        if (list.size() != N) return reader.error_here(tree_invalid_length(list.size(), element_count_expectation(N)).message);
        return list;
    }
    static TreeResult<Value> read_tree(const Tree& value) {
        // Here the count is judged before any element is read. When the value is not a sequence
        // the condition is false, and `ListOf` below reports that error instead.
        if (const auto size = tree_sequence(value, "a sequence"); size && *size != N) {
            return std::unexpected(tree_invalid_length(*size, element_count_expectation(N)));
        }
        return ListOf<C>::read_tree(value);
    }
    template <class W>
    static void write(W& writer, const Value& list) { ListOf<C>::write(writer, list); }
};

// A pair, or an array stored as a tuple ("a tuple of size 2"): each element read by the codec of
// its place.
template <class T, class... Cs>
struct TupleOf {
    using Value = T;
    // There should be one codec for each place of T. Too many fail to compile at std::get, while
    // too few would leave the last places at their defaults when read and out of the array when
    // written.
    static constexpr std::size_t kSize = sizeof...(Cs);

    // Built on the first call and kept for the rest of the run, so the references handed out stay
    // valid.
    static const std::string& expectation() {
        static const std::string kExpectation = "a tuple of size " + std::to_string(kSize);
        return kExpectation;
    }

    static ReadResult<T> read(Reader& reader) {
        // The local variable hides the function of the same name, so the call has to be qualified;
        // a bare name would refer to the variable being initialised.
        const std::string& expectation = TupleOf::expectation();
        BRIVANTA_TRY(auto sequence, reader.begin_sequence(expectation));
        T out{};
        // Starts out as success and carries the first error from one place to the next.
        ReadResult<void> result;
        const auto read_one = [&]<std::size_t I, class C>() {
            // The fold below cannot be left early, so after an error each remaining place returns
            // here without touching the reader.
            if (!result) return;
            auto more = reader.next_element(sequence);
            if (!more) {
                result = std::unexpected(std::move(more).error());
            } else if (!*more) {
                result = reader.invalid_length(I, expectation);
            } else if (auto value = C::read(reader); !value) {
                result = std::unexpected(std::move(value).error());
            } else {
                std::get<I>(out) = std::move(*value);
            }
        };
        // A fold over the comma operator runs from left to right, which matters because the reader
        // takes the elements in the order of the text. For a pair it calls place 0 with the first
        // codec, then place 1 with the second.
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (read_one.template operator()<I, Cs>(), ...);
        }(std::make_index_sequence<kSize>{});
        // An error from a place is returned first; the end of the sequence is looked for only when
        // every place has been filled.
        BRIVANTA_TRY_VOID(result);
        BRIVANTA_TRY_VOID(reader.end_fixed_sequence());
        return out;
    }

    static TreeResult<T> read_tree(const Tree& value) {
        const std::string& expectation = TupleOf::expectation();
        auto size = tree_sequence(value, expectation);
        if (!size) return std::unexpected(std::move(size).error());
        // A tree knows its length, so a wrong count is reported before any element is read, and
        // every index used below exists.
        if (*size != kSize) return std::unexpected(tree_invalid_length(*size, expectation));
        T out{};
        TreeResult<void> result;
        const auto read_one = [&]<std::size_t I, class C>() {
            // As in the text reader, the places after a failed one are skipped, so the first error
            // is the one returned.
            if (!result) return;
            if (auto element = C::read_tree(tree_element(value, I)); !element) {
                result = std::unexpected(std::move(element).error());
            } else {
                std::get<I>(out) = std::move(*element);
            }
        };
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (read_one.template operator()<I, Cs>(), ...);
        }(std::make_index_sequence<kSize>{});
        if (!result) return std::unexpected(std::move(result).error());
        return out;
    }

    template <class W>
    static void write(W& writer, const T& value) {
        writer.begin_array();
        // Writes the places in the order in which both readers expect them.
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (Cs::write(writer, std::get<I>(value)), ...);
        }(std::make_index_sequence<kSize>{});
        writer.end_array();
    }
};

// std::array<T, N>: "an array of length N".
template <class C, std::size_t N>
struct ArrayOf {
    using Value = std::array<typename C::Value, N>;
    static ReadResult<Value> read(Reader& reader) {
        return read_array<typename C::Value, N>(reader, [](Reader& r) { return C::read(r); });
    }
    static TreeResult<Value> read_tree(const Tree& value) {
        // One text per N and codec, built on the first call.
        static const std::string expectation = array_expectation(N);
        auto size = tree_sequence(value, expectation);
        if (!size) return std::unexpected(std::move(size).error());
        // Must stand before the loop, which runs to N and relies on the tree having that many
        // elements.
        if (*size != N) return std::unexpected(tree_invalid_length(*size, expectation));
        Value out{};
        for (std::size_t i = 0; i < N; ++i) {
            auto element = C::read_tree(tree_element(value, i));
            if (!element) return std::unexpected(std::move(element).error());
            out[i] = std::move(*element);
        }
        return out;
    }
    template <class W>
    static void write(W& writer, const Value& values) {
        writer.begin_array();
        for (const auto& value : values) C::write(writer, value);
        writer.end_array();
    }
};

// These nest by themselves: an optional of a vector of floats is an `OptionalOf` around a
// `ListOf`. They always give the elements their usual codec, so a member with another element form
// has to name it, as `ListOf<IndexCodec>` does for positions that share their type with plain u64
// numbers.
template <class T>
struct Codec<std::optional<T>> : OptionalOf<Codec<T>> {};
template <class T>
struct Codec<std::vector<T>> : ListOf<Codec<T>> {};
template <class T, std::size_t N>
struct Codec<std::array<T, N>> : ArrayOf<Codec<T>, N> {};
// A pair is therefore stored as an array of two elements, without keys.
template <class A, class B>
struct Codec<std::pair<A, B>> : TupleOf<std::pair<A, B>, Codec<A>, Codec<B>> {};

// Inside a value gathered to be read again (a tagged command's member), the record is buffered
// first and read from the tree, as the stored documents were always read there; its errors then
// carry no position. Anywhere else it is read straight from the text.
ReadResult<void> read_from_buffered_tree(Reader& reader, TreeResult<void> (*read_tree)(const Tree&, void*),
                                         void* target);

template <class C>
struct GatheredAsTree {
    using Value = typename C::Value;
    static ReadResult<Value> read(Reader& reader) {
        // The reader's state decides the route, so the same record can be read either way
        // depending on what encloses it.
        if (!reader.rereads_gathered()) return C::read(reader);
        Value out{};
        // The lambda captures nothing, which is what lets it convert to a plain function pointer;
        // the result travels through the untyped pointer instead. That pointer must be the address
        // of a `Value`, as the lambda casts it back to one.
        BRIVANTA_TRY_VOID(read_from_buffered_tree(
            reader,
            [](const Tree& tree, void* target) -> TreeResult<void> {
                auto read = C::read_tree(tree);
                // `out` is assigned only after a successful read, and an error leaves the function
                // before `out` is returned.
                if (!read) return std::unexpected(std::move(read).error());
                *static_cast<Value*>(target) = std::move(*read);
                return {};
            },
            &out));
        return out;
    }
    // The value is a tree already, so there is nothing to buffer.
    static TreeResult<Value> read_tree(const Tree& value) { return C::read_tree(value); }
    template <class W>
    static void write(W& writer, const Value& value) { C::write(writer, value); }
};

}  // namespace brivanta::core::json
