/*
 * Joins the HTTP request to a ChatReplyReader: post_chat_completion feeds it bytes, and finish()
 * gives the final verdict unless the request itself failed or was cancelled from outside.
 */
#include "translate/chat_exchange.hpp"

#include "core/cancel_token.hpp"
#include "translate/chat_client.hpp"
#include "translate/chat_reply_reader.hpp"
#include "translate/run_messages.hpp"

namespace brivanta::translate {

core::Result<std::string> exchange_chat_reply(const ChatClientOptions& options, const TranslationService& service,
                                              const std::string& body,
                                              std::function<bool(std::string_view)> on_content,
                                              std::function<bool()> keep_going) {
    ChatReplyReader reply(service, std::move(on_content));
    const ReplyReader reader{[&reply](std::string_view type, std::string_view bytes) { return reply.feed(type, bytes); },
                             std::move(keep_going)};
    auto sent = post_chat_completion(options, service, body, reader);
    // The reader stopping the transfer (an end event, an error, a cancel) is its own verdict.
    if (!sent && !core::is_cancelled_error(sent.error())) return std::unexpected(sent.error());
    // Cancelled while the reader had not stopped means that the caller ended the wait. If the
    // reader did stop, finish() below tells a normal end from an error.
    if (!sent && !reply.stopped()) return std::unexpected(translation_cancelled_error());
    return reply.finish();
}

}  // namespace brivanta::translate
