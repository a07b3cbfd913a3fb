#include <gtest/gtest.h>

#include "platform/clipboard_owner.hpp"

namespace brivanta::platform {
namespace {

TEST(ClipboardItems, RoundTripAndRefusals) {
    const std::vector<ClipboardItem> items = {{"image/png", {1, 2, 3}}, {"text/plain", {}}};
    const auto wire = encode_clipboard_items(items);
    const auto read = decode_clipboard_items(wire);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 2u);
    EXPECT_EQ((*read)[0].mime_type, "image/png");
    EXPECT_EQ(std::vector<std::uint8_t>((*read)[0].bytes.begin(), (*read)[0].bytes.end()), items[0].bytes);
    EXPECT_EQ((*read)[1].mime_type, "text/plain");
    EXPECT_TRUE((*read)[1].bytes.empty());

    auto trailing = wire;
    trailing.push_back(0);
    auto bad_magic = wire;
    bad_magic[0] = 'X';
    const std::vector<std::vector<std::uint8_t>> refused = {
        {},
        bad_magic,
        std::vector<std::uint8_t>(wire.begin(), wire.end() - 1),
        trailing,
        encode_clipboard_items(std::vector<ClipboardItem>{}),
        encode_clipboard_items(std::vector<ClipboardItem>{{"image/png", {1}}, {"image/png", {2}}}),
        encode_clipboard_items(std::vector<ClipboardItem>{{"text plain", {1}}}),
        encode_clipboard_items(std::vector<ClipboardItem>{{"", {1}}}),
    };
    for (const auto& bytes : refused) EXPECT_FALSE(decode_clipboard_items(bytes));
}

}  // namespace
}  // namespace brivanta::platform
