#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/json/description.hpp"

// One streamed chat-completion event: open records, so the many further keys services send
// (ids, roles, usage, log probabilities) never refuse a chunk.
namespace brivanta::translate {

struct Message {
    std::optional<std::string> content;
};
constexpr auto describe(core::json::Type<Message>) {
    using core::json::Presence;
    return core::json::record("Message", core::json::UnknownKeys::skip,
                              core::json::field("content", &Message::content, Presence::optional));
}

struct ChunkChoice {
    std::optional<Message> delta;
    std::optional<std::string> finish_reason;
};
constexpr auto describe(core::json::Type<ChunkChoice>) {
    using core::json::Presence;
    return core::json::record("ChunkChoice", core::json::UnknownKeys::skip,
                              core::json::field("delta", &ChunkChoice::delta, Presence::optional),
                              core::json::field("finish_reason", &ChunkChoice::finish_reason, Presence::optional));
}

struct Chunk {
    std::vector<ChunkChoice> choices;
};
constexpr auto describe(core::json::Type<Chunk>) {
    return core::json::record("Chunk", core::json::UnknownKeys::skip,
                              core::json::field("choices", &Chunk::choices, core::json::Presence::defaulted));
}

}  // namespace brivanta::translate
