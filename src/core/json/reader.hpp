#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/json/read_error.hpp"

namespace brivanta::core::json {

// Text input is a complete string already known to be UTF-8 (a database column written by us);
// byte input comes from files and archives, so the strings it yields are checked for UTF-8.
enum class InputKind : std::uint8_t { text, bytes };

// What a tree built from text does with a key that an object repeats.
enum class RepeatedKeys : std::uint8_t {
    keep,        // both members stay, in text order, so a record read from the tree refuses them
    later_wins,  // one member, where the key first stood, holding the later value
    refuse,      // the read fails: "duplicate field `key`", just after the repeated key
};

// A strict pull reader over one JSON input. It builds no tree: the caller asks for the value kind
// it expects next and the reader either yields it or fails with the exact message and position a
// stored document reports. Arrays and objects opened through the reader draw on a nesting budget,
// 128 unless the caller gives another (so at most 127 are open at once); values skipped with
// `skip_value` are walked iteratively and do not count, so an unknown key may hold arbitrarily
// deep JSON.
class Reader {
public:
    static constexpr int kNestingBudget = 128;

    Reader(std::string_view input, InputKind kind, int nesting_budget = kNestingBudget)
        : input_(input), kind_(kind), remaining_depth_(nesting_budget) {}

    // Progress through one array (`begin_sequence`) or object (`begin_object`).
    struct Container {
        bool first = true;
    };

    ReadResult<std::uint8_t> read_u8();
    ReadResult<std::uint16_t> read_u16();
    ReadResult<std::uint32_t> read_u32();
    ReadResult<std::uint64_t> read_u64();
    // An unsigned 64-bit integer used as a position ("usize" in messages).
    ReadResult<std::uint64_t> read_index();
    ReadResult<std::int16_t> read_i16();
    ReadResult<std::int32_t> read_i32();
    // Any JSON number, rounded to the nearest 32-bit float (beyond its range: infinite).
    ReadResult<float> read_f32();
    // Any JSON number as the nearest double ("f64" in messages).
    ReadResult<double> read_f64();
    ReadResult<bool> read_bool();
    ReadResult<std::string> read_string();
    // A string where another expectation text applies ("variant identifier").
    ReadResult<std::string> read_string_as(std::string_view expectation);

    // For optional values: consumes a `null` and answers true; otherwise consumes nothing.
    ReadResult<bool> read_null();

    // Opens an array, or fails with the invalid-type message quoting `expectation`.
    ReadResult<Container> begin_sequence(std::string_view expectation);
    // True when another element follows; false once the closing `]` is consumed.
    ReadResult<bool> next_element(Container& sequence);
    // After the last element of a fixed-length array: the closing `]` must follow.
    ReadResult<void> end_fixed_sequence();

    enum class RecordForm : std::uint8_t { object, sequence };
    // Opens a record in either form, or fails quoting "<prefix><type_name>" ("struct Name").
    ReadResult<RecordForm> begin_record(std::string_view type_name, std::string_view prefix = "struct ");
    ReadResult<Container> begin_object(std::string_view expectation);
    // The next key, decoded (valid until the next read); none once the closing `}` is consumed.
    ReadResult<std::optional<std::string_view>> next_key(Container& object);
    // The `:` between a key and its value.
    ReadResult<void> read_colon();

    // Reads over one value of any kind, checking only its syntax. With `Budget::count` its arrays
    // and objects count against the nesting budget, as when the value is gathered to be read later.
    enum class Budget : std::uint8_t { ignore, count };
    ReadResult<void> skip_value(Budget budget = Budget::ignore);

    // A reader over the same input at `position`, with the nesting budget this one has left less
    // `opened` levels: for reading again a value that was gathered earlier.
    Reader reread_at(std::size_t position, int opened) const;
    // Whether this reader reads a gathered value again (made by `reread_at`): records that are
    // read from a buffered tree there take their value with `read_buffered_value`.
    bool rereads_gathered() const { return rereads_gathered_; }

    // One value of any kind as a tree: numbers keep their kind (unsigned, negative or floating),
    // objects keep their members in text order, a repeated key as `repeated` says. Its arrays and
    // objects count against the nesting budget. Building costs time linear in the input.
    ReadResult<nlohmann::ordered_json> read_tree(RepeatedKeys repeated);
    // A value gathered to be read later as a tree: a repeated key is kept, so the record read from
    // the tree can refuse it.
    ReadResult<nlohmann::ordered_json> read_buffered_value();

    // The next byte after whitespace, or -1 at the end; consumes nothing else.
    int peek() { return skip_whitespace(); }

    // Gives a position to an error that arose in a value read again from a gathered copy: the
    // place this reader reaches in the enclosing array after the failing element (the first byte
    // of the next element, or just after the closing bracket).
    ReadError error_after_element(std::string message);

    // After the outermost value: only whitespace may follow.
    ReadResult<void> finish();

    // An error at the current position (just after what was last consumed).
    ReadError error_here(std::string message) const;
    ReadError invalid_length(std::size_t length, std::string_view expectation) const;

    std::size_t position() const { return pos_; }

private:
    struct Number;

    int skip_whitespace();
    ReadError error_at(std::string message, std::size_t index) const;
    ReadError peek_error(std::string message) const;
    ReadResult<void> open_bracket();
    void close_bracket() { ++remaining_depth_; }
    ReadResult<void> expect_ident(std::string_view rest);
    // How much of a number's value is worked out while it is scanned.
    enum class NumberValue : std::uint8_t { syntax_only, integers, all };
    ReadResult<Number> scan_number(NumberValue value = NumberValue::all);
    ReadResult<Number> read_number(std::string_view expectation, NumberValue value = NumberValue::all);
    ReadResult<std::string_view> scan_string(bool validate);
    ReadResult<char32_t> read_hex_escape(bool validate);
    ReadResult<std::uint64_t> read_unsigned(std::uint64_t max, std::string_view expectation);
    ReadResult<std::int64_t> read_signed(std::int64_t min, std::int64_t max, std::string_view expectation);
    ReadError invalid_type(std::string_view expectation);

    std::string_view input_;
    InputKind kind_;
    std::size_t pos_ = 0;
    int remaining_depth_;
    bool rereads_gathered_ = false;
    std::string scratch_;
};

// A list of any length, each element read by `read_element(reader)`.
template <class T, class F>
ReadResult<std::vector<T>> read_list(Reader& reader, F&& read_element) {
    BRIVANTA_TRY(auto sequence, reader.begin_sequence("a sequence"));
    std::vector<T> out;
    for (;;) {
        BRIVANTA_TRY(bool more, reader.next_element(sequence));
        if (!more) return out;
        auto element = read_element(reader);
        if (!element) return std::unexpected(std::move(element).error());
        out.push_back(std::move(*element));
    }
}

std::string array_expectation(std::size_t length);

// An array of exactly N elements.
template <class T, std::size_t N, class F>
ReadResult<std::array<T, N>> read_array(Reader& reader, F&& read_element) {
    // Built once: points and rectangles are read by the thousand.
    static const std::string kExpectation = array_expectation(N);
    BRIVANTA_TRY(auto sequence, reader.begin_sequence(kExpectation));
    std::array<T, N> out{};
    for (std::size_t i = 0; i < N; ++i) {
        BRIVANTA_TRY(bool more, reader.next_element(sequence));
        if (!more) return reader.invalid_length(i, kExpectation);
        BRIVANTA_TRY(out[i], read_element(reader));
    }
    BRIVANTA_TRY_VOID(reader.end_fixed_sequence());
    return out;
}

// null, or a value read by `read_value(reader)`.
template <class T, class F>
ReadResult<std::optional<T>> read_optional(Reader& reader, F&& read_value) {
    BRIVANTA_TRY(bool none, reader.read_null());
    if (none) return std::optional<T>{};
    BRIVANTA_TRY(T value, read_value(reader));
    return std::optional<T>{std::move(value)};
}

// Reads a whole input: the outermost value with `read_top(reader)`, then nothing but whitespace.
template <class T, class F>
ReadResult<T> read_document(std::string_view input, InputKind kind, F&& read_top) {
    Reader reader(input, kind);
    BRIVANTA_TRY(T value, read_top(reader));
    BRIVANTA_TRY_VOID(reader.finish());
    return value;
}

}  // namespace brivanta::core::json
