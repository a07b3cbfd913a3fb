#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "capture_view/recognition/capture_recognition.hpp"
#include "capture_view/recognition/ocr_result_layer.hpp"
#include "capture_window_display_fixture.hpp"
#include "clipboard/clipboard_write.hpp"
#include "../ui/xdotool.hpp"

// The result panel's full-text editor as a user meets it: "Edit full text" opens it with the
// keyboard, typed keys go into it and never to the capture's shortcuts, a key that comes after the
// painted result changed is dropped until the next frame, a press on the text counts only when its
// real release completes it, and the result view's buttons act only on the release of their own
// press.
namespace brivanta::capture_window {
namespace {

using ui::testing::xdotool;

std::string at(float v) { return std::to_string(static_cast<int>(std::lround(v))); }

class KeptTexts final : public clipboard::ResidentClipboard {
public:
    core::Result<bool> take_clipboard(std::span<const platform::ClipboardItem> items) override {
        for (const auto& item : items) {
            if (item.mime_type.starts_with("text/plain")) {
                texts.emplace_back(item.bytes.begin(), item.bytes.end());
                break;
            }
        }
        return true;
    }
    std::vector<std::string> texts;
};

ocr::OcrResult two_lines() {
    ocr::OcrResult result;
    result.text = "First line\nSecond line";
    result.lines = {ocr::OcrLine{"First line", ocr::OcrBox{10, 10, 120, 20}, std::nullopt, false, {}},
                    ocr::OcrLine{"Second line", ocr::OcrBox{10, 40, 130, 20}, std::nullopt, false, {}}};
    return result;
}

class CaptureOcrEditorDisplay : public testing::CaptureWindowDisplayTest {
protected:
    core::PointF centre_of(ui::Window& window, std::string_view id) {
        draw_frame(window);
        const auto centre = root().ocr_panel_registry()->find(id);
        EXPECT_TRUE(centre) << id;
        return centre ? core::PointF{centre->x, centre->y} : core::PointF{};
    }
    void click_control(ui::Window& window, std::string_view id) {
        const auto c = centre_of(window, id);
        xdotool({"mousemove", at(c.x), at(c.y), "click", "1"});
        spin(50);
        draw_frame(window);
    }
    toolbar::TextFieldModel* editor() {
        auto* s = view().recognised.ocr();
        return s && s->full_text.is_open() ? &s->full_text.field()->model() : nullptr;
    }
};

TEST_F(CaptureOcrEditorDisplay, TypingGoesToTheEditorWhileItHoldsTheLeaseAndTheGuardsRefuseStalePresses) {
    KeptTexts resident;
    ui::Window& window = open_capture_window(plain_canvas(), image::PixelRect{60, 100, 360, 200}, recognition_services(resident));
    view().switches.set_key_hints_setting(false);
    draw_frame(window);
    capture_view::install_capture_ocr_result(view(), two_lines(), false);
    draw_frame(window);

    click_control(window, "ocr-panel-edit");
    ASSERT_TRUE(wait_until([&] {
        draw_frame(window);
        return editor() != nullptr;
    }));
    draw_frame(window);
    EXPECT_EQ(view().output.status_message(), "Editing full text · Copy all uses the edited text");

    // R would recognise the area and the other letters choose tools: in the editor they are text.
    xdotool({"type", " rect"});
    ASSERT_TRUE(wait_until([&] {
        draw_frame(window);
        return editor()->text() == "First line\nSecond line rect";
    })) << editor()->text();
    EXPECT_EQ(view().editing.editor().tool, annotation::Tool::Crop);
    EXPECT_FALSE(capture_view::running_recognition(view()));
    EXPECT_EQ(view().recognised.ocr()->shown.result->text, "First line\nSecond line");

    // The painted result changes (its boxes shown) before a key arrives: the key is dropped, and
    // heard again once a frame painted the result as it is.
    view().recognised.ocr()->panel.set_boxes_visible(true);
    window.dispatch_input(ui::KeyDownEvent{"q", "q", {}, false});
    EXPECT_EQ(editor()->text(), "First line\nSecond line rect");
    draw_frame(window);
    window.dispatch_input(ui::KeyDownEvent{"q", "q", {}, false});
    EXPECT_EQ(editor()->text(), "First line\nSecond line rectq");

    // A release while the real button is still down (a synthetic one) does not place the caret.
    editor()->select_range(0, 0);
    draw_frame(window);
    const auto text_area = centre_of(window, "ocr-result-editor-area");
    xdotool({"mousemove", at(text_area.x + 100), at(text_area.y - 40), "mousedown", "1"});
    spin(50);
    ASSERT_TRUE(view().recognised.ocr()->lease_cell->pending_press());
    window.dispatch_input(ui::MouseUpEvent{ui::MouseButton::left, {text_area.x + 100, text_area.y - 40}, {}, 1, 0});
    EXPECT_FALSE(view().recognised.ocr()->lease_cell->pending_press());
    xdotool({"mouseup", "1"});
    spin(50);
    draw_frame(window);
    EXPECT_EQ(editor()->selection_end(), 0u);
    // A real click past the end of the text puts the caret at its end.
    xdotool({"click", "1"});
    ASSERT_TRUE(wait_until([&] {
        draw_frame(window);
        return editor()->selection_start() == editor()->text().size();
    })) << editor()->selection_start();

    // Pressed on "Copy all", released on "Back to capture": nothing happens.
    const auto copy = centre_of(window, "ocr-copy"), close = centre_of(window, "ocr-close");
    xdotool({"mousemove", at(copy.x), at(copy.y), "mousedown", "1", "mousemove", at(close.x), at(close.y), "mouseup", "1"});
    spin(100);
    draw_frame(window);
    EXPECT_TRUE(resident.texts.empty());
    ASSERT_TRUE(editor());

    if (const char* shot = std::getenv("LUMETRA_OCR_EDITOR_SHOT")) {
        (void)std::system((std::string("import -window root ") + shot).c_str());
    }

    // A whole click copies the edited text, and the capture stays open.
    click_control(window, "ocr-copy");
    ASSERT_TRUE(wait_until([&] { return !resident.texts.empty(); })) << view().output.status_message();
    EXPECT_EQ(resident.texts.back(), "First line\nSecond line rectq");

    // Collapsing keeps the edit for the panel's "Copy all".
    click_control(window, "ocr-edit-fulltext");
    ASSERT_TRUE(wait_until([&] { return editor() == nullptr; }));
    EXPECT_EQ(view().recognised.ocr()->full_text.edited_text(), "First line\nSecond line rectq");
}

// A recognised text with Markdown structure reads as its rendered page in the Paragraphs view.
TEST_F(CaptureOcrEditorDisplay, AMarkdownTableIsShownRendered) {
    KeptTexts resident;
    ui::Window& window = open_capture_window(plain_canvas(), image::PixelRect{60, 100, 360, 200}, recognition_services(resident));
    view().switches.set_key_hints_setting(false);
    draw_frame(window);
    ocr::OcrResult result;
    result.text = "| Name | Qty |\n| --- | --- |\n| Bolt | 12 |";
    result.lines = {ocr::OcrLine{"| Name | Qty |", ocr::OcrBox{10, 10, 120, 20}, std::nullopt, false, {}},
                    ocr::OcrLine{"| --- | --- |", ocr::OcrBox{10, 40, 120, 20}, std::nullopt, false, {}},
                    ocr::OcrLine{"| Bolt | 12 |", ocr::OcrBox{10, 70, 120, 20}, std::nullopt, false, {}}};
    capture_view::install_capture_ocr_result(view(), std::move(result), false);
    ASSERT_TRUE(wait_until([&] {
        draw_frame(window);
        return !texts_under(window, "ocr-markdown-preview").empty();
    })) << view().recognised.ocr()->filter.any_line_excluded() << view().recognised.markdown().text().has_value()
        << view().recognised.markdown().preview().has_value();
    const auto cells = texts_under(window, "ocr-markdown-preview");
    EXPECT_NE(std::ranges::find(cells, "Bolt"), cells.end()) << ::testing::PrintToString(cells);
    EXPECT_EQ(std::ranges::find(cells, "| Bolt | 12 |"), cells.end());
    if (const char* shot = std::getenv("LUMETRA_OCR_MARKDOWN_SHOT")) {
        (void)std::system((std::string("import -window root ") + shot).c_str());
    }
}

}  // namespace
}  // namespace brivanta::capture_window
