/*
 * Covers picture translation with Baidu from the prepared JPEG to the decoded answer. The first
 * tests take the steps alone: scaling the JPEG, mapping the target language, reading the reply and
 * decoding the returned picture. The last two run the whole path against a local HTTPS server,
 * whose log shows what was sent and whether the connection was closed. In those runs the app id
 * picks the server's scenario.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "chat_server.hpp"
#include "core/base64.hpp"
#include "image/decode/dispatcher.hpp"
#include "translate/baidu_picture.hpp"

namespace brivanta::translate {
namespace {

// The product is taken in 64 bits so that large sizes cannot wrap.
image::BgraImage solid(std::uint32_t width, std::uint32_t height, std::array<std::uint8_t, 4> bgra) {
    image::BgraImage picture{{}, 0, width, height};
    for (std::uint64_t i = 0; i < std::uint64_t{width} * height; ++i) picture.pixels.insert(picture.pixels.end(), bgra.begin(), bgra.end());
    return picture;
}

// Reads the size by decoding the JPEG, so the tests see what a receiver would see. The input must
// decode, as the result is used without a check.
std::pair<std::uint32_t, std::uint32_t> jpeg_size(const std::vector<std::uint8_t>& jpeg) {
    image::DecodeRequest request;
    request.bytes = jpeg;
    request.capacity = jpeg.size();
    const auto decoded = image::decode_image_source(request, {});
    return {decoded->width, decoded->height};
}

TEST(BaiduPicture, SizesSent) {
    // A side below 30 is scaled up, so one pixel becomes 30 × 30.
    EXPECT_EQ(jpeg_size(prepare_baidu_jpeg(solid(1, 1, {10, 20, 30, 255})).value()), std::make_pair(30U, 30U));
    // The long side is cut to 4096, a factor of 0.8192, which takes the width from 10 to 8. The
    // upper limit wins here even though 8 is below the minimum of 30.
    EXPECT_EQ(jpeg_size(prepare_baidu_jpeg(solid(10, 5000, {10, 20, 30, 255})).value()), std::make_pair(8U, 4096U));
    // Both sides lie within the limits, so the size stays as it is; full transparency does not
    // change that.
    EXPECT_EQ(jpeg_size(prepare_baidu_jpeg(solid(40, 31, {10, 20, 30, 0})).value()), std::make_pair(40U, 31U));
}

TEST(BaiduPicture, TargetCodes) {
    // Names are trimmed and matched without regard to case, and Chinese names work too. Unknown,
    // empty and "auto" targets all fall back to "zh".
    const std::pair<const char*, const char*> cases[] = {
        {" Japanese ", "jp"}, {"日文", "jp"}, {"ZH-TW", "zh"}, {"Latin", "zh"}, {"ko", "kor"}, {"", "zh"}, {"auto", "zh"}};
    for (const auto& [target, code] : cases) {
        SCOPED_TRACE(target);
        EXPECT_EQ(baidu_target_code(target), code);
    }
}

TEST(BaiduPicture, Replies) {
    struct Case {
        const char* body;
        const char* zh;  // the paste text, or the error's Chinese half
        bool ok;
    };
    // The error code may be a number or a string, under either spelling. No code, 0 and "52000"
    // count as success. A paste image inside "data" wins over one at the top level, so "AAA" is
    // taken and not "BBB". A blank "paste_img" ends the search: the "pasteImg" beside it is not
    // tried.
    const Case cases[] = {
        {R"({"error_code":"54001","error_msg":" x "})", "百度图片翻译失败：API Key 无效，请在开放平台「API Key 管理」创建：x", false},
        {R"({"error_code":12345})", "百度图片翻译失败：错误码 12345", false},
        {R"({"errorCode":54004})", "百度图片翻译失败：百度翻译账户余额不足", false},
        {R"({"error_code":"777","errorMsg":"odd"})", "百度图片翻译失败：odd", false},
        {R"({"error_code":0,"data":{"paste_img":"AAA"},"paste_img":"BBB"})", "AAA", true},
        {R"({"error_code":"52000","pasteImg":"CCC"})", "CCC", true},
        {R"({"data":{"paste_img":" ","pasteImg":"DDD"}})", "百度没有返回贴合图；请确认已开通「图片翻译 V2.0」", false},
        {"<html>", "百度图片翻译返回了无法解析的结果", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const auto reply = parse_baidu_picture_reply(c.body);
        // Must stop the test on a mismatch, because the next line reads the value or the error
        // according to `c.ok`.
        ASSERT_EQ(reply.has_value(), c.ok);
        EXPECT_EQ(c.ok ? *reply : reply.error().message().zh, c.zh);
    }
}

TEST(BaiduPicture, PasteImagesDecodeWithinABudget) {
    const auto jpeg = prepare_baidu_jpeg(solid(40, 30, {200, 100, 50, 255})).value();
    const std::string encoded = core::encode_base64(jpeg);
    const auto plain = decode_paste_image(encoded, 40, 30).value();
    // A data URL prefix is dropped before decoding, so both forms give the same pixels.
    const auto as_url = decode_paste_image("data:image/jpeg;base64," + encoded, 40, 30).value();
    EXPECT_EQ(plain.pixels, as_url.pixels);
    // The 40 × 30 reply holds a hundred times the pixels of the 4 × 3 source and is still
    // accepted, then scaled down to the source size.
    EXPECT_EQ(decode_paste_image(encoded, 4, 3).value().width, 4U);
    // A tab inside the Base64 text makes it invalid; it is not skipped as white space.
    EXPECT_EQ(decode_paste_image(encoded.substr(0, 8) + "\t" + encoded.substr(8), 40, 30).error().message().en,
              "Cannot decode the image returned by Baidu");
    // A reply far larger than the picture sent is refused, not decoded.
    const auto huge = prepare_baidu_jpeg(solid(3000, 2000, {1, 2, 3, 255})).value();
    // 3000 × 2000 is 6,000,000 pixels against 1200 in the source, a factor of 5000, which is over
    // the budget.
    EXPECT_EQ(decode_paste_image(core::encode_base64(huge), 40, 30).error().message().en,
              "Cannot decode the image returned by Baidu");
}

TEST(BaiduPicture, RoundTripOverHttpsWithATestAuthority) {
    ChatServer server(ChatServer::Scheme::https);
    // Keeps scheme, host and port of the endpoint and cuts off the scenario path, because the
    // client adds its own path to the host.
    const std::string host = server.endpoint("x").substr(0, server.endpoint("x").find("/x/v1"));
    const auto source = solid(1, 1, {40, 80, 160, 255});
    const auto picture =
        translate_picture_with_baidu(server.options(), host, {"app-1", "baidu-key"}, source, "de", {});
    ASSERT_TRUE(picture.has_value()) << picture.error().message().en;
    // The picture travelled as a 30 × 30 JPEG, yet the caller gets the size it passed in.
    EXPECT_EQ(picture->width, 1U);
    EXPECT_EQ(picture->height, 1U);
    // JPEG is lossy, so the colours may differ a little; alpha is left out of the comparison.
    for (std::size_t channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(picture->pixels[channel], source.pixels[channel], 6) << channel;
    const auto log = server.wait_for_log(1);
    EXPECT_EQ(log[0]["authorization"], "Bearer baidu-key");
    // An ordered parse keeps the fields as they were sent, which the comparison of key order below
    // relies on.
    const auto body = nlohmann::ordered_json::parse(log[0]["body"].get<std::string>());
    std::vector<std::string> keys;
    for (const auto& item : body.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"from", "to", "appid", "content", "paste", "need_intervene", "view_type", "model_type"}));
    EXPECT_EQ(body["to"], "de");

    EXPECT_EQ(translate_picture_with_baidu(server.options(), host, {"code-54001", "k"}, source, "de", {}).error().message().en,
              "Baidu image translation failed: Invalid API Key; create one under API Key management：x");
    EXPECT_EQ(translate_picture_with_baidu(server.options(), host, {"http-502", "k"}, source, "de", {}).error().message().en,
              "Baidu image translation returned an unreadable response");
    // Three bytes cannot hold one BGRA pixel, so the picture is refused as if there were none.
    auto short_buffer = source;
    short_buffer.pixels.pop_back();
    EXPECT_EQ(translate_picture_with_baidu(server.options(), host, {"app", "k"}, short_buffer, "de", {}).error().message().en,
              "No image to translate");
}

TEST(BaiduPicture, CancelAbortsTheTransfer) {
    ChatServer server(ChatServer::Scheme::https);
    const std::string host = server.endpoint("x").substr(0, server.endpoint("x").find("/x/v1"));
    core::CancelSource cancel;
    // Written by the worker and read only after the join, so it needs no lock.
    std::optional<core::Result<image::BgraImage>> result;
    std::thread worker([&] {
        result = translate_picture_with_baidu(server.options(), host, {"slow", "k"}, solid(8, 8, {1, 2, 3, 255}), "en",
                                              cancel.token());
    });
    // Waiting for the request makes the cancel hit a running transfer; otherwise it could come
    // before anything was sent.
    ASSERT_EQ(server.wait_for_log(1).size(), 1U);  // the request has arrived
    cancel.cancel_and_drop();
    worker.join();
    ASSERT_FALSE(result->has_value());
    EXPECT_TRUE(core::is_cancelled_error(result->error()));
    // The second log entry is the server's note that the connection closed.
    const auto log = server.wait_for_log(2);
    ASSERT_EQ(log.size(), 2U);
    EXPECT_EQ(log[1]["closed"], "/ait/api/picture/translate");
}

}  // namespace
}  // namespace brivanta::translate
