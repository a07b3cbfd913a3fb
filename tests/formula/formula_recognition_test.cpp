/*
 * Tests formula recognition from the picture to the interpreted answer. The recognize_formula
 * tests talk to a local ReplyServer that returns a fixed body and records the requests, so both
 * the picture sent and the reading of the reply can be checked. The remaining tests call the
 * picture size and request body functions directly, without a server.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/base64.hpp"
#include "formula/formula_picture.hpp"
#include "formula/formula_recognition.hpp"
#include "formula/reply_server.hpp"
#include "image/decode/entries.hpp"

namespace brivanta::formula {
namespace {

// The four bytes repeat through the buffer in B, G, R, A order. A zero width or height gives an
// empty buffer, which the refusal test relies on.
image::BgraImage filled(std::uint32_t width, std::uint32_t height, std::array<std::uint8_t, 4> bgra) {
    image::BgraImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = bgra[i % 4];
    return image;
}

translate::TranslationService service_at(std::string endpoint) {
    return {std::move(endpoint), "vision-model", "", ""};
}

// The picture a request body carries, decoded.
image::BgraImage sent_picture(const std::string& body) {
    // The message content has two parts: the prompt at index 0 and the picture at index 1, as a
    // data URL.
    const auto request = nlohmann::json::parse(body);
    const std::string url = request["messages"][0]["content"][1]["image_url"]["url"];
    const std::string prefix = "data:image/png;base64,";
    // The checks here are EXPECT because ASSERT returns without a value, which a function
    // returning a picture cannot do.
    EXPECT_TRUE(url.starts_with(prefix));
    const auto png = core::decode_base64_lenient(url.substr(prefix.size()));
    EXPECT_TRUE(png.has_value());
    auto decoded = image::decode_image_bytes(*png);
    EXPECT_TRUE(decoded.has_value());
    return decoded ? decoded->pixels : image::BgraImage{};
}

TEST(RecognizeFormula, SendsTheFlattenedPictureAndReadsAWholeReply) {
    ReplyServer server("application/json",
                       R"({"choices":[{"message":{"content":"```latex\n\\frac{a^2}{b}\n```"},"finish_reason":"stop"}]})");
    // Mostly white writing on black, half transparent in one corner: inverted after flattening.
    auto image = filled(40, 30, {0, 0, 0, 255});
    // Only these first two of 1,200 pixels differ from opaque black, so the picture stays mostly
    // dark and is inverted.
    image.pixels[0] = 200, image.pixels[1] = 100, image.pixels[2] = 50, image.pixels[3] = 255;
    image.pixels[4] = 0, image.pixels[5] = 0, image.pixels[6] = 0, image.pixels[7] = 128;
    const auto result = recognize_formula({}, service_at(server.endpoint()), image, {});
    ASSERT_TRUE(result) << result.error().message().en;
    EXPECT_EQ(result->source, "\\frac{a^2}{b}");
    // The reply is kept with its fence, while source holds only what was inside it.
    EXPECT_EQ(result->reply_text, "```latex\n\\frac{a^2}{b}\n```");
    EXPECT_FALSE(result->note.has_value());

    const auto bodies = server.bodies();
    ASSERT_EQ(bodies.size(), 1u);
    const auto picture = sent_picture(bodies[0]);
    ASSERT_EQ(picture.width, 40u);
    ASSERT_EQ(picture.height, 30u);
    // Black became white; (B 200, G 100, R 50) became (55, 155, 205); black at alpha 128 over
    // white is (255·127 + 127) / 255 = 127, inverted 128.
    const auto pixel = [&](std::size_t i) {
        return std::array<int, 4>{picture.pixels[i * 4], picture.pixels[i * 4 + 1], picture.pixels[i * 4 + 2],
                                  picture.pixels[i * 4 + 3]};
    };
    EXPECT_EQ(pixel(0), (std::array<int, 4>{55, 155, 205, 255}));
    EXPECT_EQ(pixel(1), (std::array<int, 4>{128, 128, 128, 255}));
    EXPECT_EQ(pixel(2), (std::array<int, 4>{255, 255, 255, 255}));
}

TEST(RecognizeFormula, ReadsAStreamedReplyByItsMediaType) {
    // The content arrives in two pieces, joined to "x^2". The last event also carries the finish
    // reason "length", which leaves the result a success but adds the truncation note.
    const std::string events =
        "data: {\"choices\":[{\"delta\":{\"content\":\"x^\"}}]}\n\n"
        "data: {\"choices\":[{\"delta\":{\"content\":\"2\"},\"finish_reason\":\"length\"}]}\n\n";
    // The charset parameter must not hide the media type, or the events would be parsed as one
    // JSON document.
    ReplyServer server("text/event-stream; charset=utf-8", events);
    const auto result = recognize_formula({}, service_at(server.endpoint()), filled(8, 8, {255, 255, 255, 0}), {});
    ASSERT_TRUE(result) << result.error().message().en;
    EXPECT_EQ(result->source, "x^2");
    ASSERT_TRUE(result->note.has_value());
    EXPECT_EQ(result->note->en, "The formula was truncated; select a smaller area or complete and review it");
    // Transparent stays white and is not inverted.
    const auto picture = sent_picture(server.bodies().at(0));
    EXPECT_EQ(picture.pixels[0], 255);

    // Without a Content-Type the body is a whole reply, so the events are invalid data.
    ReplyServer untyped("", events);
    const auto refused = recognize_formula({}, service_at(untyped.endpoint()), filled(8, 8, {0, 0, 0, 0}), {});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().en, "The formula service returned invalid data");
}

TEST(RecognizeFormula, BoundsTheReplyBody) {
    // The head ends inside an open JSON string that the tail closes, so any run of plain letters
    // between them makes a valid reply.
    const std::string head = R"({"choices":[{"message":{"content":")";
    const std::string tail = R"("},"finish_reason":"stop"}]})";
    // The filler is the limit less both ends, which makes the whole body exactly
    // kFormulaReplyLimit bytes long. The limit counts the body, not just the content.
    const std::string at_limit = head + std::string(kFormulaReplyLimit - head.size() - tail.size(), 'a') + tail;
    ASSERT_EQ(at_limit.size(), kFormulaReplyLimit);
    {
        ReplyServer server("application/json", at_limit);
        const auto result = recognize_formula({}, service_at(server.endpoint()), filled(4, 4, {9, 9, 9, 255}), {});
        ASSERT_TRUE(result) << result.error().message().en;
        EXPECT_EQ(result->reply_text.size(), kFormulaReplyLimit - head.size() - tail.size());
    }
    // A trailing space is legal JSON whitespace, so the reply stays well formed and the one extra
    // byte is the sole cause of the refusal.
    ReplyServer server("application/json", at_limit + " ");
    const auto refused = recognize_formula({}, service_at(server.endpoint()), filled(4, 4, {9, 9, 9, 255}), {});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().en, "The formula response is too large");
}

TEST(RecognizeFormula, RefusesBadAreasAndStopsWhenCancelled) {
    const std::string area = "The formula area is invalid or too large; select a smaller area";
    auto short_buffer = filled(5, 5, {0, 0, 0, 255});
    // A 5 × 5 picture needs 100 bytes and this one now has 99, so its size no longer matches its
    // dimensions.
    short_buffer.pixels.pop_back();
    // These cover an empty side, a buffer of the wrong length, and 16,004,000 pixels.
    for (const auto& image : {filled(0, 10, {0, 0, 0, 255}), short_buffer, filled(4001, 4000, {0, 0, 0, 255})}) {
        // The message must be the one about the area: the picture is judged before a connection
        // problem could be reported.
        const auto refused = recognize_formula({}, service_at("http://127.0.0.1:9/v1"), image, {});
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message().en, area);
    }
    ReplyServer server("application/json", R"({"choices":[{"message":{"content":"a"},"finish_reason":"stop"}]})");
    core::CancelSource source;
    source.cancel_and_drop();
    const auto cancelled = recognize_formula({}, service_at(server.endpoint()), filled(4, 4, {0, 0, 0, 255}), source);
    ASSERT_FALSE(cancelled);
    EXPECT_TRUE(core::is_cancelled_error(cancelled.error()));
    // The server could have answered, but no request body reached it, so cancellation took effect
    // before sending.
    EXPECT_TRUE(server.bodies().empty());
}

TEST(FormulaPictureSize, BoundsTheSideAndThePixels) {
    struct Case {
        std::uint32_t width, height, sent_width, sent_height;
    };
    // The scale is the smallest of 1, 2048 over the longer side and √(1,600,000 / pixels). Results
    // are rounded down, which keeps them within the bounds: 200 × 2048 / 3000 = 136.5 gives 136. A
    // side never drops below 1, as the 5000 × 1 strip shows, where 0.41 would otherwise become 0.
    const Case cases[] = {
        {4000, 4000, 1264, 1264},  // √(1.6e6 / 1.6e7) = 0.316…
        {3000, 200, 2048, 136},    // 2048 / 3000
        {1000, 1000, 1000, 1000},
        {1, 16'000'000, 1, 2048},
        {5000, 1, 2048, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(formula_picture_size(c.width, c.height), std::make_pair(c.sent_width, c.sent_height));
    }
}

TEST(BuildFormulaRequestBody, WritesTheMembersInOrderWithTheServicesOptions) {
    const std::vector<std::uint8_t> png{1, 2, 3};
    struct Case {
        std::string endpoint;
        const char* detail;
        bool thinking;
    };
    // The endpoint alone decides the options: the first one gets the "original" detail and a
    // thinking member, the other gets "high" and no such member.
    const Case cases[] = {
        {"https://api.deepseek.com/v1", "original", true},
        {"https://vision.example.org/v1", "high", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.endpoint);
        const std::string body = build_formula_request_body(service_at(c.endpoint), png);
        // The ordered variant keeps the members as written; plain nlohmann::json sorts its keys
        // and would hide a change of order.
        const auto value = nlohmann::ordered_json::parse(body);
        std::vector<std::string> keys;
        for (const auto& item : value.items()) keys.push_back(item.key());
        std::vector<std::string> want{"model", "temperature", "max_tokens", "stream", "stream_options", "messages"};
        if (c.thinking) want.push_back("thinking");
        EXPECT_EQ(keys, want);
        EXPECT_EQ(value["model"], "vision-model");
        EXPECT_EQ(value["temperature"], 0);
        // The equality above would also accept 0.0, as the library compares integers and floats by
        // value, so the type is checked separately.
        EXPECT_TRUE(value["temperature"].is_number_integer());
        EXPECT_EQ(value["max_tokens"], 4096);
        EXPECT_EQ(value["stream_options"]["include_usage"], true);
        const auto& parts = value["messages"][0]["content"];
        EXPECT_EQ(value["messages"][0]["role"], "user");
        const std::string prompt = parts[0]["text"];
        // The length in bytes and the number of backslashes stand in for a copy of the prompt. Any
        // edit that changes either must update these numbers; lost or doubled escaping shows in
        // both.
        EXPECT_EQ(prompt.size(), 676u);
        EXPECT_EQ(std::count(prompt.begin(), prompt.end(), '\\'), 5);
        // The bytes 1, 2, 3 are AQID in base64.
        EXPECT_EQ(parts[1]["image_url"]["url"], "data:image/png;base64,AQID");
        EXPECT_EQ(parts[1]["image_url"]["detail"], c.detail);
        if (c.thinking) {
            EXPECT_EQ(value["thinking"]["type"], "disabled");
        }
    }
}

}  // namespace
}  // namespace brivanta::formula
