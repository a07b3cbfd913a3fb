#pragma once

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "pin/raster_history.hpp"
#include "pin/text_object.hpp"

namespace brivanta::pin {

// A text object as a text history keeps it: identity and group membership beside the object,
// since text objects carry no membership of their own.
struct WireTextHistoryObject {
    std::uint64_t id = 0;
    std::optional<std::uint64_t> group;
    std::vector<std::uint64_t> nested_groups;
    WireTextObject annotation;
    friend bool operator==(const WireTextHistoryObject&, const WireTextHistoryObject&) = default;
};

struct WireTextCommand;

struct WireTextInsertCommand {
    std::uint64_t index = 0;
    WireTextHistoryObject object;
    friend bool operator==(const WireTextInsertCommand&, const WireTextInsertCommand&) = default;
};
struct WireTextRemoveCommand {
    std::uint64_t index = 0;
    WireTextHistoryObject object;
    friend bool operator==(const WireTextRemoveCommand&, const WireTextRemoveCommand&) = default;
};
struct WireTextReplaceCommand {
    std::uint64_t index = 0;
    WireTextObject before, after;
    friend bool operator==(const WireTextReplaceCommand&, const WireTextReplaceCommand&) = default;
};
struct WireTextClearCommand {
    std::vector<WireTextHistoryObject> objects;
    friend bool operator==(const WireTextClearCommand&, const WireTextClearCommand&) = default;
};
struct WireTextBatchCommand {
    std::vector<WireTextCommand> commands;
    friend bool operator==(const WireTextBatchCommand& a, const WireTextBatchCommand& b);
};

// One stored step of a text document; no crop mask, and the kinds in their own order.
struct WireTextCommand {
    std::variant<WireTextInsertCommand, WireTextRemoveCommand, WireTextReplaceCommand, WireTextClearCommand,
                 WireTextBatchCommand, WireGroupsCommand, WireNestedGroupsCommand, WireOrderCommand>
        kind;
    friend bool operator==(const WireTextCommand&, const WireTextCommand&) = default;
};

struct WireTextHistory {
    std::uint32_t version = 1;
    std::vector<std::uint64_t> ids;
    std::vector<std::optional<std::uint64_t>> groups;
    std::vector<std::vector<std::uint64_t>> nested_groups;  // empty, or one path per object
    std::uint64_t next_id = 0;
    std::uint64_t next_group = 0;
    std::vector<WireTextCommand> undo;
    std::vector<WireTextCommand> redo;
    friend bool operator==(const WireTextHistory&, const WireTextHistory&) = default;
};

WireReadResult<WireTextHistory> read_wire_text_history(Reader& reader);
void write_wire_text_history(Writer& writer, const WireTextHistory& history);

}  // namespace brivanta::pin
