/*
 * Reads one streamed event from parsed JSON, from the outside in: read_chunk reads the list of
 * choices, read_choice each entry, read_message its delta. Each function binds names to the fields
 * of a local record, then reads, and passes a failure up unchanged.
 */
#include "translate/chat_records.hpp"

namespace brivanta::translate {
namespace {

using settings::Json;
using settings::ReadResult;
using settings::RecordFields;
using settings::Strictness;

ReadResult<Message> read_message(const Json& value) {
    Message message;
    RecordFields fields("Message", Strictness::open);
    fields.optional("content", message.content, settings::read_string);
    if (auto read = fields.read(value); !read) return std::unexpected(std::move(read).error());
    return message;
}

ReadResult<ChunkChoice> read_choice(const Json& value) {
    ChunkChoice choice;
    RecordFields fields("ChunkChoice", Strictness::open);
    fields.optional("delta", choice.delta, read_message).optional("finish_reason", choice.finish_reason, settings::read_string);
    if (auto read = fields.read(value); !read) return std::unexpected(std::move(read).error());
    return choice;
}

}  // namespace

ReadResult<Chunk> read_chunk(const Json& value) {
    Chunk chunk;
    RecordFields fields("Chunk", Strictness::open);
    // A missing "choices" becomes an empty list, so an event carrying something else, such as
    // usage, still reads as a chunk.
    fields.defaulted("choices", chunk.choices, [](const Json& list) { return settings::read_list(list, read_choice); },
                     std::vector<ChunkChoice>{});
    if (auto read = fields.read(value); !read) return std::unexpected(std::move(read).error());
    return chunk;
}

}  // namespace brivanta::translate
