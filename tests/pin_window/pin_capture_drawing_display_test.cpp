// A capture's drawing handed to a pin stays editable there: the pin shows the capture's own
// pixels with the document over them, drawn over the full frozen capture; its content snapshots
// give back the very objects they took; and the drawing survives a save, a close and a restore.
#include <gtest/gtest.h>

#include <filesystem>

#include "annotation/editor/editor.hpp"
#include "annotation/editor/operations.hpp"
#include "annotation/editor/pointer.hpp"
#include "annotation/editor/render_list.hpp"
#include "pin/document_snapshot.hpp"
#include "pin/object_restore.hpp"
#include "pin/pin_capture_source.hpp"
#include "pin/raster_document_restore.hpp"
#include "pin/workspace/asset_names.hpp"
#include "pin/workspace/workspace_store.hpp"
#include "pin_window/pin_annotation.hpp"
#include "pin_window/pin_content_snapshot.hpp"
#include "pin_window/pin_context.hpp"
#include "pin_window/pin_opener.hpp"
#include "pin_window/pin_output.hpp"
#include "pin_window/pin_process.hpp"
#include "pin_window/pin_record_sync.hpp"
#include "pin_window/pin_restore.hpp"
#include "pin_window/pin_view.hpp"
#include "render/scene_build.hpp"
#include "render/scene_paint.hpp"
#include "support/pattern_image.hpp"
#include "support/temp_data_dir.hpp"
#include "ui/display_fixture.hpp"

namespace brivanta::pin_window {
namespace {

constexpr std::int32_t kLeft = 40;
constexpr std::int32_t kTop = 10;
constexpr std::uint32_t kWidth = 160;
constexpr std::uint32_t kHeight = 100;
// The selection inside the capture, away from every edge and not square.
const image::PixelRect kArea{30, 20, 70, 40};

std::shared_ptr<const image::BgraImage> capture_pixels() {
    return std::make_shared<const image::BgraImage>(::brivanta::testing::asymmetric_pattern(kWidth, kHeight));
}

// The selection's pixels cut straight from the capture.
image::BgraImage area_of(const image::BgraImage& capture) {
    image::BgraImage area;
    area.width = kArea.width;
    area.height = kArea.height;
    for (std::uint32_t y = 0; y < kArea.height; ++y) {
        const auto* row = &capture.pixels[(std::size_t{kArea.y + y} * kWidth + kArea.x) * 4];
        area.pixels.insert(area.pixels.end(), row, row + std::size_t{kArea.width} * 4);
    }
    return area;
}

void drag(annotation::AnnotationEditor& editor, annotation::Point from, annotation::Point to) {
    annotation::editor_pointer_down(editor, from, 3);
    annotation::editor_pointer_move(editor, {(from.x + to.x) / 2, (from.y + to.y) / 2});
    annotation::editor_pointer_up(editor, to);
}

class PinCaptureDrawingTest : public ui::testing::UiDisplayTest {
protected:
    void SetUp() override {
        UiDisplayTest::SetUp();
        capture_ = capture_pixels();
        auto source = pin::build_pin_capture_source(kLeft, kTop, kWidth, kHeight, std::nullopt,
                                                    {{ui::RenderImage::create({capture_}), {0, 0, kWidth, kHeight}}});
        ASSERT_TRUE(source) << source.error().message().zh;
        source_ = std::move(*source);
        // The capture's editor: its canvas is the whole capture, its area the selection. A
        // rectangle inside the selection, then a pen stroke undone (one redo step waits).
        editor_ = annotation::new_annotation_editor({0, 0, kWidth, kHeight},
                                                    annotation::EditorRect{30, 20, 70, 40});
        annotation::editor_set_tool(editor_, annotation::Tool::Rectangle);
        drag(editor_, {40, 28}, {85, 50});
        annotation::editor_set_tool(editor_, annotation::Tool::Pen);
        drag(editor_, {35, 55}, {95, 52});
        annotation::editor_undo(editor_);
        auto metadata = pin::describe_capture_source(*source_, kArea, std::nullopt);
        ASSERT_TRUE(metadata) << metadata.error().message().zh;
        auto document = pin::snapshot_capture_document_with_source(editor_, kWidth, kHeight, *metadata);
        ASSERT_TRUE(document) << document.error().message().zh;
        document_ = std::move(*document);

        PinContext context;
        context.data_dir = data_.path();
        context.workspace_root = pin::pin_workspace_root(data_.path());
        context.runtime_dir = data_.path() / "runtime";
        context.restore_closed_pins = true;
        app_->set_global(std::move(context));
    }

    // The selection with the capture's drawing, rendered the way the capture window renders it.
    image::BgraImage expected_drawn() const {
        render::SceneSource source;
        source.images.push_back({capture_, {0, 0, kWidth, kHeight}});
        source.canvas = {0, 0, kWidth, kHeight};
        const auto scene = render::build_scene(render::new_empty_scene(), annotation::editor_render_objects(editor_), source);
        auto drawn = render::render_scene_region(*scene, source, kArea);
        EXPECT_TRUE(drawn);
        return drawn ? std::move(*drawn) : image::BgraImage{};
    }

    // Opens the hand-over's pin and answers its window once it was first presented.
    ui::WindowHandle open_handed_over() {
        CapturePinRequest request;
        request.image = std::make_shared<const image::BgraImage>(area_of(*capture_));
        request.x = kLeft + static_cast<std::int32_t>(kArea.x);
        request.y = kTop + static_cast<std::int32_t>(kArea.y);
        request.document = document_;
        request.source = source_;
        std::optional<core::Result<ShownCapturePin>> shown;
        request.presented = [this, &shown](core::Result<ShownCapturePin> result) {
            shown = std::move(result);
            return accepted_;
        };
        auto opened = open_capture_pin(*app_, {}, std::move(request));
        EXPECT_TRUE(opened) << opened.error().message().zh;
        EXPECT_TRUE(wait_until([&] { return shown.has_value(); }));
        EXPECT_TRUE(shown && *shown) << (shown && !*shown ? shown->error().message().zh : "");
        return shown && *shown ? (*shown)->handle : ui::WindowHandle{};
    }

    template <class F> void with_pin(ui::WindowHandle handle, F f) {
        const auto ran = app_->update_root<PinView>(handle, [&](PinView& view, ui::Window& window) {
            f(view, window);
            return true;
        });
        EXPECT_TRUE(ran.value_or(false));
    }

    std::optional<pin::PinRecord> stored_record() const {
        auto workspace = pin::open_and_load_pin_workspace(pin::pin_workspace_root(data_.path()));
        if (!workspace || workspace->pins.size() != 1) return std::nullopt;
        return workspace->pins.front();
    }

    testing::TempDataDir data_;
    // What the capture answers to the pin's first presentation.
    bool accepted_ = true;
    std::shared_ptr<const image::BgraImage> capture_;
    std::shared_ptr<const pin::PinCaptureSource> source_;
    annotation::AnnotationEditor editor_;
    pin::WireRasterDocument document_;
};

TEST_F(PinCaptureDrawingTest, TheDrawingStaysEditableOverTheCapturesOwnPixels) {
    const ui::WindowHandle pin = open_handed_over();
    ASSERT_TRUE(app_->window(pin));
    const auto plain = area_of(*capture_);
    const auto drawn = expected_drawn();
    ASSERT_NE(drawn.pixels, plain.pixels) << "the rectangle shows inside the selection";
    with_pin(pin, [&](PinView& view, ui::Window& window) {
        EXPECT_EQ(window.physical_bounds(), (platform::PhysicalRect{70, 30, 70, 40})) << "where the selection was";
        EXPECT_EQ(view.base()->pixels, plain.pixels);
        EXPECT_EQ(view.annotations().capture_source(), source_) << "the capture itself, not a copy";
        ASSERT_TRUE(view.annotations().layer());
        EXPECT_EQ(view.annotations().layer()->visible, kArea);
        EXPECT_EQ(view.output_frame()->pixels, drawn.pixels);
        // The capture's history came along: redo brings the pen stroke back, two undos leave the
        // plain pixels.
        ASSERT_EQ(view.annotations().layer()->editor.document.entries.size(), 1u);
        step_pin_history(view, window, true);
        EXPECT_EQ(view.annotations().layer()->editor.document.entries.size(), 2u);
        step_pin_history(view, window, false);
        step_pin_history(view, window, false);
        EXPECT_EQ(view.output_frame()->pixels, plain.pixels);
        step_pin_history(view, window, true);
        EXPECT_EQ(view.output_frame()->pixels, drawn.pixels);
    });
}

// The pin's outputs draw its drawing over the capture: at 1:1 exactly what the pin shows; with
// every object undone, the plain selection at any zoom and under a lasso (the layer's last scene
// is not drawn).
TEST_F(PinCaptureDrawingTest, TheOutputDrawsWhatThePinShows) {
    const ui::WindowHandle pin = open_handed_over();
    ASSERT_TRUE(app_->window(pin));
    const auto exported = [](const PinView& view, float zoom) {
        PinExportInput input = pin_export_input(view);
        input.zoom = zoom;
        auto request = build_pin_export_request(input);
        EXPECT_TRUE(request) << request.error().message().zh;
        auto image = request ? render_pin_export_image(*request) : request.error();
        EXPECT_TRUE(image) << image.error().message().zh;
        return image ? **image : image::BgraImage{};
    };
    with_pin(pin, [&](PinView& view, ui::Window& window) {
        EXPECT_EQ(exported(view, 1.0f).pixels, expected_drawn().pixels);
        EXPECT_EQ(exported(view, 2.0f).width, 2 * kArea.width);
        step_pin_history(view, window, false);
        const auto plain = area_of(*capture_);
        EXPECT_EQ(exported(view, 1.0f).pixels, plain.pixels);
        const auto doubled = exported(view, 2.0f);
        ASSERT_EQ(doubled.height, 2 * kArea.height);
        for (std::uint32_t j = 0; j < doubled.height; ++j) {
            for (std::uint32_t i = 0; i < doubled.width; ++i) {
                const auto* got = &doubled.pixels[(std::size_t{j} * doubled.width + i) * 4];
                const auto* want = &plain.pixels[(std::size_t{j / 2} * kArea.width + i / 2) * 4];
                ASSERT_TRUE(std::equal(got, got + 4, want)) << i << "," << j;
            }
        }
        // A lasso around the whole selection keeps it as it is.
        const float left = static_cast<float>(kArea.x) - 5, top = static_cast<float>(kArea.y) - 5;
        const float right = static_cast<float>(kArea.x + kArea.width) + 5;
        const float bottom = static_cast<float>(kArea.y + kArea.height) + 5;
        const std::vector<core::PointF> around{{left, top}, {right, top}, {right, bottom}, {left, bottom}};
        view.annotations().layer()->editor.lasso_result = annotation::build_lasso_mask(around);
        ASSERT_TRUE(view.annotations().layer()->editor.lasso_result);
        EXPECT_EQ(exported(view, 1.0f).pixels, plain.pixels);
    });
}

// A pin whose capture no longer takes it (its window gone or no longer waiting) does not stay on
// screen as an orphan: it is taken down and its record goes with it.
TEST_F(PinCaptureDrawingTest, APinTheCaptureRefusesIsTakenDownWithItsRecord) {
    accepted_ = false;
    const ui::WindowHandle pin = open_handed_over();
    EXPECT_TRUE(wait_until([&] { return app_->window(pin) == nullptr; })) << "the refused pin closed";
    EXPECT_TRUE(wait_until([&] {
        auto workspace = pin::open_and_load_pin_workspace(pin::pin_workspace_root(data_.path()));
        return workspace && workspace->pins.empty();
    })) << "no record of it stays in the workspace";
}

TEST_F(PinCaptureDrawingTest, ASnapshotGivesBackTheVeryObjectsItTook) {
    const ui::WindowHandle pin = open_handed_over();
    ASSERT_TRUE(app_->window(pin));
    with_pin(pin, [&](PinView& view, ui::Window&) {
        const auto base = view.base();
        const auto current = view.current_frame();
        const auto layer = view.annotations().layer();
        const auto metadata = view.annotations().capture_metadata();
        ASSERT_TRUE(metadata);

        restore_pin_content(view, snapshot_pin_content(view));
        EXPECT_EQ(view.base(), base);
        EXPECT_EQ(view.current_frame(), current);
        EXPECT_EQ(view.annotations().layer(), layer);
        EXPECT_EQ(view.annotations().capture_source(), source_);
        EXPECT_EQ(view.annotations().capture_metadata(), metadata);
        EXPECT_EQ(view.content().adjustments(), pin::WireAdjustments{});

        // Taken while the pin had its layer, restored after the pin dropped it and its capture:
        // the layer comes back and the pin shows the drawing again.
        PinContentSnapshot kept = snapshot_pin_content(view);
        view.annotations().drop_layer();
        view.annotations().drop_capture();
        view.annotation_changed();
        EXPECT_EQ(view.output_frame(), current);
        restore_pin_content(view, std::move(kept));
        EXPECT_EQ(view.annotations().layer(), layer);
        EXPECT_EQ(view.annotations().capture_source(), source_);
        EXPECT_EQ(view.output_frame(), layer->frame);
    });
}

TEST_F(PinCaptureDrawingTest, TheDrawingSurvivesCloseAndRestoreWithItsCapture) {
    const ui::WindowHandle pin = open_handed_over();
    ASSERT_TRUE(app_->window(pin));
    // The record takes the document with the capture's description and the capture itself.
    ASSERT_TRUE(wait_until([&] {
        auto record = stored_record();
        return record && record->raster_document && record->original_file;
    }));
    const auto record = stored_record();
    ASSERT_TRUE(record->raster_document->capture_source);
    EXPECT_EQ(record->raster_document->width, kWidth);
    EXPECT_EQ(record->raster_document->height, kHeight);
    const auto& content = record->raster_document->capture_source->content;
    EXPECT_EQ((image::PixelRect{content[0], content[1], content[2], content[3]}), kArea);

    with_pin(pin, [](PinView& view, ui::Window& window) {
        request_pin_close(view, window);
    });
    ASSERT_TRUE(wait_until([&] { return !app_->window(pin); }));
    const auto closed = stored_record();
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->status, pin::kPinStatusClosed);
    EXPECT_EQ(closed->image_file, record->image_file) << "the unchanged drawing is not published again";
    EXPECT_EQ(closed->original_file, record->original_file);
    // Keeps the event loop alive once the restored pin is the only window.
    open({0, 0, 20, 20}, [](ui::Window&) { return ui::div(); });
    auto restored = restore_workspace_pin(*app_, record->id);
    ASSERT_TRUE(restored) << restored.error().message().zh;
    const ui::WindowHandle again = app_->windows().back();
    const auto drawn = expected_drawn();
    with_pin(again, [&](PinView& view, ui::Window& window) {
        ASSERT_TRUE(view.annotations().layer());
        ASSERT_TRUE(view.annotations().capture_source());
        EXPECT_EQ(view.annotations().layer()->visible, kArea);
        EXPECT_EQ(view.output_frame()->pixels, drawn.pixels);
        EXPECT_EQ(view.annotations().layer()->editor.document.entries.size(), 1u);
        step_pin_history(view, window, false);
        EXPECT_EQ(view.output_frame()->pixels, area_of(*capture_).pixels);
    });
}

// Each save of a new stroke publishes a new snapshot; the capture archive published first stays
// the record's original, the very file, not written again.
TEST_F(PinCaptureDrawingTest, SavingANewStrokeKeepsTheCaptureArchive) {
    const ui::WindowHandle pin = open_handed_over();
    ASSERT_TRUE(app_->window(pin));
    ASSERT_TRUE(wait_until([&] {
        auto record = stored_record();
        return record && record->raster_document && record->original_file;
    }));
    const auto first = *stored_record();
    const auto archive = pin::pin_workspace_root(data_.path()) / "pins" / *first.original_file;
    const auto written = std::filesystem::last_write_time(archive);

    std::size_t objects = first.raster_document->objects.size();
    // Pressed clear of every object drawn so far, so each drag draws a new rectangle.
    for (const float x : {35.0f, 65.0f}) {
        with_pin(pin, [x](PinView& view, ui::Window&) {
            ASSERT_TRUE(view.annotations().layer());
            auto& editor = view.annotations().layer()->editor;
            annotation::editor_set_tool(editor, annotation::Tool::Rectangle);
            drag(editor, {x, 22}, {x + 20, 30});
            view.annotation_edited();
        });
        // The document itself is stored anew with the stroke.
        ++objects;
        ASSERT_TRUE(wait_until([&] {
            auto record = stored_record();
            return record && record->raster_document && record->raster_document->objects.size() == objects;
        }));
        const auto record = *stored_record();
        EXPECT_EQ(record.original_file, first.original_file);
        EXPECT_EQ(std::filesystem::last_write_time(archive), written);
    }
}

TEST_F(PinCaptureDrawingTest, ACaptureWhosePartsDisagreeOpensNoPin) {
    auto request = [&] {
        PinOpenRequest open;
        open.image = std::make_shared<const image::BgraImage>(area_of(*capture_));
        auto document = pin::restore_pin_raster_document(document_, pin::installed_font_family);
        EXPECT_TRUE(document);
        open.annotations = std::move(*document);
        open.capture_source = source_;
        open.capture_metadata = document_.capture_source;
        open.exact_placement = true;
        return open;
    };
    const std::size_t windows = app_->windows().size();

    auto one_pixel_off = request();
    auto changed = *one_pixel_off.image;
    changed.pixels[(5 * kArea.width + 7) * 4] ^= 1;
    one_pixel_off.image = std::make_shared<const image::BgraImage>(std::move(changed));
    auto differs = open_raster_pin(*app_, std::move(one_pixel_off));
    ASSERT_FALSE(differs);
    EXPECT_EQ(differs.error().message().zh, "截图贴图兼容帧与不可变来源像素不一致");

    auto adjusted = request();
    adjusted.setup.adjustments.brightness = 10;
    auto refused = open_raster_pin(*app_, std::move(adjusted));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().zh, "截图贴图完整来源、兼容帧与文档不匹配");

    auto no_source = request();
    no_source.capture_source.reset();
    auto alone = open_raster_pin(*app_, std::move(no_source));
    ASSERT_FALSE(alone);
    EXPECT_EQ(alone.error().message().zh, "截图贴图完整来源、兼容帧与文档不匹配");
    EXPECT_EQ(app_->windows().size(), windows);
}

}  // namespace
}  // namespace brivanta::pin_window
