/*
 * Pairs each record with a describe overload that core::json::read_text uses to fill it.
 * Completion holds Choice entries with a full message, Chunk holds ChunkChoice entries with a
 * delta, and both share Message.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/json/description.hpp"

// A chat-completion reply, whole or as one streamed event: open records, so the many further keys
// services send (ids, roles, usage, log probabilities) never refuse a reply.
namespace brivanta::translate {

// Content may be absent, as in a first delta that names just the role. A stream passes over that,
// while a whole reply treats it as empty text.
struct Message {
    std::optional<std::string> content;
};
// The Type argument is a tag that selects the overload; its template argument lets the function be
// found in this namespace.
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
// Defaulted, so an event without choices reads as an empty list, which parse_chat_stream accepts.
constexpr auto describe(core::json::Type<Chunk>) {
    return core::json::record("Chunk", core::json::UnknownKeys::skip,
                              core::json::field("choices", &Chunk::choices, core::json::Presence::defaulted));
}

struct Choice {
    Message message;
    std::optional<std::string> finish_reason;
};
constexpr auto describe(core::json::Type<Choice>) {
    using core::json::Presence;
    return core::json::record("Choice", core::json::UnknownKeys::skip, core::json::field("message", &Choice::message),
                              core::json::field("finish_reason", &Choice::finish_reason, Presence::optional));
}

struct Completion {
    std::vector<Choice> choices;
};
// Unlike Chunk, no default is declared here: a whole reply without choices has nothing to
// translate, and parse_chat_completion_reply insists on exactly one.
constexpr auto describe(core::json::Type<Completion>) {
    return core::json::record("Completion", core::json::UnknownKeys::skip,
                              core::json::field("choices", &Completion::choices));
}

}  // namespace brivanta::translate
