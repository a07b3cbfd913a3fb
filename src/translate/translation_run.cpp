/*
 * Takes one text through the length check, preparation, the chat exchange and the restoring of
 * protected spans. The blocking and the streaming entry share these steps and differ in the
 * callbacks they hand to the exchange. Text that needs no request skips the exchange but still
 * passes through `finish_translation`. A streaming run emits an empty text, then previews if a
 * request is made, then the finished text.
 */
#include "translate/translation_run.hpp"

#include <algorithm>

#include "core/ascii.hpp"
#include "core/utf8.hpp"
#include "translate/chat_exchange.hpp"
#include "translate/chat_protocol.hpp"
#include "translate/run_messages.hpp"
#include "translate/text_characters.hpp"

namespace brivanta::translate {

namespace {

std::string request_body(const TranslationService& service, const PreparedTranslation& prepared,
                         std::string_view text, bool stream) {
    // An automatic target is judged on the source as written, not on the protected text that is
    // sent.
    const std::string target = resolve_target_language(service.target_language, text);
    if (const auto* table = std::get_if<TableTranslation>(&prepared))
        return build_chat_request_body(service, build_cells_payload(table->cells), target, stream, PayloadMode::cells);
    return build_chat_request_body(service, std::get<ProtectedText>(prepared).protected_text, target, stream,
                                   PayloadMode::plain);
}

}  // namespace

core::Result<void> check_translation_text(std::string_view text) {
    if (trim_white_space(text).empty())
        return std::unexpected(core::Error::bad_input({"没有可翻译的文字", "No text to translate"}));
    // The count covers the untrimmed text, so surrounding white space uses up the limit; exactly
    // 12,000 passes.
    if (character_count(text) > kTranslationTextCharacters) {
        const std::string limit = std::to_string(kTranslationTextCharacters);
        return std::unexpected(core::Error::budget({"文字超过 " + limit + " 字，请选择部分文字后翻译",
                                                    "Text exceeds " + limit + " characters; select part of it to translate"}));
    }
    return core::ok();
}

// Rebuilds the whole preview from the start of `partial` and keeps no state between calls. Text
// before a marker is copied, the marker is swapped for its span, and the scan goes on behind it.
std::string stream_preview(const PreparedTranslation& prepared, std::string_view partial) {
    const auto* plain = std::get_if<ProtectedText>(&prepared);
    if (!plain) return {};
    const std::string& prefix = plain->marker_prefix;
    const std::string lower_prefix = core::ascii_lower(prefix);
    std::string output;
    std::string_view rest = partial;
    while (true) {
        // The prefix is sought in any ASCII case, but the marker below must match exactly. A
        // marker whose case the service changed is therefore noticed and held back instead of
        // being shown as text.
        const std::size_t at = core::ascii_lower(rest).find(lower_prefix);
        if (at == std::string::npos) break;
        output.append(rest.substr(0, at));
        rest.remove_prefix(at);
        const auto span = std::ranges::find_if(plain->spans, [rest](const auto& s) { return rest.starts_with(s.marker); });
        // The prefix is there but no full marker matches, so everything from it on stays hidden.
        if (span == plain->spans.end()) return output;
        output += span->span_text;
        rest.remove_prefix(span->marker.size());
    }
    // The text may end inside a prefix. The longest matching tail is tried first and dropped: with
    // 2 bytes left and a 5-byte prefix, k runs 2, 1.
    for (std::size_t k = std::min(rest.size(), prefix.size()); k > 0; --k) {
        if (ends_with_partial_marker(rest, prefix, k)) {
            rest.remove_suffix(k);
            break;
        }
    }
    output.append(rest);
    return output;
}

core::Result<std::string> translate_text(const ChatClientOptions& options, const TranslationService& service,
                                         std::string_view text) {
    BRIVANTA_TRY_VOID(check_translation_text(text));
    const PreparedTranslation prepared = prepare_translation_text(text);
    if (!needs_request(prepared)) return finish_translation(prepared, "");
    BRIVANTA_TRY(const std::string reply,
                 exchange_chat_reply(options, service, request_body(service, prepared, text, false),
                                [](std::string_view) { return true; }, [] { return true; }));
    return finish_translation(prepared, reply);
}

core::Result<std::string> translate_text_streaming(const ChatClientOptions& options,
                                                   const TranslationService& service, std::string_view text,
                                                   PartialTextSink& sink) {
    BRIVANTA_TRY_VOID(check_translation_text(text));
    const PreparedTranslation prepared = prepare_translation_text(text);
    // The empty emit comes before the request, so a receiver that has already gone costs no
    // exchange.
    if (!sink.emit("")) return std::unexpected(translation_cancelled_error());
    if (!needs_request(prepared)) {
        BRIVANTA_TRY(std::string finished, finish_translation(prepared, ""));
        if (!sink.emit(finished)) return std::unexpected(translation_cancelled_error());
        return finished;
    }
    BRIVANTA_TRY(const std::string reply,
                 exchange_chat_reply(
                     options, service, request_body(service, prepared, text, true),
                     [&](std::string_view partial) { return sink.emit(stream_preview(prepared, partial)); },
                     [&sink] { return sink.wanted(); }));
    // A service that answered whole still shows its reply once before it is finished.
    if (!sink.emit(stream_preview(prepared, reply))) return std::unexpected(translation_cancelled_error());
    // A reply that was previewed can still fail here, and then no finished text is emitted.
    BRIVANTA_TRY(std::string finished, finish_translation(prepared, reply));
    if (!sink.emit(finished)) return std::unexpected(translation_cancelled_error());
    return finished;
}

}  // namespace brivanta::translate
