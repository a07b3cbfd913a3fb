#pragma once

#include <optional>
#include <string>
#include <vector>

#include "settings/record_reader.hpp"

// One streamed chat-completion event: open records, so the many further keys services send
// (ids, roles, usage, log probabilities) never refuse a chunk.
namespace brivanta::chat_records {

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

record_reader::ReadResult<Chunk> read_chunk(const record_reader::Json& value);

}  // namespace brivanta::chat_records
