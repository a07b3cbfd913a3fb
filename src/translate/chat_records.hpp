#pragma once

#include <optional>
#include <string>
#include <vector>

#include "settings/record_reader.hpp"

// One streamed chat-completion event: open records, so the many further keys services send
// (ids, roles, usage, log probabilities) never refuse a chunk.
namespace brivanta::translate {

struct Message {
    std::optional<std::string> content;
};

struct ChunkChoice {
    std::optional<Message> delta;
    std::optional<std::string> finish_reason;
};

struct Chunk {
    std::vector<ChunkChoice> choices;
};

settings::ReadResult<Chunk> read_chunk(const settings::Json& value);

}  // namespace brivanta::translate
