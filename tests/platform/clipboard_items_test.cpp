/*
 * Pins down the byte form in which a list of clipboard items is handed over. Items are encoded and
 * decoded back, damaged or invalid encodings must be refused, one encoding is compared with bytes
 * written out by hand, and the content of a sealed file is compared with the encoder's output. The
 * hand-written layout fixes what the encoder yields, which is why the sealed-file test can use it
 * as its reference.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    // The last four entries come from the encoder, which writes them without complaint: no items,
    // a MIME type given twice, a type with a blank, an empty type. Refusing them is the decoder's
    // task. Dropping the last byte cuts into the eight-byte length of the empty second item.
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

std::vector<std::uint8_t> file_bytes(int fd) {
    struct stat status {};
    EXPECT_EQ(::fstat(fd, &status), 0);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(status.st_size));
    // Reads from offset 0 whatever position the writer left the descriptor at.
    EXPECT_EQ(::pread(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    return bytes;
}

// The wire form laid out by hand: magic, count, then per item its MIME type's length and bytes
// and its own length and bytes, little-endian.
TEST(ClipboardItems, WireLayout) {
    const std::vector<ClipboardItem> items = {{"a/b", {9, 8}}, {"text/plain", {}}};
    std::vector<std::uint8_t> expected = {'B', 'R', 'V', 'C', 'L', 'I', 'P', '1', 2, 0, 0, 0};
    // A type's length takes four bytes, a content's length eight: 3, "a/b", 2, then the bytes 9
    // and 8.
    expected.insert(expected.end(), {3, 0, 0, 0, 'a', '/', 'b', 2, 0, 0, 0, 0, 0, 0, 0, 9, 8});
    expected.insert(expected.end(), {10, 0, 0, 0, 't', 'e', 'x', 't', '/', 'p', 'l', 'a', 'i', 'n'});
    // An empty item still carries its length, so the whole comes to 12 + 17 + 14 + 8 = 51 bytes.
    expected.insert(expected.end(), {0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(encode_clipboard_items(items), expected);
    EXPECT_EQ(encoded_clipboard_items_size(items), expected.size());
}

// The hand-over file holds exactly the wire form, written from the items in pieces, and is sealed.
TEST(ClipboardItems, SealedContentHoldsTheWireForm) {
    std::vector<std::uint8_t> large(3'000'017);
    // The i * 31 part repeats every 256 bytes; adding i / 4096 shifts it from block to block, so
    // byte 0 is 0 but byte 4096 is 1, and a piece written at the wrong place shows.
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<std::uint8_t>(i * 31 + i / 4096);
    const std::vector<std::vector<ClipboardItem>> cases = {
        {{"image/png", large}, {"image/bmp", {}}, {"application/x-brivanta-pin-placement", {'{', '}'}}},
        {{"text/plain", {}}},
        {},
    };
    for (const auto& items : cases) {
        auto sealed = sealed_clipboard_content(items);
        ASSERT_TRUE(sealed) << sealed.error().message().en;
        EXPECT_EQ(file_bytes(sealed->get()), encode_clipboard_items(items)) << items.size() << " items";
        EXPECT_EQ(::fcntl(sealed->get(), F_GET_SEALS), F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL);
    }
}

}  // namespace
}  // namespace brivanta::platform
