/*
 * Tests the chat client against a local server whose endpoint path names the scenario it plays,
 * such as a stream, a whole reply, an error status or a redirect. The server answers in upper
 * case, so a result shows which parts went through it and which were kept back. Its log gives the
 * path, headers and body of each request and notes closed connections. Streamed runs also feed a
 * sink whose channel the test reads or closes.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "chat_server.hpp"
#include "translate/chat_client.hpp"
#include "translate/translation_run.hpp"

namespace brivanta::translate {
namespace {

// Without a key the service counts as one that needs none.
TranslationService service_at(const std::string& endpoint, const std::string& key = {}) {
    return {endpoint, "test-model", "de", key};
}


TEST(ChatClient, StreamedTranslationKeepsProtectedSpansAndShowsPartialTexts) {
    ChatServer server;
    // Holds one span of each kind the test expects to survive: a date, a price, a link and inline
    // code.
    const std::string source = "On 2024-05-01 pay $5 at https://example.org/pay and call `code()`.";
    auto [sender, receiver] = core::Channel<std::string>::make(core::Channel<std::string>::kUnbounded);
    // Every partial text goes through: the clock moves a whole interval per offer.
    auto clock = PartialTextSink::Clock::time_point{};
    // Each reading of the clock is 40 ms after the last, so the sink's rate limit never holds a
    // text back and the test does not depend on real time.
    PartialTextSink sink(std::move(sender), [&clock] { return clock += std::chrono::milliseconds(40); });
    const auto translated = translate_text_streaming(server.options(), service_at(server.endpoint("stream")), source, sink);
    ASSERT_TRUE(translated.has_value()) << translated.error().message().en;
    // The link and the code stay in lower case although the server raises everything it gets, so
    // they were put back after the reply.
    EXPECT_EQ(*translated, "ON 2024-05-01 PAY $5 AT https://example.org/pay AND CALL `code()`.");

    const auto log = server.wait_for_log(1);
    ASSERT_EQ(log.size(), 1U);
    EXPECT_EQ(log[0]["path"], "/stream/v1/chat/completions");
    const auto body = nlohmann::json::parse(log[0]["body"].get<std::string>());
    const std::string prompt = body["messages"][0]["content"];
    // What must survive reached the service inside markers only.
    for (const char* kept : {"2024-05-01", "$5", "https://example.org/pay", "`code()`"})
        EXPECT_EQ(prompt.find(kept), std::string::npos) << kept;
    // Markers are numbered from 0 in the order the spans appear in the source.
    EXPECT_NE(prompt.find("On __LM_KEEP_0__ pay __LM_KEEP_1__ at __LM_KEEP_2__ and call __LM_KEEP_3__."),
              std::string::npos);
    EXPECT_TRUE(body["stream"].get<bool>());
    // An empty key sends no authorization header at all, not an empty one.
    EXPECT_TRUE(log[0]["authorization"].is_null());

    std::vector<std::string> partials;
    while (auto partial = receiver.try_receive()) partials.push_back(std::move(*partial));
    ASSERT_GT(partials.size(), 3U);
    // An empty text opens the run before anything has been translated.
    EXPECT_EQ(partials.front(), "");
    EXPECT_EQ(partials.back(), *translated);
    for (const auto& partial : partials) {
        SCOPED_TRACE(partial);
        EXPECT_EQ(partial.find("__"), std::string::npos);  // no marker, whole or half, is ever shown
        // Each partial text is a beginning of the final one, so nothing already shown has to be
        // taken back.
        EXPECT_TRUE(translated->starts_with(partial));
    }
}

TEST(ChatClient, WholeRepliesAndTablesComeBackTranslated) {
    ChatServer server;
    // The extra slash must not reach the request path, which is checked in the log below.
    const auto service = service_at(server.endpoint("whole") + "/", "local-key");
    EXPECT_EQ(translate_text(server.options(), service, "Tea costs 3.5").value(), "TEA COSTS 3.5");
    // Tabs and line breaks make this a table. Its cells are translated by id and put back in
    // place, so the layout does not depend on the service.
    EXPECT_EQ(translate_text(server.options(), service, "Name\tPrice\nTea\t3.5").value(), "NAME\tPRICE\nTEA\t3.5");
    // A streamed run against a service that answers whole.
    auto [sender, receiver] = core::Channel<std::string>::make();
    PartialTextSink sink(std::move(sender));
    // The client asked for a stream here and must still accept a reply that comes in one piece.
    EXPECT_EQ(translate_text_streaming(server.options(), service, "one apple", sink).value(), "ONE APPLE");

    const auto log = server.wait_for_log(3);
    ASSERT_EQ(log.size(), 3U);
    EXPECT_EQ(log[0]["path"], "/whole/v1/chat/completions");
    // A key goes to a loopback service over plain HTTP.
    EXPECT_EQ(log[0]["authorization"], "Bearer local-key");
    // The fourth cell, "3.5", is missing from the request: it has nothing to translate and is
    // copied over unchanged.
    const auto table_body = nlohmann::json::parse(log[1]["body"].get<std::string>());
    EXPECT_NE(table_body["messages"][0]["content"].get<std::string>().find(
                  R"({"cells":[{"id":"c0","text":"Name"},{"id":"c1","text":"Price"},{"id":"c2","text":"Tea"}]})"),
              std::string::npos);
}

TEST(ChatClient, ServiceErrorsGiveTheirMessages) {
    ChatServer server;
    struct Case {
        std::string scenario;
        std::string key;
        std::string english;
    };
    // The 401 reply repeats the header it received, and the key in it is blanked before the text
    // becomes a message. The 429 case has a fixed text of its own instead of the server's words.
    const Case cases[] = {
        {"status-401", "sk-secret1", "Translation service returned HTTP 401: refused for Bearer [redacted]"},
        {"status-402", "", "Translation service returned HTTP 402: refused for nobody"},
        {"status-429", "k", "Translation service is busy (HTTP 429); try again shortly"},
        {"cut-marker", "", "Translation connection ended early; retry"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        const auto result = translate_text(server.options(), service_at(server.endpoint(c.scenario), c.key), "Costs 12 now");
        // Only a stream can break off inside a marker in a way this case looks at, so the result
        // of the whole request above is not used here.
        if (c.scenario == "cut-marker") {
            auto [sender, receiver] = core::Channel<std::string>::make();
            PartialTextSink sink(std::move(sender));
            const auto streamed = translate_text_streaming(server.options(), service_at(server.endpoint(c.scenario)),
                                                           "Costs 12 now", sink);
            ASSERT_FALSE(streamed.has_value());
            EXPECT_EQ(streamed.error().message().en, c.english);
            continue;
        }
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().message().en, c.english);
    }
}

TEST(ChatClient, DeepSeekRulesFollowItsHost) {
    // The special rules hang on the host name, not on the model, so the endpoint is given under
    // that name while the test server answers it.
    ChatServer server(ChatServer::Scheme::https);
    const auto deepseek = [&](const std::string& scenario, const std::string& key) {
        return TranslationService{server.endpoint(scenario, "api.deepseek.com"), "deepseek-flash", "en", key};
    };
    EXPECT_EQ(translate_text(server.options(), deepseek("status-401", "sk-1"), "你好世界").error().message().en,
              "Invalid DeepSeek API key; check Settings ▸ Translation");
    EXPECT_EQ(translate_text(server.options(), deepseek("status-402", "sk-1"), "你好世界").error().message().zh,
              "DeepSeek API 账户余额不足，请充值后重试");
    // A key of blanks counts as missing. The request is refused before it is sent, which is why
    // the log below has three entries for four calls.
    EXPECT_EQ(translate_text(server.options(), deepseek("whole", " "), "你好世界").error().message().en,
              "Enter a DeepSeek API key in Settings ▸ Translation first");
    auto [sender, receiver] = core::Channel<std::string>::make();
    PartialTextSink sink(std::move(sender));
    // Upper case leaves Chinese characters as they are, so the reply equals the source.
    EXPECT_EQ(translate_text_streaming(server.options(), deepseek("stream", "sk-1"), "你好世界", sink).value(), "你好世界");
    const auto log = server.wait_for_log(3);
    ASSERT_EQ(log.size(), 3U);
    // Entries 0 and 1 are the two refused requests; entry 2 is the stream.
    const auto body = nlohmann::ordered_json::parse(log[2]["body"].get<std::string>());
    EXPECT_EQ(body["thinking"]["type"], "disabled");
    EXPECT_TRUE(body["stream_options"]["include_usage"].get<bool>());
    // This field is left out for DeepSeek, which gets the "thinking" object instead.
    EXPECT_FALSE(body.contains("chat_template_kwargs"));
    EXPECT_NE(body["messages"][0]["content"].get<std::string>().find("翻译成英语"), std::string::npos);
}

TEST(ChatClient, KeysStayOffPlainRemoteHostsAndCrossHostRedirects) {
    ChatServer server;
    // A remote plain-HTTP service is refused before anything is sent.
    const auto refused = translate_text(server.options(), service_at("http://192.0.2.1/v1", "secret"), "Hello there");
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message().en,
              "The service address is plain HTTP; the API key is only sent over HTTPS or to this machine. Use an "
              "https:// address");

    // The redirect leads from 127.0.0.1 to localhost: another host, which never sees the key.
    EXPECT_EQ(translate_text(server.options(), service_at(server.endpoint("redirect"), "secret"), "Hello there").value(),
              "HELLO THERE");
    const auto log = server.wait_for_log(2);
    // One entry for the redirect and one for its target; the refused call above left none.
    ASSERT_EQ(log.size(), 2U);
    EXPECT_EQ(log[0]["path"], "/redirect/v1/chat/completions");
    EXPECT_EQ(log[0]["authorization"], "Bearer secret");
    EXPECT_EQ(log[1]["path"], "/whole/v1/chat/completions");
    // The request itself is repeated at the new host, but without the header.
    EXPECT_TRUE(log[1]["authorization"].is_null());
}

TEST(ChatClient, DroppingTheReceiverClosesASlowStream) {
    ChatServer server;
    auto [sender, receiver] = core::Channel<std::string>::make(core::Channel<std::string>::kUnbounded);
    std::optional<core::Result<std::string>> result;
    // The sink moves into the worker, so the channel's sending end lives there. The lambda is
    // mutable because the client takes the sink by reference and changes it.
    std::thread worker([&, sink = PartialTextSink(std::move(sender))]() mutable {
        result = translate_text_streaming(server.options(), service_at(server.endpoint("slow")), "Wait for it", sink);
    });
    // The empty text first, then the stream's first partial text: the request is under way.
    ASSERT_TRUE(receiver.receive(std::chrono::seconds(20)).has_value());
    ASSERT_TRUE(receiver.receive(std::chrono::seconds(20)).has_value());
    // With the receiver gone the sink can no longer deliver, and the client takes that as a
    // cancel.
    receiver.close();
    // The join comes before the result is read, as the worker writes it without a lock.
    worker.join();
    ASSERT_FALSE(result->has_value());
    EXPECT_EQ(result->error().message().en, "Translation cancelled");
    // The server saw the connection close.
    const auto log = server.wait_for_log(2);
    // The first entry is the request, the second the note that its connection closed.
    ASSERT_EQ(log.size(), 2U);
    EXPECT_EQ(log[1]["closed"], "/slow/v1/chat/completions");
}

TEST(ChatClient, ListsModelsOverHttpsWithATestAuthority) {
    ChatServer server(ChatServer::Scheme::https);
    // Blanks around the address and the key are removed, and so are the slashes at the end; the
    // log below shows the clean path and key.
    const auto models = list_service_models(server.options(), " " + server.endpoint("whole") + "//", " key ");
    ASSERT_TRUE(models.has_value()) << models.error().message().en;
    EXPECT_EQ(*models, (std::vector<std::string>{"model-a", "model-b"}));
    // With no key a 401 asks for one, while a refusal with a key given, as in the next call,
    // blames the key.
    EXPECT_EQ(list_service_models(server.options(), server.endpoint("status-401"), "").error().message().en,
              "This service needs an API key to list models; it loads once the key is entered");
    EXPECT_EQ(list_service_models(server.options(), server.endpoint("status-403"), "k").error().message().en,
              "The API key is invalid or not permitted");
    // Without the test authority the certificate is not trusted.
    EXPECT_EQ(list_service_models({}, server.endpoint("whole"), "").error().message().en,
              "Cannot connect (connection failed)");
    // Three calls reached the server. The one without the test authority failed while connecting
    // and sent no request.
    const auto log = server.wait_for_log(3);
    EXPECT_EQ(log[0]["path"], "/whole/v1/models");
    EXPECT_EQ(log[0]["authorization"], "Bearer key");
    EXPECT_EQ(log[0]["method"], "GET");
}

}  // namespace
}  // namespace brivanta::translate
