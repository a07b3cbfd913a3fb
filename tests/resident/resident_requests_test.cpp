/*
 * Checks the values that carry a request to the resident program: action kinds and quick codes
 * packed into one word, mailbox packets, and the text of pin requests. Most checks feed a value
 * through an encoder or parser and compare the result, with malformed input expected to come back
 * empty. The last test covers the placement of toasts, which is plain arithmetic on a work area
 * and a DPI.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clipboard/resident_handover.hpp"
#include "mailbox/mailbox_wire.hpp"
#include "resident/mailbox.hpp"
#include "resident/resident_action.hpp"
#include "resident/tray_request.hpp"
#include "resident/tray_toast.hpp"
#include "settings/quick_action_recipe.hpp"

namespace brivanta::resident {
namespace {

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// The result is dereferenced unchecked, so the recipe must be one the encoder accepts; only the
// source varies between callers.
std::uint32_t code_for_source(std::uint8_t source) {
    settings::QuickActionRecipe recipe;
    recipe.source = source;
    recipe.steps = {1, 0, 0};
    return *settings::encode_quick_action_code(recipe);
}

TEST(ResidentAction, KindsBecomeTheGuiOptions) {
    struct Case {
        std::uint32_t kind;
        bool smoke;
        std::string_view option;
    };
    const Case cases[] = {
        {kKindRegion, false, "--region"},         {kKindCurrentScreen, false, "--fullscreen"},
        {kKindAllScreens, false, "--all-screens"}, {kKindGallery, false, "--history"},
        {kKindSettings, false, "--settings"},     {kKindRegion, true, "--smoke"},
        {kKindAllScreens, true, "--smoke"},       {kKindSettings, true, "--settings"},
        {kKindGallery, true, "--history"},
    };
    // With smoke set, the region and all-screens kinds both give "--smoke", while settings and
    // gallery keep their own option.
    for (const auto& c : cases) EXPECT_EQ(action_option(c.kind, c.smoke), c.option) << c.kind << " " << c.smoke;
    EXPECT_TRUE(is_capture_option("--smoke"));
    EXPECT_FALSE(is_capture_option("--settings"));
    EXPECT_EQ(standby_request_kind("--fullscreen"), 1u);
    EXPECT_EQ(standby_request_kind("--all-screens"), 2u);
    EXPECT_EQ(standby_request_kind("--region"), 0u);
}

TEST(ResidentAction, QuickCodesPickTheirKindAndTravelInTheUpperHalf) {
    EXPECT_EQ(kind_of_quick_code(0), kKindRegion);
    EXPECT_EQ(kind_of_quick_code(code_for_source(2)), kKindCurrentScreen);
    EXPECT_EQ(kind_of_quick_code(code_for_source(3)), kKindAllScreens);
    EXPECT_EQ(kind_of_quick_code(code_for_source(4)), kKindRegion);
    EXPECT_EQ(kind_of_quick_code(0x12345678), kKindRegion);  // no signature: not a code
    const auto word = make_action_word(kKindAllScreens, 0xA5000031);
    // The quick code fills the upper 32 bits and the kind the lower 32: 0xA5000031 shifted up,
    // plus 2 for all screens. The two readers below take the halves apart again.
    EXPECT_EQ(word, 0xA500003100000002ull);
    EXPECT_EQ(action_kind(word), kKindAllScreens);
    EXPECT_EQ(action_quick_code(word), 0xA5000031u);
    // 42 is 0x2A, padded with zeros to eight hex digits.
    EXPECT_EQ(quick_code_argument(42), "0x0000002A");
}

TEST(Mailbox, PacketsRoundTripAndMalformedOnesAreRefused) {
    const ResidentMessage message{kActionRequest, 0xA500003100000002ull, 123456789};
    // Both packet forms go through one decoder that returns a variant. The assertion guards the
    // dereference, and std::get throws if the other form came back, which fails the test.
    const auto posted = decode_mailbox_packet(encode_posted_message(message));
    ASSERT_TRUE(posted);
    EXPECT_EQ(std::get<ResidentMessage>(*posted), message);

    const auto payload = bytes_of("pin-file\n/tmp/a.png");
    const auto copy = decode_mailbox_packet(mailbox::encode_copy_data(kPinRequestTag, payload));
    ASSERT_TRUE(copy);
    EXPECT_EQ(std::get<mailbox::CopyData>(*copy).tag, kPinRequestTag);
    EXPECT_EQ(std::get<mailbox::CopyData>(*copy).bytes, payload);
    // A copying process's clipboard hand-over is a copy-data packet of its own tag.
    const auto handed = decode_mailbox_packet(clipboard::clipboard_hand_over_packet());
    ASSERT_TRUE(handed);
    EXPECT_EQ(std::get<mailbox::CopyData>(*handed).tag, clipboard::kClipboardHandOverTag);
    EXPECT_TRUE(std::get<mailbox::CopyData>(*handed).bytes.empty());

    auto truncated = encode_posted_message(message);
    truncated.pop_back();
    EXPECT_FALSE(decode_mailbox_packet(truncated));
    auto wrong_magic = encode_posted_message(message);
    // Flipping one bit leaves the length right, so the refusal has to come from the content of the
    // first byte.
    wrong_magic[0] ^= 1;
    EXPECT_FALSE(decode_mailbox_packet(wrong_magic));
    // The limit plus one is the smallest payload that is too large.
    EXPECT_FALSE(decode_mailbox_packet(mailbox::encode_copy_data(kPinRequestTag, std::vector<std::uint8_t>(mailbox::kCopyDataLimit + 1, 'a'))));
}

TEST(TrayRequest, PinRequestsAreCheckedBeforeTheyAreQueued) {
    // After "pin-" come runs of 32, 8 and 16 lowercase hex digits. The same lengths with capital A
    // are refused below.
    const std::string id = "pin-" + std::string(32, 'a') + "-" + std::string(8, '0') + "-" + std::string(16, 'f');
    struct Case {
        std::string text;
        std::optional<TrayRequest> expected;
    };
    // The explicit length in the zero-byte case keeps that byte inside the string; a plain literal
    // would end at it and leave the valid path /a. The \xff case is a byte that cannot occur in
    // UTF-8.
    const std::vector<Case> cases = {
        {"pin-file\n/home/u/a.png", TrayRequest{TrayRequest::Kind::pin_file, "/home/u/a.png"}},
        {"pin-edit-file\n/home/u/b c.png", TrayRequest{TrayRequest::Kind::pin_edit_file, "/home/u/b c.png"}},
        {"pin-record\n" + id, TrayRequest{TrayRequest::Kind::pin_record, id}},
        {"pin-file\nrelative.png", std::nullopt},
        {"pin-record\npin-" + std::string(32, 'A') + "-" + std::string(8, '0') + "-" + std::string(16, 'f'), std::nullopt},
        {"pin-file\n", std::nullopt},
        {"pin-file /a.png", std::nullopt},
        {"pin-file\n/a.png\n/b.png", std::nullopt},
        {std::string("pin-file\n/a\0b.png", 16), std::nullopt},
        {"open-file\n/a.png", std::nullopt},
        {"pin-file\n/\xff.png", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_tray_request(bytes_of(c.text)), c.expected) << c.text;
    const TrayRequest record{TrayRequest::Kind::pin_record, id};
    // The encoder must write exactly what the parser accepts, so the record has to survive the
    // round trip.
    EXPECT_EQ(parse_tray_request(encode_tray_request(record)), record);
    EXPECT_EQ(tray_request_arguments(record), (std::vector<std::string>{"--pin-record", id}));
}

// In the narrow case DPI 40 counts as 96, so the margin is 20 px and the smallest size just fits:
// 100 - 80 - 20 = 0 and 60 - 40 - 20 = 0.
TEST(TrayRequest, ToastsSitInTheBottomRightCornerOfTheWorkArea) {
    // The margin is 20 px at 96 DPI: x = 1280 - 400 - 20 = 860 and y = 720 - 76 - 20 = 624.
    EXPECT_EQ(quick_toast_rect({0, 0, 1280, 720}, 96), (platform::PhysicalRect{860, 624, 400, 76}));
    // An offset work area at 144 DPI: 30 px margins, 600 × 114 at most.
    EXPECT_EQ(quick_toast_rect({100, 50, 1920, 1000}, 144), (platform::PhysicalRect{1390, 906, 600, 114}));
    // A narrow area keeps the smallest size; the DPI is held to 96 … 384.
    EXPECT_EQ(quick_toast_rect({0, 0, 100, 60}, 40), (platform::PhysicalRect{0, 0, 80, 40}));
}

}  // namespace
}  // namespace brivanta::resident
