#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/bilingual_text.hpp"
#include "core/error.hpp"

// The formula service's reply: a whole chat completion or its server-sent-event stream, and the
// source it gives for review and typesetting.
namespace brivanta::formula {

struct FormulaReply {
    std::string content;                      // for a stream, every content delta in order
    std::optional<std::string> finish_reason; // for a stream, the last one seen
    bool incomplete = false;                  // a stream that ended without "[DONE]" or a reason
};

struct FormulaResult {
    std::string reply_text;  // the content as received
    // What to show and typeset: the inside of a fence around the whole reply, else the reply.
    std::string source;
    // Why the result needs a look before use: empty, too long, truncated or unfinished.
    std::optional<core::BilingualText> note;
};

// The reply of a body, or "The formula service returned invalid data" (not UTF-8, not the JSON
// the form needs) or the service's refusal inside a stream.
core::Result<FormulaReply> parse_formula_reply(std::string_view body, bool stream);

// The result of a reply: the fence of a Markdown or LaTeX block around the whole reply removed,
// and the note its length, emptiness and finish call for.
FormulaResult finish_formula_text(const FormulaReply& reply);

}  // namespace brivanta::formula
