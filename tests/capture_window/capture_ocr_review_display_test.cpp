#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "capture_view/recognition/capture_ocr_find.hpp"
#include "capture_view/recognition/ocr_result_layer.hpp"
#include "capture_window_display_fixture.hpp"
#include "clipboard/clipboard_write.hpp"
#include "core/environment.hpp"
#include "image/png/decoder.hpp"
#include "ocr/recognition.hpp"
#include "selftest/text_fixture.hpp"
#include "../ui/xdotool.hpp"

// Marks, find and the sensitive-text review in the capture window as a user meets them: known text
// with an e-mail address on the frozen screen, R recognises the area, the mark bar marks the
// selection, Ctrl+F and F3 find a word, the review masks the address, and Enter copies an image in
// which the address cannot be read again.
namespace brivanta::capture_window {
namespace {

using ui::testing::xdotool;

std::string at(float v) { return std::to_string(static_cast<int>(std::lround(v))); }

// The resident as the test sees it: it keeps the PNG of every copy handed to it.
class KeptPngs final : public clipboard::ResidentClipboard {
public:
    core::Result<bool> take_clipboard(std::span<const platform::ClipboardItem> items) override {
        for (const auto& item : items) {
            if (item.mime_type != clipboard::kPngType) continue;
            struct : image::DecodeAllowance {
                core::Result<void> admit(const image::DecoderHeader&) override { return core::ok(); }
            } allowance;
            if (auto decoded = image::kPngDecoder.decode(item.bytes, allowance, {})) pngs.push_back(std::move(*decoded));
        }
        return true;
    }
    std::vector<image::BgraImage> pngs;
};

class CaptureOcrReviewDisplay : public testing::CaptureWindowDisplayTest {
protected:
    static std::shared_ptr<image::BgraImage> text_canvas() {
        auto layer = std::make_shared<image::BgraImage>();
        layer->width = kWidth;
        layer->height = kHeight;
        layer->pixels.assign(std::size_t{kWidth} * kHeight * 4, 0xFF);
        auto text = selftest::render_text_fixture("Mail lumetra@example.com\nSecond line 2048\nThird line ends", 420,
                                                  170, 28, selftest::FixtureBackground::Opaque);
        EXPECT_TRUE(text);
        if (text) selftest::paste_image(*layer, *text, 80, 120);
        return layer;
    }

    void click(ui::Window& window, std::string_view id) {
        draw_frame(window);
        const auto centre = root().ocr_panel_registry()->find(id);
        ASSERT_TRUE(centre) << id;
        xdotool({"mousemove", at(centre->x), at(centre->y), "click", "1"});
        spin(50);
        draw_frame(window);
    }
};

TEST_F(CaptureOcrReviewDisplay, FindStepsThroughAWordAndAMaskedAddressIsUnreadableInTheCopiedImage) {
    KeptPngs resident;
    const auto services = recognition_services(resident);
    const image::PixelRect area{60, 100, 480, 200};
    ui::Window& window = open_capture_window(text_canvas(), area, services);
    view().switches.set_key_hints_setting(false);
    draw_frame(window);
    draw_frame(window);
    ASSERT_TRUE(recognise_with_key(window));
    draw_frame(window);
    const std::string recognised = view().recognised.ocr()->shown.result->text;
    ASSERT_NE(recognised.find("lumetra@example.com"), std::string::npos) << recognised;

    // With text selected the mark bar floats beside it: red, then underline, marks it in red;
    // one Ctrl+Z takes the mark off and the result stays.
    xdotool({"key", "ctrl+a"});
    ASSERT_TRUE(wait_until([&] { return capture_view::selected_layer_text(*view().recognised.ocr()).has_value(); }));
    click(window, "ocr-red");
    ASSERT_TRUE(wait_until([&] { return view().recognised.ocr()->mark_colour == 0xFF4B5Cu; }));
    click(window, "ocr-underline");
    ASSERT_TRUE(wait_until([&] { return !view().editing.editor().document.entries.empty(); })) << view().output.status_message();
    EXPECT_EQ(view().editing.editor().document.entries.back().object.style.color, 0xFF4B5Cu);
    if (const char* shot = std::getenv("LUMETRA_OCR_REVIEW_SHOT")) {
        (void)std::system((std::string("import -window root ") + shot + "-marks.png").c_str());
    }
    xdotool({"key", "ctrl+z"});
    ASSERT_TRUE(wait_until([&] { return view().editing.editor().document.entries.empty(); }));
    ASSERT_TRUE((view().recognised.ocr() != nullptr));

    // Ctrl+F opens the bar with its query field focused; the typed word is found twice.
    xdotool({"key", "ctrl+f"});
    ASSERT_TRUE(wait_until([&] { return view().recognised.ocr() && view().recognised.ocr()->find.has_value(); }));
    xdotool({"type", "--delay", "30", "line"});
    ASSERT_TRUE(wait_until([&] { return capture_view::capture_find_status(view()).total == 2; }))
        << (view().recognised.ocr() && view().recognised.ocr()->find ? view().recognised.ocr()->find->query : std::string("no bar"));
    EXPECT_EQ(capture_view::capture_find_status(view()).current_number, 1u);
    xdotool({"key", "F3"});
    ASSERT_TRUE(wait_until([&] { return capture_view::capture_find_status(view()).current_number == 2; }));
    draw_frame(window);
    const auto bar = texts_under(window, "ocr-find-bar");
    EXPECT_NE(std::ranges::find(bar, "2 / 2"), bar.end()) << ::testing::PrintToString(bar);
    if (const char* shot = std::getenv("LUMETRA_OCR_REVIEW_SHOT")) {
        (void)std::system((std::string("import -window root ") + shot + "-find.png").c_str());
    }
    xdotool({"key", "Escape"});
    ASSERT_TRUE(wait_until([&] { return view().recognised.ocr() && !view().recognised.ocr()->find; }));

    // The review lists the address; Space ticks it and the mosaic button covers it.
    click(window, "ocr-sensitive-open");
    ASSERT_TRUE(wait_until([&] { return view().recognised.ocr() && view().recognised.ocr()->sensitive.has_value(); }));
    ASSERT_EQ(view().recognised.ocr()->sensitive->review.matches.size(), 1u);
    xdotool({"key", "space"});
    ASSERT_TRUE(wait_until([&] { return view().recognised.ocr()->sensitive->review.ticked == std::vector<bool>{true}; }));
    draw_frame(window);
    if (const char* shot = std::getenv("LUMETRA_OCR_REVIEW_SHOT")) {
        (void)std::system((std::string("import -window root ") + shot + "-review.png").c_str());
    }
    click(window, "ocr-sensitive-mosaic");
    ASSERT_TRUE(wait_until([&] { return !(view().recognised.ocr() != nullptr); })) << view().output.status_message();
    EXPECT_EQ(view().output.status_message(), "Selected regions applied; one undo restores them");
    ASSERT_EQ(view().editing.editor().document.entries.size(), 1u);

    xdotool({"key", "Return"});
    ASSERT_TRUE(wait_until([&] { return !resident.pngs.empty(); }));
    const auto& copied = resident.pngs.back();
    ASSERT_EQ(copied.width, area.width);
    // Read again, the copy keeps its other lines and has lost the address.
    const auto again = ocr::recognize_text(copied, ocr::OcrProvider::Ppocr, ocr::OcrProfile::Tiny,
                                           services.environment, core::CancelToken{});
    ASSERT_TRUE(again) << again.error().message().en;
    EXPECT_NE(again->text.find("Second line"), std::string::npos) << again->text;
    EXPECT_EQ(again->text.find("example"), std::string::npos) << again->text;
    EXPECT_EQ(again->text.find('@'), std::string::npos) << again->text;
}

}  // namespace
}  // namespace brivanta::capture_window
