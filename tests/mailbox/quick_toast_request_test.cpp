#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mailbox/mailbox_wire.hpp"
#include "mailbox/quick_toast_request.hpp"

namespace brivanta::mailbox {
namespace {

TEST(QuickToast, QuickToastsFollowTheirLayoutAndLimits) {
    const QuickToastRequest toast{"已复制 Copied", {-100, 200, 640, 480}};
    const auto encoded = encode_quick_toast_request(toast);
    ASSERT_TRUE(encoded);
    EXPECT_EQ(encoded->size(), 26 + toast.text.size());
    EXPECT_EQ(parse_quick_toast_request(*encoded), toast);

    const auto refused = [](QuickToastRequest request) { return !encode_quick_toast_request(request); };
    EXPECT_TRUE(refused({"", {0, 0, 1, 1}}));
    EXPECT_TRUE(refused({std::string(257, 'a'), {0, 0, 1, 1}}));
    EXPECT_FALSE(refused({std::string(256, 'a'), {0, 0, 1, 1}}));
    std::string wide;
    for (int i = 0; i < 256; ++i) wide += "字";  // 256 characters in 768 bytes
    EXPECT_FALSE(refused({wide, {1'000'000, -1'000'000, 1, 1}}));
    EXPECT_TRUE(refused({wide + "字", {0, 0, 1, 1}}));
    EXPECT_TRUE(refused({"a", {0, 0, 0, 1}}));
    EXPECT_TRUE(refused({"a", {0, 0, 32'769, 1}}));
    EXPECT_TRUE(refused({"a", {1'000'001, 0, 1, 1}}));

    auto version_two = *encoded;
    version_two[4] = 2;
    EXPECT_FALSE(parse_quick_toast_request(version_two));
    auto reserved = *encoded;
    reserved[6] = 1;
    EXPECT_FALSE(parse_quick_toast_request(reserved));
    auto longer = *encoded;
    longer.push_back('x');
    EXPECT_FALSE(parse_quick_toast_request(longer));
    EXPECT_FALSE(parse_quick_toast_request(std::vector<std::uint8_t>(1051, 0)));
}

// Senders built apart from the resident must write the very bytes it reads: the header and the
// request field by field, little-endian, written out here by hand.
TEST(QuickToast, TheWholePacketIsLaidOutByteForByte) {
    const auto request = encode_quick_toast_request({"ok", {-2, 0x000A0B0C, 300, 0x7F}});
    ASSERT_TRUE(request);
    const std::vector<std::uint8_t> expected = {
        'D', 'C', 'M', 'L', 'T', 'Q', 'M', 'L',         // copy-data magic "LMCD", tag "LMQT"
        'T', 'Q', 'M', 'L', 1, 0, 0, 0,                 // the request's own tag, version 1, reserved
        0xFE, 0xFF, 0xFF, 0xFF, 0x0C, 0x0B, 0x0A, 0,    // x, y
        0x2C, 1, 0, 0, 0x7F, 0, 0, 0,                   // width, height
        2, 0, 'o', 'k',                                 // text length and text
    };
    EXPECT_EQ(encode_copy_data(kQuickToastTag, *request), expected);
    const auto decoded = decode_copy_data(expected);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->tag, kQuickToastTag);
    EXPECT_EQ(parse_quick_toast_request(decoded->bytes), (QuickToastRequest{"ok", {-2, 0x000A0B0C, 300, 0x7F}}));
}

}  // namespace
}  // namespace brivanta::mailbox
