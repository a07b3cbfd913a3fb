/*
 * Checks the texts of the save panel and two window helpers, one that sizes the window for a
 * display and one that checks an image. Tables pair inputs with exact results. Several cases sit
 * right at the limits where a result changes form.
 */
#include "save_panel/save_panel_texts.hpp"

#include <gtest/gtest.h>

#include "save_panel/save_panel_window.hpp"

namespace brivanta::save_panel {
namespace {

TEST(SavePanelTexts, FileSizeIsShownInKibUpToOneMibLessOneByte) {
    // 1'048'575 bytes divided by 1024 is 1023.999, which rounds to 1024.0 KiB; one byte more
    // switches to MiB with two decimals.
    const struct {
        std::optional<std::uint64_t> bytes;
        bool pending;
        const char* en;
    } cases[] = {
        {12'595, false, "File size: 12.3 KiB"},
        {1'048'575, false, "File size: 1024.0 KiB"},
        {1'048'576, false, "File size: 1.00 MiB"},
        {4'781'506, false, "File size: 4.56 MiB"},
        {std::nullopt, true, "Estimating file size…"},
        {std::nullopt, false, "Encoding unavailable"},
    };
    for (const auto& c : cases) EXPECT_EQ(file_size_text(c.bytes, c.pending).en, c.en);
    EXPECT_EQ(file_size_text(2048, false).zh, "文件大小：2.0 KiB");
    EXPECT_EQ(information_line(1920, 1080, file_size_text(2048, false)).en, "1920 × 1080 pixels · File size: 2.0 KiB");
    // Saving takes precedence when an encoding is pending too.
    EXPECT_EQ(save_button_label(true, true).en, "Saving…");
    EXPECT_EQ(save_button_label(false, true).en, "Encoding…");
    EXPECT_EQ(save_button_label(false, false).zh, "保存");
}

TEST(SavePanelWindowGeometry, TheDisplayBoundsTheWindow) {
    // The width leaves 48 of the display and stays within 240 to 680; the height leaves 72 and
    // stays within 260 to 760. So 700 gives 652, and 200 − 48 = 152 is raised to 240.
    const struct {
        std::optional<core::SizeF> display;
        core::SizeF expected;
    } cases[] = {
        {core::SizeF{1280, 720}, {680, 648}},
        {core::SizeF{200, 200}, {240, 260}},
        {core::SizeF{1920, 1080}, {680, 760}},
        {core::SizeF{700, 5000}, {652, 760}},
        {std::nullopt, {680, 760}},
    };
    for (const auto& c : cases) {
        const auto size = save_window_size(c.display);
        EXPECT_EQ(size.width, c.expected.width);
        EXPECT_EQ(size.height, c.expected.height);
    }
}

TEST(SavePanelWindowGeometry, AnImageMustHoldExactlyItsPixels) {
    image::BgraImage image;
    image.width = 3;
    image.height = 2;
    image.pixels.assign(24, 0);
    EXPECT_TRUE(check_save_image(image));
    image.pixels.pop_back();
    EXPECT_EQ(check_save_image(image).error().message().en, "The image size or pixels to save are invalid");
    // Zero width needs zero bytes, so the lengths agree, yet an empty image is refused.
    image.width = 0;
    image.pixels.clear();
    EXPECT_FALSE(check_save_image(image));
}

}  // namespace
}  // namespace brivanta::save_panel
