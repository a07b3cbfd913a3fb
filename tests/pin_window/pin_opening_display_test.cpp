// Opening pins and what leaves them, in this process's UI app under Xvfb: the fit scale of a
// point's monitor, exact placement only on a monitor, a clipboard copy's recorded place and
// scale, image adjustments one job at a time, "Pin another copy", the file task of the pin-file
// modes, exports with hidden drawings and at the pin's zoom, and the save panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <vector>

#include "annotation/editor/operations.hpp"
#include "annotation/editor/pointer.hpp"
#include "capture_window/save_panel_fields.hpp"
#include "image/image_file_loading.hpp"
#include "image/png/save.hpp"
#include "pin/content/pin_adjustments.hpp"
#include "pin/workspace/asset_names.hpp"
#include "pin_window/pin_action_runner.hpp"
#include "pin_window/pin_annotation.hpp"
#include "pin_window/pin_bounds.hpp"
#include "pin_window/pin_context.hpp"
#include "pin_window/pin_drag.hpp"
#include "pin_window/pin_file_task.hpp"
#include "pin_window/pin_opener.hpp"
#include "pin_window/pin_process.hpp"
#include "pin_window/pin_view.hpp"
#include "platform/screen_grab.hpp"
#include "platform/window_system.hpp"
#include "settings/ui_language.hpp"
#include "support/pattern_image.hpp"
#include "support/temp_data_dir.hpp"
#include "ui/display_fixture.hpp"
#include "ui/xdotool.hpp"

namespace brivanta::pin_window {
namespace {

using brivanta::testing::asymmetric_pattern;

// Each test drives real pin windows through their handles: it opens a pin, lets shown() see the
// start-up through, then reads or changes the PinView through with_pin. Much of the work ends
// later than the call that starts it, so the tests poll with wait_until, mostly on busy(), before
// they check a result.
class PinOpeningTest : public ui::testing::UiDisplayTest {
protected:
    void SetUp() override {
        // The base goes first, since app_ is used below. Every path in the context comes from
        // data_, so quick saves and the pin workspace stay inside the test's own directory.
        UiDisplayTest::SetUp();
        PinContext context;
        context.data_dir = data_.path();
        context.places = {data_.path(), data_.path() / "quick"};
        context.workspace_root = pin::pin_workspace_root(data_.path());
        context.runtime_dir = data_.path() / "runtime";
        context.save_fields = [](bool light) { return capture_window::save_panel_text_fields(light); };
        app_->set_global(std::move(context));
    }

    // The image is taken by value and moved into shared const storage, so a test can keep its own
    // copy to compare with. The opener decides what x and y mean: a point to open at, or the top
    // left corner of a rectangle.
    PinOpenRequest request_at(image::BgraImage image, std::int32_t x, std::int32_t y) {
        PinOpenRequest request;
        request.image = std::make_shared<const image::BgraImage>(std::move(image));
        request.x = x;
        request.y = y;
        return request;
    }

    // The pin once its start-up ended: shown, and no longer insisting on its first rectangle.
    ui::WindowHandle shown(core::Result<ui::WindowHandle> opened) {
        // EXPECT with an early return, because gtest's ASSERT macros only work in functions that
        // return void. A failed opening gives back an empty handle.
        EXPECT_TRUE(opened) << opened.error().message().zh;
        if (!opened) return {};
        const ui::WindowHandle handle = *opened;
        // The window is looked up again on each poll rather than held, so one that has gone by
        // then reads as "not yet" instead of being a dangling pointer.
        EXPECT_TRUE(wait_until([&] {
            auto* window = app_->window(handle);
            if (!window || !window->is_visible() || busy(handle)) return false;
            auto& system = platform::window_system();
            const auto native = window->native_window();
            // The defaults make a missing property count as not ready: the pin must have written a
            // serial other than 0 and a Starting mark of exactly 0.
            return system.get_window_property(native, "Brivanta.Pin.PreparedSerial").value_or(0) != 0 &&
                   system.get_window_property(native, "Brivanta.Pin.Starting").value_or(1) == 0;
        }));
        return handle;
    }

    // Runs f on the handle's PinView and passes on what it returns, which may be nothing. An
    // ASSERT inside f leaves only f, so the test goes on after the call even when it failed.
    template <class F> auto with_pin(ui::WindowHandle handle, F f) {
        auto ran = app_->update_root<PinView>(handle, [&](PinView& view, ui::Window& window) { return f(view, window); });
        EXPECT_TRUE(ran);
        return std::move(ran).value();
    }

    // Three things keep a pin busy: a background job, an output such as a save, and an accepted
    // rectangle that the window has not taken yet. A pin that cannot be reached counts as busy, so
    // a wait for "not busy" cannot pass on a closed window.
    bool busy(ui::WindowHandle handle) {
        return app_->update_root<PinView>(handle, [](PinView& view, ui::Window&) {
                       return view.jobs().background() || view.jobs().output() || view.placement().pending().has_value();
                   })
            .value_or(true);
    }

    // Only starts the action. Callers wait on busy() before they read the result or start a step
    // that needs the pin free.
    void run(ui::WindowHandle handle, PinAction action) {
        with_pin(handle, [&](PinView& view, ui::Window& window) { run_pin_action(view, action, window); });
    }

    // Finds a new pin by difference: the caller lists the windows before it acts, and the first
    // unlisted window whose root is a PinView is returned. Windows with another root, such as the
    // save panel, give no value from update_root and are passed over.
    std::optional<ui::WindowHandle> newest_pin_other_than(const std::vector<ui::WindowHandle>& known) {
        for (const auto handle : app_->windows()) {
            if (std::find(known.begin(), known.end(), handle) != known.end()) continue;
            if (app_->update_root<PinView>(handle, [](PinView&, ui::Window&) { return true; }).value_or(false)) return handle;
        }
        return std::nullopt;
    }

    testing::TempDataDir data_;
};

// The independent fit: the largest scale up to 1 that leaves 16 pixels around the image.
float expected_fit(std::uint32_t width, std::uint32_t height, const platform::PhysicalRect& work) {
    // The 32 is 16 pixels on both sides. On a work area of 1280 by 800 an image of 2400 by 1500
    // gets min(1248 / 2400, 768 / 1500) = min(0.52, 0.512) = 0.512. The lower bound keeps the
    // scale above zero when the work area is 32 pixels or less across.
    return static_cast<float>(std::clamp(std::min((work.width - 32.0) / width, (work.height - 32.0) / height), 0.0001, 1.0));
}

TEST_F(PinOpeningTest, APointPinOpensAtItsMonitorsFitScaleAndARectPinExactlyOnlyOnAMonitor) {
    const auto work = work_area_at(50, 50);
    const float fit = expected_fit(2400, 1500, work);
    // At a fit of 1 the checks below could not tell a fitted pin from one at full size, so a
    // larger display ends the test here.
    ASSERT_LT(fit, 1.0f) << "the display must be smaller than the image";

    const auto at_point = shown(open_raster_pin_at_point(*app_, request_at(asymmetric_pattern(2400, 1500), 50, 50)));
    with_pin(at_point, [&](PinView& view, ui::Window& window) {
        EXPECT_FLOAT_EQ(view.zoom(), fit);
        EXPECT_TRUE(view.flags().window_shadow());
        // The window is the image size times the zoom, rounded to whole pixels: at 0.512, 2400
        // gives 1228.8 and so 1229. The float is widened before the product, so the expectation
        // rounds from the very value the pin holds.
        EXPECT_EQ(window.physical_bounds().width, std::lround(2400 * static_cast<double>(fit)));
        EXPECT_EQ(window.physical_bounds().height, std::lround(1500 * static_cast<double>(fit)));
    });

    // The rectangle opener takes x and y as the top left corner and the image's own pixels as the
    // size. A pin placed so is exact, at zoom 1, and has no shadow.
    const auto on_monitor = shown(open_raster_pin_in_rect(*app_, request_at(asymmetric_pattern(120, 80), 300, 300)));
    with_pin(on_monitor, [&](PinView& view, ui::Window& window) {
        EXPECT_TRUE(view.presentation().exact());
        EXPECT_FLOAT_EQ(view.zoom(), 1.0f);
        EXPECT_FALSE(view.flags().window_shadow());
        EXPECT_EQ(window.physical_bounds(), (platform::PhysicalRect{300, 300, 120, 80}));
    });

    // Outside every monitor the pin is neither exact nor at full size; it opens on the screen.
    const auto off_screen = shown(open_raster_pin_in_rect(*app_, request_at(asymmetric_pattern(2400, 1500), 9000, 9000)));
    with_pin(off_screen, [&](PinView& view, ui::Window&) {
        EXPECT_FALSE(view.presentation().exact());
        // The work area is asked for the same far point, so the expected scale follows whichever
        // monitor the platform picks for it.
        EXPECT_FLOAT_EQ(view.zoom(), expected_fit(2400, 1500, work_area_at(9000, 9000)));
        // The shadow goes with the opener and not with exactness: this pin is not exact, yet it
        // has none, just like the exact one above.
        EXPECT_FALSE(view.flags().window_shadow());
    });
}

// A 6-pixel-wide image keeps its aspect in the 24-pixel-wide window a pin never goes below: it
// stands unscaled in the middle, with padding either side, rather than stretched four times.
TEST_F(PinOpeningTest, AnImageThinnerThanTheSmallestWindowIsPaddedNotStretched) {
    const image::BgraImage thin = asymmetric_pattern(6, 256);
    const auto pin = shown(open_raster_pin_at_point(*app_, request_at(thin, 200, 200)));
    const auto bounds = with_pin(pin, [](PinView&, ui::Window& window) { return window.physical_bounds(); });
    // The 24 columns less the image's 6 leave 18, so 9 on either side: padding in columns 0 to 8,
    // the image in 9 to 14, padding again in 15 to 23. The checks below rest on this split, hence
    // the ASSERT.
    ASSERT_EQ(bounds, (platform::PhysicalRect{200, 200, 24, 256}));
    // Reads one row of the window from the screen itself, so the test sees what was painted and
    // not what the pin holds in memory. A failed grab gives an empty row, which the size check in
    // the wait below turns into another try. The fourth byte of a pixel is left out.
    const auto screen_row = [&](std::int32_t row) {
        std::vector<std::array<int, 3>> colours;
        if (auto shot = platform::snapshot_screen_rect({bounds.x, bounds.y + row, bounds.width, 1})) {
            const auto* p = (*shot)->row(0);
            for (std::int32_t x = 0; x < bounds.width; ++x) colours.push_back({p[x * 4], p[x * 4 + 1], p[x * 4 + 2]});
        }
        return colours;
    };
    // The image's rows lie packed, four bytes to a pixel. The row is widened to size_t first so
    // that the product is not computed in 32 bits.
    const auto image_at = [&](std::uint32_t x, std::uint32_t y) {
        const auto* p = &thin.pixels[(std::size_t{y} * thin.width + x) * 4];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    // The first row, one well inside and the last of the 256, so a picture shifted or scaled in
    // height shows up as well.
    for (const std::int32_t row : {0, 100, 255}) {
        SCOPED_TRACE(row);
        std::vector<std::array<int, 3>> seen;
        // The paint may reach the screen after the pin reports itself ready. The row that
        // satisfied the wait stays in seen and is the one checked below.
        ASSERT_TRUE(wait_until([&] {
            seen = screen_row(row);
            return seen.size() == 24 && seen[9] == image_at(0, static_cast<std::uint32_t>(row));
        }, 5000)) << "column 9 shows the image's first column";
        for (std::uint32_t x = 0; x < 6; ++x) EXPECT_EQ(seen[9 + x], image_at(x, static_cast<std::uint32_t>(row))) << x;
        // The outermost columns and the two that touch the image. Stretched four times, the
        // picture would put its columns 0, 2, 3 and 5 in these places, and each must differ from
        // all six image colours in the row.
        for (const std::size_t pad : {0u, 8u, 15u, 23u}) {
            for (std::uint32_t x = 0; x < 6; ++x) EXPECT_NE(seen[pad], image_at(x, static_cast<std::uint32_t>(row))) << pad;
        }
    }
}

TEST_F(PinOpeningTest, ADroppedFileOpensBesideThePinAtItsMonitorsFitScale) {
    const auto file = data_.path() / "big.png";
    const auto big = asymmetric_pattern(2400, 1500);
    ASSERT_TRUE(image::save_png_file(big.width, big.height, big.pixels, file));
    const auto pin = shown(open_raster_pin(*app_, request_at(asymmetric_pattern(60, 40), 100, 100)));
    const auto before = app_->windows();
    with_pin(pin, [&](PinView& view, ui::Window& window) { open_dropped_files_as_pins(view, window, {file}); });
    std::optional<ui::WindowHandle> dropped;
    // The new pin's window is not there at once, so the search is repeated, and the handle that
    // ends the wait is kept in dropped.
    ASSERT_TRUE(wait_until([&] { return (dropped = newest_pin_other_than(before)).has_value(); }));
    shown(*dropped);
    with_pin(*dropped, [&](PinView& view, ui::Window&) {
        // 124 is the first pin's corner at 100 plus 24, the same step that "Pin another copy"
        // takes further down.
        EXPECT_FLOAT_EQ(view.zoom(), expected_fit(2400, 1500, work_area_at(124, 124)));
    });
}

TEST_F(PinOpeningTest, AClipboardCopyOpensWhereItStoodAtItsScale) {
    struct Case {
        const char* name;
        clipboard::ClipboardPlacement placement;
        bool exact;
        float zoom;
        platform::PhysicalRect rect;
    };
    // The point (550, 400) is the middle of the scroll area in the last case: 400 + 300 / 2 and
    // 100 + 600 / 2.
    const auto work = work_area_at(550, 400);
    // A scale of 0.9995 is near enough to 1 to open as exact at zoom 1, while 0.5 halves the 200
    // by 100 image and is not exact. For the long capture, x is 400 + (300 - 200) / 2 = 450, and y
    // centres the image's 100 rows in the work area.
    const Case cases[] = {
        {"shown at its size", clipboard::ExactPlacement{300, 200, 0.9995F}, true, 1.0f, {300, 200, 200, 100}},
        {"shown smaller", clipboard::ExactPlacement{300, 200, 0.5F}, false, 0.5f, {300, 200, 100, 50}},
        // Centred across a vertical scroll on the area, along it on the work area.
        {"a long capture", clipboard::ScrollPlacement{clipboard::ScrollAxis::Vertical, 400, 100, 300, 600}, false, 1.0f,
         {450, work.y + (work.height - 100) / 2, 200, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = app_->windows();
        ASSERT_TRUE(open_clipboard_pin_at_placement(*app_, asymmetric_pattern(200, 100), c.placement));
        // The window exists as soon as the opener returns, so it is looked up without a wait.
        // shown() then waits for the start-up.
        const auto pin = newest_pin_other_than(before);
        ASSERT_TRUE(pin);
        shown(*pin);
        with_pin(*pin, [&](PinView& view, ui::Window& window) {
            EXPECT_EQ(view.presentation().exact(), c.exact);
            EXPECT_FLOAT_EQ(view.zoom(), c.zoom);
            EXPECT_EQ(window.physical_bounds(), c.rect);
        });
    }
}

TEST_F(PinOpeningTest, AdjustmentsRunOneAtATimeAndNoneLeftReturnsToTheOriginal) {
    const auto pin = shown(open_raster_pin(*app_, request_at(asymmetric_pattern(60, 40), 200, 200)));
    // Works the adjustments out afresh from the untouched base and compares pixels, so an
    // adjustment applied on top of an already adjusted frame in the wrong order would be noticed.
    const auto frame_matches = [&] {
        return with_pin(pin, [](PinView& view, ui::Window&) {
            auto expected = pin::adjust_pin_pixels(*view.base(), view.content().adjustments());
            return expected && expected->pixels == view.current_frame()->pixels;
        });
    };
    // Two quick presses: the second comes while the first one's job runs and is not taken.
    with_pin(pin, [](PinView& view, ui::Window& window) {
        run_pin_action(view, PinAction::with_small(PinCode::Rotate, 1), window);
        run_pin_action(view, PinAction::with_small(PinCode::Rotate, 1), window);
    });
    ASSERT_TRUE(wait_until([&] { return !busy(pin); }));
    // Two turns here would mean that the second press was taken or queued. One quarter turn makes
    // the 60 by 40 image 40 wide, which the window check below looks for.
    EXPECT_EQ(with_pin(pin, [](PinView& view, ui::Window&) { return view.content().adjustments().turns; }), 1);
    EXPECT_TRUE(frame_matches());
    // The window takes the turned size.
    EXPECT_TRUE(wait_until([&] { return app_->window(pin)->physical_bounds().width == 40; }));

    // A flip and a half turn mirror what is shown; the frame is still the original's adjusted.
    for (const PinAction action : {PinAction::of(PinCode::FlipHorizontal), PinAction::with_small(PinCode::Rotate, 2)}) {
        run(pin, action);
        // Each step waits for the one before it, since a press that comes while a job runs is
        // dropped.
        ASSERT_TRUE(wait_until([&] { return !busy(pin); }));
        EXPECT_TRUE(frame_matches());
    }
    // Three quarters and the flip again: nothing is left, and the pin shows the original itself.
    run(pin, PinAction::of(PinCode::FlipHorizontal));
    ASSERT_TRUE(wait_until([&] { return !busy(pin); }));
    // The two flips cancel each other and leave 1 + 2 = 3 quarter turns, so this one makes four, a
    // full circle. It brings the adjustments back to their default value.
    run(pin, PinAction::with_small(PinCode::Rotate, 1));
    ASSERT_TRUE(wait_until([&] { return !busy(pin); }));
    with_pin(pin, [](PinView& view, ui::Window&) {
        EXPECT_EQ(view.content().adjustments(), pin::WireAdjustments{});
        EXPECT_EQ(view.current_frame(), view.base());
    });
    EXPECT_TRUE(wait_until([&] { return app_->window(pin)->physical_bounds().width == 60; }));

    // While annotating, drawing goes on over the adjusted frame.
    with_pin(pin, [](PinView& view, ui::Window& window) {
        run_pin_action(view, PinAction::of(PinCode::Chrome), window);
        // The turn comes while the annotation layer is up, so the layer has to move to the new
        // frame: its canvas must be 40 wide afterwards, the height of the 60 by 40 original.
        run_pin_action(view, PinAction::with_small(PinCode::Rotate, 1), window);
    });
    ASSERT_TRUE(wait_until([&] { return !busy(pin); }));
    with_pin(pin, [](PinView& view, ui::Window&) {
        ASSERT_TRUE(view.annotations().layer());
        EXPECT_TRUE(pin_annotation_takes_input(view));
        EXPECT_EQ(view.annotations().layer()->source.canvas.width, 40u);
    });
}

TEST_F(PinOpeningTest, PinAnotherCopyOpensTheSameContentBesideThePin) {
    const auto pin = shown(open_raster_pin(*app_, request_at(asymmetric_pattern(120, 80), 100, 200)));
    // A flip first, so that the comparison of adjustments below is not one between two defaults.
    run(pin, PinAction::of(PinCode::FlipVertical));
    ASSERT_TRUE(wait_until([&] { return !busy(pin); }));
    with_pin(pin, [](PinView& view, ui::Window& window) {
        ASSERT_TRUE(view.set_annotation_mode(true));
        // The editor is driven directly with a press, a move and a release, which leave one
        // rectangle in the document. The redraw afterwards is called by hand because no input went
        // through the window.
        auto& editor = view.annotations().layer()->editor;
        annotation::editor_set_tool(editor, annotation::Tool::Rectangle);
        annotation::editor_pointer_down(editor, {10, 10}, 3);
        annotation::editor_pointer_move(editor, {30, 20});
        annotation::editor_pointer_up(editor, {50, 30});
        redraw_pin_annotations(view, window);
    });
    const auto before = app_->windows();
    run(pin, PinAction::of(PinCode::Duplicate));
    // The copy's window is there when the action returns, so no wait is needed to find it, only
    // for its start-up.
    const auto copy = newest_pin_other_than(before);
    ASSERT_TRUE(copy);
    shown(*copy);
    const auto original = with_pin(pin, [](PinView& view, ui::Window&) {
        return std::pair{view.base(), view.content().adjustments()};
    });
    with_pin(*copy, [&](PinView& view, ui::Window& window) {
        // The copy stands 24 pixels right of and below the pin at (100, 200).
        EXPECT_EQ(window.physical_bounds().x, 124);
        EXPECT_EQ(window.physical_bounds().y, 224);
        // The copy gets the unadjusted base together with the adjustments, not the flipped frame
        // as a new base, so its flip can still be undone by flipping again.
        EXPECT_EQ(view.base(), original.first);
        EXPECT_EQ(view.content().adjustments(), original.second);
        ASSERT_TRUE(view.annotations().layer());
        EXPECT_EQ(view.annotations().layer()->editor.document.entries.size(), 1u);
        // The history has a step to take although nothing was done in the copy itself, so it came
        // over with the content.
        EXPECT_TRUE(view.content().history().can_step(false));
    });
}

TEST_F(PinOpeningTest, TheFileTaskOpensThePickedFileOrEndsWithItsReason) {
    const auto png = data_.path() / "a.png";
    const auto image = asymmetric_pattern(90, 60);
    ASSERT_TRUE(image::save_png_file(image.width, image.height, image.pixels, png));
    const auto not_image = data_.path() / "b.png";
    // The stream is a temporary and closes at the end of the statement, so the text is on disk
    // before a task reads it. The .png name does not make it an image.
    std::ofstream(not_image) << "text";

    struct Case {
        const char* name;
        platform::FileDialogAnswer answer;
        // Ended with no pin: with an error (true) or quietly.
        std::optional<bool> ended_with_error;
    };
    // The answer has three forms: an empty path when the user cancels, an error when the picker
    // itself fails, and a path. Only the last case opens a pin, so its expected ending is nullopt.
    const Case cases[] = {
        {"cancelled", std::optional<std::filesystem::path>{}, false},
        {"picker failed", core::Error::unavailable({"坏了", "broken"}), true},
        {"not an image", std::optional<std::filesystem::path>{not_image}, true},
        {"an image", std::optional<std::filesystem::path>{png}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = app_->windows();
        // Two levels tell three states apart: the outer one is empty until ended is called, the
        // inner one is empty for a quiet end and holds the error otherwise.
        std::optional<std::optional<core::Error>> ended;
        core::BilingualText prompt;
        PinFileTask task;
        task.anchor = {150, 150};
        // This picker answers within the call, before start_pin_file_task returns, so the prompt
        // can be checked right after it.
        task.pick = [&](const core::BilingualText& asked, std::function<void(platform::FileDialogAnswer)> done) {
            prompt = asked;
            done(c.answer);
        };
        task.ended = [&](std::optional<core::Error> error) { ended = std::move(error); };
        start_pin_file_task(*app_, std::move(task));
        EXPECT_EQ(prompt.zh, "选择要贴图的图片");
        // This asks whether an ending is expected at all, not whether it carries an error: the
        // cancelled case holds false and still belongs in this branch.
        if (c.ended_with_error) {
            ASSERT_TRUE(wait_until([&] { return ended.has_value(); }));
            EXPECT_EQ(ended->has_value(), *c.ended_with_error);
            EXPECT_FALSE(newest_pin_other_than(before));
        } else {
            ASSERT_TRUE(wait_until([&] { return newest_pin_other_than(before).has_value(); }));
            // A task that opens its pin has not reported an ending, neither quiet nor with an
            // error.
            EXPECT_FALSE(ended);
        }
    }
    // Without a picker the task cannot ask.
    std::optional<std::optional<core::Error>> ended;
    PinFileTask without_picker;
    without_picker.ended = [&](std::optional<core::Error> error) { ended = std::move(error); };
    start_pin_file_task(*app_, std::move(without_picker));
    // Nothing is waited for: without a picker the task ends inside the call. Both levels are
    // checked, that ended was called and that it was given an error.
    ASSERT_TRUE(ended && *ended);
    EXPECT_EQ((*ended)->message().zh, "文件选择任务缺失");
}

// A decode started before the task is what the task opens or ends with: the file on disk is not
// read again (here it is not even an image).
TEST_F(PinOpeningTest, TheFileTaskTakesTheDecodeAlreadyUnderWay) {
    const auto not_image = data_.path() / "started.png";
    std::ofstream(not_image) << "text";
    const auto decoded = asymmetric_pattern(70, 40);
    struct Case {
        const char* name;
        core::Result<image::BgraImage> outcome;
    };
    const Case cases[] = {
        {"decoded", decoded},
        {"failed", core::Error::bad_input({"解码失败", "decode failed"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = app_->windows();
        std::promise<core::Result<image::BgraImage>> promise;
        // The result is set before the task sees the future, so the task finds a decode that is
        // already finished, whether it succeeded or failed.
        promise.set_value(c.outcome);
        std::optional<std::optional<core::Error>> ended;
        PinFileTask task;
        task.file = not_image;
        task.anchor = {150, 150};
        // PinFileDecode is a shared pointer, and element_type is the future it points to, built
        // here from the promise's.
        task.decoding = std::make_shared<PinFileDecode::element_type>(promise.get_future());
        task.ended = [&](std::optional<core::Error> error) { ended = std::move(error); };
        start_pin_file_task(*app_, std::move(task));
        if (!c.outcome) {
            ASSERT_TRUE(wait_until([&] { return ended.has_value(); }));
            ASSERT_TRUE(ended->has_value());
            // The message is the decode's own. An error from reading the text file would carry
            // other words.
            EXPECT_EQ((*ended)->message().en, "decode failed");
            EXPECT_FALSE(newest_pin_other_than(before));
            continue;
        }
        ASSERT_TRUE(wait_until([&] { return newest_pin_other_than(before).has_value(); }));
        EXPECT_FALSE(ended);
        const auto pin = *newest_pin_other_than(before);
        with_pin(pin, [&](PinView& view, ui::Window&) {
            ASSERT_TRUE(view.base());
            // Size and pixels must be those of the image in memory, which the text on disk could
            // not have given.
            EXPECT_EQ(view.base()->width, decoded.width);
            EXPECT_EQ(view.base()->height, decoded.height);
            EXPECT_EQ(view.base()->pixels, decoded.pixels);
        });
    }
}

TEST_F(PinOpeningTest, AFileOpenedForEditingComesUpWithItsAnnotationToolbar) {
    const auto pin = shown(open_edit_pin_at_point(*app_, request_at(asymmetric_pattern(90, 60), 150, 150)));
    // Polled because the toolbar may come up after the pin counts as shown. Both the visible
    // toolbar and the mode behind it are required.
    EXPECT_TRUE(wait_until([&] {
        return with_pin(pin, [](PinView& view, ui::Window&) { return view.annotations().toolbar_shown() && view.annotations().mode_on(); });
    }));
}

// Quick save is the export whose result can be read back here: it carries the drawing also while
// the drawing is hidden, and it is enlarged with an enlarged pin.
TEST_F(PinOpeningTest, ExportsCarryHiddenDrawingsAndThePinsZoom) {
    const auto pin = shown(open_raster_pin(*app_, request_at(asymmetric_pattern(80, 50), 200, 200)));
    const auto drawn = with_pin(pin, [](PinView& view, ui::Window& window) {
        EXPECT_TRUE(view.set_annotation_mode(true));
        auto& editor = view.annotations().layer()->editor;
        annotation::editor_set_tool(editor, annotation::Tool::Rectangle);
        annotation::editor_pointer_down(editor, {10, 10}, 3);
        annotation::editor_pointer_move(editor, {30, 20});
        annotation::editor_pointer_up(editor, {60, 40});
        redraw_pin_annotations(view, window);
        // Hidden only after the redraw, so the layer's frame, returned as the expected export,
        // still contains the rectangle.
        view.annotations().set_shown(false);
        return view.annotations().layer()->frame;
    });
    ASSERT_TRUE(drawn);
    // Makes sure that the rectangle changed some pixels. Otherwise an export without the drawing
    // would pass the comparison below.
    ASSERT_NE(drawn->pixels, asymmetric_pattern(80, 50).pixels);

    // Saves and then learns the file's path from the pin's notice, which is the fixed prefix, the
    // path and perhaps a "；" with more text. Without that mark find gives npos, and substr keeps
    // the whole rest.
    const auto quick_save = [&] {
        run(pin, PinAction::of(PinCode::QuickSave));
        std::string saved;
        EXPECT_TRUE(wait_until([&] {
            saved = with_pin(pin, [](PinView& view, ui::Window&) { return view.status().text().zh; });
            return saved.starts_with("已保存：");
        })) << saved;
        // size() and substr both count bytes, so the prefix is cut off whole although its
        // characters take several bytes each.
        const auto path = saved.substr(std::string("已保存：").size());
        auto image = image::load_image_file(path.substr(0, path.find("；")));
        EXPECT_TRUE(image) << image.error().message().zh;
        return image ? std::move(*image) : image::BgraImage{};
    };
    const auto at_one = quick_save();
    EXPECT_EQ(at_one.pixels, drawn->pixels);

    with_pin(pin, [](PinView& view, ui::Window& window) {
        EXPECT_TRUE(set_pin_zoom(view, window, 2.0f, {}, true));
    });
    // The zoom's rectangle is only pending at first; the save waits until the window has taken it.
    ASSERT_TRUE(wait_until([&] { return !busy(pin); }));
    const auto at_two = quick_save();
    EXPECT_EQ(at_two.width, 160u);
    EXPECT_EQ(at_two.height, 100u);
    // Pixel (2x + 1, 2y + 1) is the picture's (x, y).
    for (const auto& [x, y] : {std::pair{0u, 0u}, std::pair{15u, 12u}, std::pair{79u, 49u}}) {
        // Picture pixel (15, 12) is looked up at column 31, row 25, the lower right pixel of its 2
        // by 2 block, and (79, 49) at (159, 99), the export's last pixel. All four bytes are
        // compared.
        EXPECT_TRUE(std::equal(&at_two.pixels[((2 * y + 1) * 160 + 2 * x + 1) * 4], &at_two.pixels[((2 * y + 1) * 160 + 2 * x + 1) * 4] + 4,
                               &drawn->pixels[(y * 80 + x) * 4]));
    }
}

TEST_F(PinOpeningTest, ExportsWaitForAnAdjustmentAndSaveAsOpensTheSavePanel) {
    const auto pin = shown(open_raster_pin(*app_, request_at(asymmetric_pattern(80, 50), 200, 200)));
    with_pin(pin, [](PinView& view, ui::Window& window) {
        // The processing state is set by hand, so the refusal does not depend on catching a real
        // job in time. It is ended in the same call, since the save below would be refused too.
        view.jobs().start_image_processing();
        run_pin_action(view, PinAction::of(PinCode::Copy), window);
        EXPECT_EQ(view.status().text().zh, "贴图图像正在处理，请稍后再试");
        EXPECT_FALSE(view.jobs().output());
        view.jobs().end_image_processing();
    });

    const auto before = app_->windows();
    run(pin, PinAction::of(PinCode::Save));
    std::optional<ui::WindowHandle> panel;
    ASSERT_TRUE(wait_until([&] {
        // The panel is not a pin, so newest_pin_other_than would pass it over; any window not
        // listed before is taken.
        for (const auto handle : app_->windows()) {
            if (std::find(before.begin(), before.end(), handle) == before.end()) panel = handle;
        }
        return panel && app_->window(*panel)->is_visible();
    }));
    EXPECT_EQ(app_->window(*panel)->title(), settings::pick_ui_text("保存贴图", "Save pin"));
    with_pin(pin, [](PinView& view, ui::Window&) {
        // The output counts as running while the panel is open, which keeps the pin busy until the
        // user decides.
        EXPECT_TRUE(view.jobs().output());
        EXPECT_EQ(view.status().text().zh, "选择保存格式、名称和位置…");
    });
    // Escape in the panel cancels: nothing saved, the pin free again and its notice gone.
    ASSERT_TRUE(wait_until([&] { return app_->window(*panel)->is_active(); }));
    // The key goes to whichever window has the focus, which is why the panel had to be active
    // first.
    ui::testing::xdotool({"key", "Escape"});
    // A closed window's handle no longer finds anything, and this is how the test sees that the
    // panel is gone.
    ASSERT_TRUE(wait_until([&] { return !app_->window(*panel); }));
    ASSERT_TRUE(wait_until([&] { return !busy(pin); }));
    with_pin(pin, [](PinView& view, ui::Window&) { EXPECT_TRUE(view.status().text().zh.empty()); });
}

// Two zooms in one turn: only the newer rectangle is applied.
TEST_F(PinOpeningTest, OnlyTheNewestAcceptedRectangleMovesThePin) {
    const auto pin = shown(open_raster_pin(*app_, request_at(asymmetric_pattern(100, 60), 300, 300)));
    with_pin(pin, [](PinView& view, ui::Window& window) {
        EXPECT_TRUE(set_pin_zoom(view, window, 2.0f, {}, true));
        EXPECT_TRUE(set_pin_zoom(view, window, 1.5f, {}, true));
        // Not moved yet: the second zoom went from the first one's rectangle.
        EXPECT_EQ(window.physical_bounds().width, 100);
        ASSERT_TRUE(view.placement().pending());
        // The zoom is absolute: 1.5 times the image's 100 is 150, not 1.5 times the 200 of the
        // first zoom. What carries over from the first rectangle {250, 270, 200, 120} is its
        // centre.
        EXPECT_EQ(view.placement().pending()->width, 150);
    });
    // Both zooms keep the centre (350, 330).
    const platform::PhysicalRect wanted{350 - 75, 330 - 45, 150, 90};
    // The window must settle at {275, 285, 150, 90}, and the check after it makes sure that no
    // rectangle is left waiting to move it again.
    EXPECT_TRUE(wait_until([&] { return app_->window(pin)->physical_bounds() == wanted; }));
    EXPECT_FALSE(with_pin(pin, [](PinView& view, ui::Window&) { return view.placement().pending().has_value(); }));
}

} // namespace
} // namespace brivanta::pin_window
