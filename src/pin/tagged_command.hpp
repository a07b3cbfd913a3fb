#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "pin/wire_read.hpp"

namespace brivanta::pin {

// History commands are internally tagged: the `kind` member, wherever it stands, names the
// variant whose fields the other members are. Top-level commands of `undo` and `redo` take their
// tag straight from the text (a name only); commands nested in a batch are read from gathered
// values, where the tag may also be the variant's position.
enum class TagSource : std::uint8_t { text, gathered };

struct CommandVariant {
    std::span<const std::string_view> fields;
    std::string_view short_form;  // the expectation when a positional body is too short
    bool fields_default_to_null = false;
};

struct CommandFamily {
    std::span<const std::string_view> kinds;  // in table order, the order messages list them
    std::span<const CommandVariant> variants;
};

// Builds one command: `start` picks the variant, `read_field` reads one of its fields.
class CommandBuilder {
public:
    virtual void start(std::size_t variant) = 0;
    virtual WireReadResult<void> read_field(Reader& reader, std::size_t field) = 0;

protected:
    ~CommandBuilder() = default;
};

// The tag step on the text, then the body from the gathered members. Body errors carry no
// position (line 0); the enclosing command list gives them one.
WireReadResult<void> read_tagged_command(Reader& reader, TagSource source, const CommandFamily& family,
                                         CommandBuilder& builder);

// Reads one command of a family whose empty commands come from `empty(variant)` and whose
// fields are read by `read_field(reader, command, field)`.
template <class Command, class Empty, class ReadField>
WireReadResult<Command> read_family_command(Reader& r, TagSource source, const CommandFamily& family, Empty&& empty,
                                            ReadField&& read_field) {
    class Builder final : public CommandBuilder {
    public:
        Builder(Empty& e, ReadField& f) : empty_(e), read_field_(f) {}
        void start(std::size_t variant) override { command = empty_(variant); }
        WireReadResult<void> read_field(Reader& reader, std::size_t field) override {
            return read_field_(reader, command, field);
        }
        Command command;

    private:
        Empty& empty_;
        ReadField& read_field_;
    };
    Builder builder(empty, read_field);
    BRIVANTA_TRY_VOID(read_tagged_command(r, source, family, builder));
    return std::move(builder.command);
}

// An `undo` or `redo` list: commands from the text, body errors placed where the list stands
// after the failing command.
template <class Command, class ReadCommand>
WireReadResult<std::vector<Command>> read_command_stack(Reader& r, ReadCommand&& read_command) {
    BRIVANTA_TRY(auto sequence, r.begin_sequence("a sequence"));
    std::vector<Command> commands;
    for (;;) {
        BRIVANTA_TRY(const bool more, r.next_element(sequence));
        if (!more) return commands;
        auto command = read_command(r, TagSource::text);
        if (!command) {
            if (command.error().line != 0) return std::unexpected(std::move(command).error());
            return r.error_after_element(std::move(command).error().message);
        }
        commands.push_back(std::move(*command));
    }
}

// A two-element array of an id and a second value ("a tuple of size 2").
template <class T, class F>
WireReadResult<std::pair<std::uint64_t, T>> read_id_pair(Reader& r, F&& read_second) {
    constexpr std::string_view kExpectation = "a tuple of size 2";
    BRIVANTA_TRY(auto sequence, r.begin_sequence(kExpectation));
    std::pair<std::uint64_t, T> pair;
    BRIVANTA_TRY(const bool has_first, r.next_element(sequence));
    if (!has_first) return r.invalid_length(0, kExpectation);
    BRIVANTA_TRY(pair.first, r.read_u64());
    BRIVANTA_TRY(const bool has_second, r.next_element(sequence));
    if (!has_second) return r.invalid_length(1, kExpectation);
    BRIVANTA_TRY(pair.second, read_second(r));
    BRIVANTA_TRY_VOID(r.end_fixed_sequence());
    return pair;
}

}  // namespace brivanta::pin
