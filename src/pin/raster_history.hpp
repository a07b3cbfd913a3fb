#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "pin/wire_object.hpp"

namespace brivanta::pin {

using WirePolygon = std::vector<std::array<float, 2>>;

// An object as a command remembers it, with its identity.
struct WireHistoryObject {
    std::uint64_t id = 0;
    WireObject annotation;
    friend bool operator==(const WireHistoryObject&, const WireHistoryObject&) = default;
};

struct WireCommand;

struct WireCropMaskCommand {
    std::optional<WirePolygon> before, after;
    friend bool operator==(const WireCropMaskCommand&, const WireCropMaskCommand&) = default;
};
struct WireInsertCommand {
    std::uint64_t index = 0;
    WireHistoryObject object;
    friend bool operator==(const WireInsertCommand&, const WireInsertCommand&) = default;
};
struct WireReplaceCommand {
    std::uint64_t index = 0;
    WireObject before, after;
    friend bool operator==(const WireReplaceCommand&, const WireReplaceCommand&) = default;
};
struct WireRemoveCommand {
    std::uint64_t index = 0;
    WireHistoryObject object;
    friend bool operator==(const WireRemoveCommand&, const WireRemoveCommand&) = default;
};
struct WireClearCommand {
    std::vector<WireHistoryObject> objects;
    friend bool operator==(const WireClearCommand&, const WireClearCommand&) = default;
};
struct WireBatchCommand {
    std::vector<WireCommand> commands;
    friend bool operator==(const WireBatchCommand& a, const WireBatchCommand& b);
};
using WireGroupPair = std::pair<std::uint64_t, std::optional<std::uint64_t>>;
struct WireGroupsCommand {
    std::vector<WireGroupPair> before, after;
    friend bool operator==(const WireGroupsCommand&, const WireGroupsCommand&) = default;
};
using WireMembershipPair = std::pair<std::uint64_t, WireGroupMembership>;
struct WireNestedGroupsCommand {
    std::vector<WireMembershipPair> before, after;
    friend bool operator==(const WireNestedGroupsCommand&, const WireNestedGroupsCommand&) = default;
};
struct WireOrderCommand {
    std::vector<std::uint64_t> before, after;
    friend bool operator==(const WireOrderCommand&, const WireOrderCommand&) = default;
};

// One stored history step of a raster document; the alternatives are in the order of the kind
// names, which is also the order of names in messages.
struct WireCommand {
    std::variant<WireCropMaskCommand, WireInsertCommand, WireReplaceCommand, WireRemoveCommand, WireClearCommand,
                 WireBatchCommand, WireGroupsCommand, WireNestedGroupsCommand, WireOrderCommand>
        kind;
    friend bool operator==(const WireCommand&, const WireCommand&) = default;
};

struct WireHistory {
    std::uint32_t version = 1;
    std::vector<std::uint64_t> ids;
    std::uint64_t next_id = 0;
    std::uint64_t next_group = 0;
    std::vector<WireCommand> undo;
    std::vector<WireCommand> redo;
    friend bool operator==(const WireHistory&, const WireHistory&) = default;
};

WireReadResult<WireHistory> read_wire_history(Reader& reader);

void write_wire_history(Writer& writer, const WireHistory& history);

// The bodies both command families share.
WireReadResult<void> read_shared_command_field(Reader& reader, WireGroupsCommand& body, std::size_t field);
WireReadResult<void> read_shared_command_field(Reader& reader, WireNestedGroupsCommand& body, std::size_t field);
WireReadResult<void> read_shared_command_field(Reader& reader, WireOrderCommand& body, std::size_t field);
void write_shared_command_body(Writer& writer, const WireGroupsCommand& body);
void write_shared_command_body(Writer& writer, const WireNestedGroupsCommand& body);
void write_shared_command_body(Writer& writer, const WireOrderCommand& body);
void write_wire_command(Writer& writer, const WireCommand& command);

}  // namespace brivanta::pin
