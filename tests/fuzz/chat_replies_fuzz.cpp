// fuzz-links: lumetra_translate
// Feeds arbitrary bytes to the readers of what a chat service sends back: the event stream and
// whole replies through the reply reader (split into pieces where the first byte says), error
// bodies, model lists, cell replies and marker restoration. Every input must end in a text or an
// error, never in a crash, a hang or unbounded memory.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "translate/chat_client.hpp"
#include "translate/chat_reply_reader.hpp"
#include "translate/prepared_translation.hpp"

namespace {

using namespace brivanta::translate;

const TranslationService kService{"http://127.0.0.1/v1", "m", "auto", "sk-fuzz"};

void read_reply(std::string_view content_type, std::string_view body, std::size_t piece) {
    ChatReplyReader reader(kService, [](std::string_view preview) { return preview.size() < 4096; });
    for (std::size_t at = 0; at < body.size(); at += piece) {
        if (!reader.feed(content_type, body.substr(at, piece))) break;
    }
    (void)reader.finish();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t piece = 1 + data[0] % 64;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    read_reply("text/event-stream", input, piece);
    read_reply("application/json", input, piece);
    (void)http_error_message(400, input);
    (void)redact_secrets_in_error(kService, input);
    (void)parse_model_list(input);
    static const PreparedTranslation table = prepare_translation_text("Name\tPrice 3\n\"Tea \"\"x\"\"\"\t$5");
    static const PreparedTranslation plain = prepare_translation_text("Pay $5 at https://a.org/x or `code()` now");
    (void)finish_translation(table, input);
    (void)finish_translation(plain, input);
    (void)prepare_translation_text(input);
    return 0;
}
