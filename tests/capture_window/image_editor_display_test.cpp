// The image editor windows a capture hands a picture to: a normal window titled for the editor,
// showing the picture pixel for pixel, living on after the capture that opened it, and asking
// once before it closes on unsaved changes.
#include <gtest/gtest.h>

#include "capture_view/editor_setup.hpp"
#include "capture_window/capture_window_display_fixture.hpp"
#include "capture_window/image_editor_window.hpp"
#include "support/pattern_image.hpp"

namespace brivanta::capture_window {
namespace {

// The base fixture brings the application, the capture window and the waiting helpers. This class
// adds a way to tell editors from the capture window, since both have a CaptureWindowRoot and
// stand in the same window list.
class ImageEditorDisplayTest : public testing::CaptureWindowDisplayTest {
protected:
    // The open editor windows' handles, in the order they opened.
    std::vector<ui::WindowHandle> editors() {
        std::vector<ui::WindowHandle> found;
        for (const auto handle : app_->windows()) {
            // A window whose root gives no answer yields no value and counts as no editor.
            if (app_->update_root<CaptureWindowRoot>(handle, [](CaptureWindowRoot& r, ui::Window&) {
                    return r.is_image_editor();
                }).value_or(false)) {
                found.push_back(handle);
            }
        }
        return found;
    }
};

TEST_F(ImageEditorDisplayTest, ATranslatedPictureOpensInAnEditorThatOutlivesTheCapture) {
    open_capture_window(plain_canvas(), image::PixelRect{100, 100, 300, 200}, {});
    const image::BgraImage picture = ::brivanta::testing::asymmetric_pattern(300, 200);
    ASSERT_TRUE(root().open_translated_picture(picture, {100, 100, 300, 200}));
    const auto opened = editors();
    ASSERT_EQ(opened.size(), 1u);
    ui::Window& editor = *app_->window(opened.front());
    EXPECT_EQ(editor.title(), "Lumetra · Image editor");
    // The checks below wait for a first presented frame, so they look at a window that has already
    // drawn.
    ASSERT_TRUE(wait_until([&] { return editor.present_serial() > 0; }));

    // The editor's canvas holds the picture itself, a copy apart from the capture's.
    (void)app_->update_root<CaptureWindowRoot>(opened.front(), [&](CaptureWindowRoot& r, ui::Window&) {
        const auto& images = r.view().frozen.source().images;
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(images.front().image->pixels, picture.pixels);
        // The capture handed over an area at (100, 100), yet the editor's selection starts at (0,
        // 0): its canvas is the picture alone and keeps nothing of the screen position.
        EXPECT_EQ(capture_view::selection_rect(r.view()), (image::PixelRect{0, 0, 300, 200}));
    });

    // The capture ends; the editor stays.
    root().close_window();
    // The window may leave the application's list some time after the call, so the handle is
    // looked up again on each turn.
    ASSERT_TRUE(wait_until([&] { return app_->window(handle_) == nullptr; }));
    // The event loop runs a little longer, so that an editor tied to the capture would have time
    // to disappear before the count.
    spin(50);
    EXPECT_EQ(editors().size(), 1u);
}

TEST_F(ImageEditorDisplayTest, ClosingWithUnsavedChangesIsRefusedOnceThenGoes) {
    auto handle = open_image_editor_window(*app_, ::brivanta::testing::asymmetric_pattern(64, 48), std::nullopt, {});
    ASSERT_TRUE(handle) << handle.error().message().en;
    ui::Window& editor = *app_->window(*handle);
    ASSERT_TRUE(wait_until([&] { return editor.present_serial() > 0; }));
    const auto close_request = [&] {
        return app_->update_root<CaptureWindowRoot>(*handle, [](CaptureWindowRoot& r, ui::Window&) {
            return r.request_editor_close();
        });
    };
    const auto status = [&] {
        return app_->update_root<CaptureWindowRoot>(*handle, [](CaptureWindowRoot& r, ui::Window&) {
            return r.view().output.status_message();
        }).value_or("");
    };
    const std::string warning = "Unsaved changes: press Esc or close again to discard; Ctrl+C copies, Ctrl+S saves.";
    // Raises the document's revision by one without drawing anything, which is enough for the
    // document to count as changed.
    const auto change = [&] {
        (void)app_->update_root<CaptureWindowRoot>(*handle, [](CaptureWindowRoot& r, ui::Window&) {
            capture_view::testing::set_document_revision(r.view().editing, r.view().editing.editor().document.revision + 1);
        });
    };
    change();
    // The fallback is the opposite of the expected answer here and two lines down, so a window
    // that cannot be reached fails the test instead of passing as a refusal or a consent.
    EXPECT_EQ(close_request().value_or(true), false);
    EXPECT_EQ(status(), warning);
    EXPECT_EQ(close_request().value_or(false), true);
    ASSERT_TRUE(wait_until([&] { return app_->window(*handle) == nullptr; }));

    // Escape asks the same, and the editor takes commands again after a refusal.
    handle = open_image_editor_window(*app_, ::brivanta::testing::asymmetric_pattern(64, 48), std::nullopt, {});
    // The helpers above capture the handle by reference, so from here on status and change act on
    // this second window.
    ASSERT_TRUE(handle);
    ui::Window& second = *app_->window(*handle);
    ASSERT_TRUE(wait_until([&] { return second.present_serial() > 0; }));
    change();
    const auto escape = [&] {
        // Posted input is handled by the event loop, so the key has no effect until the loop has
        // run.
        second.post_input(ui::KeyDownEvent{"escape", "", {}, false}, ui::kRealInput);
        spin(50);
    };
    escape();
    ASSERT_NE(app_->window(*handle), nullptr);
    EXPECT_EQ(status(), warning);
    // The revision moves past the one already warned about, so the next Escape warns again and
    // only the one after it closes.
    change();
    escape();
    ASSERT_NE(app_->window(*handle), nullptr) << "a new change is warned about again";
    escape();
    EXPECT_TRUE(wait_until([&] { return app_->window(*handle) == nullptr; }));
}

// 5000 × 6401 is 32,005,000 pixels, just over the 32,000,000 allowed, with both sides well under
// 65535. The buffer stays empty, which spares about 128 MB for a picture that is refused anyway.
TEST_F(ImageEditorDisplayTest, APictureTooLargeForTheCanvasOpensNothing) {
    image::BgraImage huge;
    huge.width = 5000;
    huge.height = 6401;
    const auto before = app_->windows().size();
    auto handle = open_image_editor_window(*app_, std::move(huge), std::nullopt, {});
    ASSERT_FALSE(handle);
    EXPECT_EQ(handle.error().message().en, "Invalid image size, or over 32 megapixels / 65535 px per side");
    spin(20);
    EXPECT_EQ(app_->windows().size(), before);
}

}  // namespace
}  // namespace brivanta::capture_window
