/*
 * Opens windows on a display, turns the event loop and checks what came out: pixels read back,
 * present serials, callbacks and the app's window list. Most tests open a window through the
 * fixture with a lambda that builds its element tree, cause one change, then wait for a condition
 * before they compare. The present serial shows that a new frame has reached the window. Where
 * something must not happen, the loop is turned a little longer first, so that a late callback or
 * frame has its chance to show up.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>
#include <thread>

#include <QCloseEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWindow>

#include "display_fixture.hpp"
#include "platform/process.hpp"
#include "support/temp_data_dir.hpp"
#include "ui/entity.hpp"
#include "ui/painter.hpp"

namespace brivanta::ui {
namespace {

using testing::UiDisplayTest;

// Runs the reader as a process of its own, so the properties are seen as any other client sees
// them. Returns its exit status: 0 when serial and size fit, 1 when they do not, 2 on bad usage. A
// failed start or a wait that yields no exit code gives -1, which no caller can mistake for a
// match.
int read_present_in_peer(platform::NativeWindow window, std::uint64_t min_serial,
                         std::uint64_t size) {
    auto process = platform::Process::spawn(
        {brivanta::testing::test_peer_path("ui_present_reader"),
         {std::to_string(window), std::to_string(min_serial), std::to_string(size)},
         {}});
    EXPECT_TRUE(process) << process.error().message().en;
    if (!process) return -1;
    auto code = process->wait(30'000);
    return code && code->has_value() ? **code : -1;
}

TEST(PresentProperties, PackAndAdvance) {
    // The width takes the upper 16 bits and the height the lower: 480 * 65536 + 320 = 31,457,600.
    EXPECT_EQ(pack_present_size(480, 320), 31'457'600u);
    // Each side is limited to what 16 bits hold: 70,000 becomes 65535 and -3 becomes 0, so neither
    // spills into the other half.
    EXPECT_EQ(pack_present_size(70'000, -3), 65535u << 16);
    EXPECT_EQ(next_present_serial(0), 1u);
    EXPECT_EQ(next_present_serial(41), 42u);
    // The wrap skips 0, because the reader process takes a serial of 0 as a failure.
    EXPECT_EQ(next_present_serial(UINT64_MAX), 1u);
}

using WindowDisplay = UiDisplayTest;

TEST_F(WindowDisplay, PublishesPresentSerialAndSizeReadableByAnotherProcess) {
    Window& w = open({40, 40, 480, 320}, [](Window&) { return div().bg(rgb(0x202020)); });
    const auto native = w.native_window();
    ASSERT_NE(native, 0u);
    const auto first = w.present_serial();
    // The serial is passed as a lower bound, so a further present between reading it here and the
    // peer's look does not fail the check. The size has to match exactly.
    EXPECT_EQ(read_present_in_peer(native, first, pack_present_size(480, 320)), 0);

    draw_frame(w);
    EXPECT_GT(w.present_serial(), first);
    EXPECT_EQ(read_present_in_peer(native, w.present_serial(), pack_present_size(480, 320)), 0);

    // A resized window presents at its new size before the call returns.
    ASSERT_TRUE(w.present_first({40, 40, 300, 200}, 5'000));
    EXPECT_EQ(read_present_in_peer(native, w.present_serial(), pack_present_size(300, 200)), 0);
}

TEST_F(WindowDisplay, ReadBackReturnsThePaintedPixelsAsPremultipliedBgra) {
    Window& w = open({0, 0, 200, 100}, [](Window&) {
        return div()
            .child(div().w(Length::px(100)).bg(rgb(0x336699)))
            .child(canvas([](const Bounds& b, Painter& p) {
                       p.paint_quad(b, rgb(0xFF0000));
                       // The last byte is the alpha: full green at 0x80, about half, so the red
                       // below shows through.
                       p.paint_quad({{b.left() + 10, b.top() + 10}, {20, 20}}, rgba(0x00FF0080));
                   }).grow(1));
    });
    // The area begins at window x 90, so its x 10 is the edge between the two halves at 100. The
    // green square, at window x 110 … 130, lands on 20 … 40.
    const auto done = read_back(w, {90, 0, 40, 40});
    ASSERT_EQ(done.width, 40u);
    ASSERT_EQ(done.height, 40u);
    ASSERT_EQ(done.bgra.size(), 40u * 40 * 4);
    // Rows are packed without padding, 40 pixels of 4 bytes each, in the order B G R A.
    const auto pixel = [&](int x, int y) {
        const auto* p =
            &done.bgra[(static_cast<std::size_t>(y) * 40 + static_cast<std::size_t>(x)) * 4];
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(pixel(0, 5), (std::array<int, 4>{0x99, 0x66, 0x33, 255})); // x 90: left half
    EXPECT_EQ(pixel(15, 5), (std::array<int, 4>{0, 0, 255, 255}));       // x 105: red canvas
    // Half-transparent green over red, on an opaque window.
    const auto mixed = pixel(25, 25);
    // Green gives 255 * 128 / 255 = 128 and the red left is 255 - 128 = 127. The tolerance of 2
    // allows for rounding in the blend.
    EXPECT_NEAR(mixed[1], 128, 2);
    EXPECT_NEAR(mixed[2], 127, 2);
    EXPECT_EQ(mixed[3], 255);
}

// An opaque frame is drawn from its own pixels, a translucent one from a premultiplied copy: both
// land on the window exactly as their premultiplied values, at 1:1.
TEST_F(WindowDisplay, ImagesAreDrawnAsTheirPremultipliedPixels) {
    struct Case {
        const char* what;
        std::uint8_t alpha;
    };
    const Case cases[] = {{"opaque", 255}, {"translucent", 0x80}, {"transparent", 0}};
    for (const auto& c : cases) {
        // Every pixel differs from its neighbours, so a shifted or mirrored copy would show.
        image::BgraImage frame;
        frame.width = 6;
        frame.height = 4;
        for (std::uint32_t y = 0; y < frame.height; ++y) {
            for (std::uint32_t x = 0; x < frame.width; ++x) {
                // The largest values are 40 * 5 + 3 = 203, 60 * 3 + 7 = 187 and 200, so no cast
                // wraps. The colours are stored straight, not yet multiplied by the alpha.
                frame.pixels.insert(frame.pixels.end(), {static_cast<std::uint8_t>(40 * x + 3),
                                                         static_cast<std::uint8_t>(60 * y + 7),
                                                         static_cast<std::uint8_t>(200 - 30 * x), c.alpha});
            }
        }
        // Copied before the move below empties the frame, to have the straight values to compare
        // with.
        const auto expected = frame;
        const RenderImage shown = RenderImage::from_image(std::move(frame));
        WindowOptions options;
        // An opaque window would read back with alpha 255 everywhere; only a transparent one lets
        // the image's own alpha come through.
        options.transparent = true;
        options.frameless = true;
        Window& w = open(
            {0, 0, 60, 40},
            [shown](Window&) { return div().child(img(shown).w(Length::px(6)).h(Length::px(4))); }, options);
        const auto done = read_back(w, {0, 0, 6, 4});
        ASSERT_EQ(done.bgra.size(), expected.pixels.size()) << c.what;
        for (std::size_t i = 0; i < done.bgra.size(); ++i) {
            const int value = expected.pixels[i];
            // Rounding the index down to a multiple of 4 finds the pixel, and byte 3 of it is the
            // alpha: for i = 9 that is 8 + 3 = 11.
            const int alpha = expected.pixels[i / 4 * 4 + 3];
            // At alpha 255 nothing is scaled, and the alpha byte itself never is, so both must be
            // exact. Other bytes are scaled: 203 at alpha 0x80 becomes about 101.9, and either
            // neighbour passes.
            if (alpha == 255 || i % 4 == 3) {
                EXPECT_EQ(done.bgra[i], value) << c.what << " byte " << i;
            } else {
                // Premultiplied, to within Qt's rounding.
                EXPECT_NEAR(done.bgra[i], value * alpha / 255.0, 1.0) << c.what << " byte " << i;
            }
        }
        w.close();
    }
}

// A frame painted over a red one: an opaque image over the whole window replaces every pixel
// (its corner is the image's own), and wherever anything less covers the window the red is gone
// as on a cleared white frame: a translucent, faded, rounded-off or one pixel short image.
TEST_F(WindowDisplay, EachFrameStartsCleanUnlessAnOpaqueImageCoversIt) {
    // Red is 0 in every pixel, so red left over from the earlier frame cannot be taken for part of
    // the image. The pixel at the corner is B 3, G 7, R 0.
    const auto image_of = [](std::uint8_t alpha) {
        image::BgraImage frame;
        frame.width = 6;
        frame.height = 4;
        for (std::uint32_t y = 0; y < frame.height; ++y)
            for (std::uint32_t x = 0; x < frame.width; ++x)
                frame.pixels.insert(frame.pixels.end(), {static_cast<std::uint8_t>(40 * x + 3),
                                                         static_cast<std::uint8_t>(60 * y + 7), 0, alpha});
        return RenderImage::from_image(std::move(frame));
    };
    const RenderImage opaque = image_of(255);
    const RenderImage transparent = image_of(0);
    struct Case {
        const char* what;
        std::function<Element()> tree;
        std::array<int, 4> corner; // the top-left pixel, B G R A
    };
    // Stretches the 6 by 4 image over its whole parent, which makes it cover the window unless the
    // parent is padded or clipped.
    const auto full = [](RenderImage image) {
        return img(std::move(image)).w(Length::full()).h(Length::full());
    };
    const Case cases[] = {
        {"opaque, scaled over the window", [&] { return div().w(Length::full()).h(Length::full()).child(full(opaque)); },
         {3, 7, 0, 255}},
        {"transparent", [&] { return div().w(Length::full()).h(Length::full()).child(full(transparent)); },
         {255, 255, 255, 255}},
        {"faded", [&] { return div().w(Length::full()).h(Length::full()).opacity(0).child(full(opaque)); },
         {255, 255, 255, 255}},
        {"in a rounded clip",
         [&] {
             // With a radius of 20 the corner pixel lies outside the rounded clip, so the image
             // does not reach it even though its box fills the window.
             return div().w(Length::full()).h(Length::full()).rounded(Corners::all(20)).overflow_hidden().child(full(opaque));
         },
         {255, 255, 255, 255}},
        {"a pixel short",
         [&] {
             // One pixel of padding on two sides leaves the corner bare, the smallest gap that
             // still needs a cleared frame.
             return div().w(Length::full()).h(Length::full()).padding(Edges{1, 0, 0, 1}).child(full(opaque));
         },
         {255, 255, 255, 255}},
    };
    for (const auto& c : cases) {
        // The view reads this flag at each render. The window opens red, and once the flag is
        // cleared the next frame draws the case's tree over it.
        bool red = true;
        Window& w = open({0, 0, 60, 40}, [&](Window&) {
            return red ? div().w(Length::full()).h(Length::full()).bg(rgb(0xFF0000)) : c.tree();
        });
        red = false;
        draw_frame(w);
        // One corner pixel is enough: it is where the rounded and the padded case leave the window
        // uncovered.
        const auto done = read_back(w, {0, 0, 1, 1});
        ASSERT_EQ(done.bgra.size(), 4u) << c.what;
        EXPECT_EQ((std::array<int, 4>{done.bgra[0], done.bgra[1], done.bgra[2], done.bgra[3]}), c.corner) << c.what;
        w.close();
    }
}

// A frame asked for while one is drawn (from an event loop run inside it, as a finished background
// job or a timer may be) follows that frame instead of being lost.
TEST_F(WindowDisplay, AFrameAskedForWhileOneIsDrawnFollowsIt) {
    int renders = 0;
    bool nest = false;
    Window& w = open({0, 0, 80, 40}, [&](Window& window) {
        ++renders;
        // The flag is cleared as it is read, so only one render runs the inner loop. Otherwise the
        // frame that follows would nest again.
        if (std::exchange(nest, false)) {
            window.refresh();
            QEventLoop loop;
            // The inner loop runs for 40 ms while the outer render has not returned, so the frame
            // just asked for can come due in the middle of it.
            QTimer::singleShot(40, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return div().size(80, 40).bg(rgb(0x336699));
    });
    const int before = renders;
    nest = true;
    w.refresh();
    // One render is the frame asked for here and the second is the one asked for inside it. If the
    // inner request were lost, the count would stay at before + 1.
    EXPECT_TRUE(wait_until([&] { return renders >= before + 2; }, 3000)) << renders - before;
}

TEST_F(WindowDisplay, ReadBackRefusesAreasOutsideTheClientArea) {
    Window& w = open({0, 0, 100, 100}, [](Window&) { return div(); });
    // The three refusals are an area with no width, one that ends at 110 in a window 100 wide, and
    // one that starts left of the window.
    EXPECT_FALSE(w.request_readback({0, 0, 0, 10}));
    EXPECT_FALSE(w.request_readback({90, 90, 20, 20}));
    EXPECT_FALSE(w.request_readback({-1, 0, 10, 10}));
    // A refused request leaves no result to collect, so asking for one reports the pending state
    // rather than empty pixels.
    EXPECT_TRUE(std::holds_alternative<ReadbackPending>(w.take_readback()));
}

TEST_F(WindowDisplay, TransparentWindowReadsBackPremultipliedAlpha) {
    WindowOptions options;
    options.transparent = true;
    options.frameless = true;
    Window& w = open(
        {0, 0, 50, 50}, [](Window&) { return div().bg(rgba(0xFF000080)); }, options);
    const auto done = read_back(w, {10, 10, 1, 1});
    ASSERT_EQ(done.bgra.size(), 4u);
    EXPECT_EQ(done.bgra[3], 0x80);
    // 255 * 128 / 255 = 128, the same number as the alpha.
    EXPECT_NEAR(done.bgra[2], 0x80, 1); // red premultiplied by its alpha
    EXPECT_EQ(done.bgra[0], 0);
}

TEST_F(WindowDisplay, NextFrameCallbackRunsOnceAfterThePresent) {
    Window& w = open({0, 0, 100, 100}, [](Window&) { return div(); });
    int calls = 0;
    std::uint64_t serial_seen = 0;
    w.on_next_frame([&](Window& window) {
        ++calls;
        serial_seen = window.present_serial();
    });
    ASSERT_TRUE(wait_until([&] { return calls == 1; }));
    // Both serials agree only if the serial had already advanced when the callback ran; called
    // before the present, it would have seen an older one.
    EXPECT_EQ(serial_seen, w.present_serial());
    // A second frame shows that the callback was dropped after its first run.
    draw_frame(w);
    EXPECT_EQ(calls, 1);
}

TEST_F(WindowDisplay, ARefreshIsDrawnOnceAndAfterAnIdleIntervalWithThePostedEvents) {
    int frames = 0;
    Window& w = open({0, 0, 100, 100}, [&](Window&) {
        ++frames;
        return div();
    });
    // Lets the frame interval after opening pass, so the next refresh is due at once instead of
    // being held back.
    spin(50);
    const auto serial = w.present_serial();
    const int before = frames;
    w.refresh();
    w.refresh();  // one frame for both
    // Only delivers events already posted and does not run timers, so the count rises here only if
    // the refresh was posted as an event.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(frames, before + 1);
    EXPECT_GT(w.present_serial(), serial);

    // Asked for again right after that frame: drawn once, when the frame interval has passed.
    w.refresh();
    w.refresh();
    ASSERT_TRUE(wait_until([&] { return frames == before + 2; }));
    // The wait ends at the first new frame. Turning the loop on would let a second one, drawn for
    // the doubled request, show in the count.
    spin(30);
    EXPECT_EQ(frames, before + 2);
}

TEST_F(WindowDisplay, UpdatesOfAClosedWindowFail) {
    Window& w = open({0, 0, 100, 100}, [](Window&) { return div(); });
    const WindowHandle handle = w.handle();
    auto title = app_->update_window(handle, [](Window& window) { return window.native_window(); });
    ASSERT_TRUE(title);
    auto through_view = app_->update_root<testing::LambdaView>(
        handle, [](testing::LambdaView&, Window& window) { return window.handle().id; });
    ASSERT_TRUE(through_view);
    EXPECT_EQ(*through_view, handle.id);
    // A view type that is not the window's root: the window is open, yet the update is refused
    // rather than run on the wrong type.
    struct OtherView : View {
        Element render(Window&) override { return div(); }
    };
    EXPECT_FALSE(app_->update_root<OtherView>(handle, [](OtherView&, Window&) {}));
    ASSERT_TRUE(app_->close_window(handle));
    // No loop turn lies between the close and these calls, so the handle has to stop working as
    // soon as close_window returns.
    EXPECT_FALSE(app_->update_window(handle, [](Window&) {}));
    EXPECT_FALSE(
        app_->update_root<testing::LambdaView>(handle, [](testing::LambdaView&, Window&) {}));
    EXPECT_FALSE(app_->close_window(handle));
    // Removal from the list is posted to the event loop, so it needs a turn before the list is
    // checked.
    spin(50);
    EXPECT_TRUE(app_->windows().empty());
    EXPECT_EQ(app_->window(handle), nullptr);
}

// The wait inside present_first turns the event loop, which may run the posted removal of a
// window closed before or during the call; the call must notice instead of touching the window.
TEST_F(WindowDisplay, PresentFirstOfAClosingWindowFailsWithoutTouchingIt) {
    // The first pass closes the window before the call, the second from a task that runs while the
    // call waits.
    for (const bool close_while_waiting : {false, true}) {
        SCOPED_TRACE(close_while_waiting);
        // Never shown, so never exposed: present_first has to wait.
        WindowOptions hidden;
        hidden.show = false;
        auto opened = app_->open_window(hidden, [](Window&) {
            return std::make_shared<testing::LambdaView>([](Window&) { return div(); });
        });
        ASSERT_TRUE(opened);
        const WindowHandle handle = *opened;
        Window& w = *app_->window(handle);
        // Declared outside the branch so that the task is still held while present_first turns the
        // loop.
        Task closer;
        if (close_while_waiting) {
            closer = w.spawn([](Window& window) { window.close(); });
        } else {
            w.close();
        }
        // The window may be destroyed inside this call, so from here on only the handle is used,
        // never the reference.
        auto presented = w.present_first({0, 0, 120, 80}, 2'000);
        ASSERT_FALSE(presented);
        EXPECT_EQ(presented.error().kind(), core::ErrorKind::not_found);
        spin(50);
        EXPECT_EQ(app_->window(handle), nullptr);
    }
}

TEST_F(WindowDisplay, ListsOpenWindowsAndRefreshesThemAll) {
    Window& a = open({0, 0, 60, 60}, [](Window&) { return div(); });
    WindowOptions hidden;
    hidden.show = false;
    auto b = app_->open_window(hidden, [](Window&) {
        return std::make_shared<testing::LambdaView>([](Window&) { return div(); });
    });
    ASSERT_TRUE(b);
    // The hidden window is listed too, and the order is the order of opening.
    EXPECT_EQ(app_->windows(), (std::vector<WindowHandle>{a.handle(), *b}));
    const auto before = a.present_serial();
    app_->refresh_windows();
    EXPECT_TRUE(wait_until([&] { return a.present_serial() > before; }));
}

TEST_F(WindowDisplay, ContinuationOfAClosedWindowNeverRuns) {
    Window& w = open({0, 0, 100, 100}, [](Window&) { return div(); });
    // Atomic because the worker thread sets it while the test's thread polls it.
    std::atomic<bool> work_done{false};
    bool continued = false;
    Task task = w.spawn_background<int>(
        [&] {
            // Keeps the work running past the close below, so its result arrives for a window that
            // is already closed.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            work_done = true;
            return 1;
        },
        [&](int, Window&) { continued = true; });
    bool spawned_ran = false;
    // The task is queued, not run on the spot, so closing the window before the loop turns is
    // enough to drop it.
    Task ui_task = w.spawn([&](Window&) { spawned_ran = true; });
    w.close();
    ASSERT_TRUE(wait_until([&] { return work_done.load(); }));
    spin(50);
    EXPECT_FALSE(continued);
    EXPECT_FALSE(spawned_ran);

    // The counterpart: with the window left open the same kind of call does deliver its result, so
    // the silence above comes from the close.
    Window& open_one = open({0, 0, 100, 100}, [](Window&) { return div(); });
    std::optional<int> result;
    Task kept =
        open_one.spawn_background<int>([] { return 7; }, [&](int v, Window&) { result = v; });
    ASSERT_TRUE(wait_until([&] { return result.has_value(); }));
    EXPECT_EQ(result, 7);
}

TEST_F(WindowDisplay, ActivationObserversSeeFocusChanges) {
    Window& w = open({0, 0, 100, 100}, [](Window&) { return div(); });
    std::vector<bool> changes;
    Subscription s = w.observe_activation([&](bool active, Window&) { changes.push_back(active); });
    w.activate();
    ASSERT_TRUE(wait_until([&] { return w.is_active(); }));
    Window& other = open({200, 0, 100, 100}, [](Window&) { return div(); });
    other.activate();
    ASSERT_TRUE(wait_until([&] { return !w.is_active(); }));
    spin(50);
    ASSERT_FALSE(changes.empty());
    // Only the last change is checked, since opening and activating may report more than one
    // before it.
    EXPECT_FALSE(changes.back());
}

// A view that follows its own window's activation: its subscription is dropped while the window
// is torn down, and looks the window up in the app's list as it goes.
TEST_F(WindowDisplay, WindowsWhoseViewsHoldTheirOwnSubscriptionsCloseAndTearDownCleanly) {
    struct SelfObservingView : View {
        Subscription activation;
        Element render(Window&) override { return div(); }
    };
    const auto open_self_observing = [&] {
        WindowOptions options;
        options.show = false;
        auto handle = app_->open_window(options, [](Window& window) {
            auto view = std::make_shared<SelfObservingView>();
            // The view owns the subscription and the window owns the view, so the subscription is
            // released while its window is being destroyed.
            view->activation = window.observe_activation([](bool, Window&) {});
            return view;
        });
        // EXPECT and not ASSERT: an ASSERT returns without a value, which a lambda that returns a
        // handle cannot do. A failed open yields a default handle.
        EXPECT_TRUE(handle);
        return handle.value_or(WindowHandle{});
    };
    Window& first = open({0, 0, 60, 60}, [](Window&) { return div(); });
    // Opened between two others, so its removal has a neighbour on each side in the list, and both
    // must stay in order.
    const WindowHandle closing = open_self_observing();
    Window& last = open({100, 0, 60, 60}, [](Window&) { return div(); });
    ASSERT_TRUE(app_->close_window(closing));
    spin(50);
    EXPECT_EQ(app_->windows(), (std::vector<WindowHandle>{first.handle(), last.handle()}));
    // Left open: the app's own teardown destroys it after `first`.
    open_self_observing();
}

// As with entities: an observer dropped by an earlier one in the same round must not run.
TEST_F(WindowDisplay, ObserverDroppedByAnEarlierOneInTheSameRoundDoesNotRun) {
    Window& w = open({0, 0, 100, 100}, [](Window&) { return div(); });
    std::vector<std::string> seen;
    const FocusHandle field;
    // Declared ahead of the first observer, whose callback resets it, but filled after it, so that
    // the first is registered earlier and runs earlier.
    Subscription later_focus;
    Subscription first_focus = w.on_focus_change(field, [&](bool, Window&) {
        seen.push_back("first focus");
        later_focus.reset();
    });
    later_focus = w.on_focus_change(field, [&](bool, Window&) { seen.push_back("dropped focus"); });
    w.focus(field);
    w.activate();
    ASSERT_TRUE(wait_until([&] { return w.is_active(); }));
    // Subscribed only once the window is active, so the first change these two observers see is
    // the loss of activation.
    Subscription later_activation;
    Subscription first_activation = w.observe_activation([&](bool, Window&) {
        seen.push_back("first activation");
        later_activation.reset();
    });
    later_activation =
        w.observe_activation([&](bool, Window&) { seen.push_back("dropped activation"); });
    Window& other = open({200, 0, 100, 100}, [](Window&) { return div(); });
    other.activate();
    // Waits for the two entries that must come; the extra turn then gives a dropped observer time
    // to add one, which the exact comparison would catch.
    ASSERT_TRUE(wait_until([&] { return seen.size() >= 2; }));
    spin(50);
    EXPECT_EQ(seen, (std::vector<std::string>{"first focus", "first activation"}));
}

TEST_F(WindowDisplay, ShouldCloseCanKeepTheWindowOpen) {
    Window& w = open({0, 0, 100, 100}, [](Window&) { return div(); });
    bool allow = false;
    int asked = 0;
    w.on_should_close([&](Window&) {
        ++asked;
        return allow;
    });
    const WindowHandle handle = w.handle();
    QCloseEvent refused;
    // Sent straight to the window, as when its user closes it, so the question is asked without
    // the app's own close call.
    QCoreApplication::sendEvent(w.qwindow(), &refused);
    spin(20);
    EXPECT_NE(app_->window(handle), nullptr);
    allow = true;
    QCloseEvent accepted;
    QCoreApplication::sendEvent(w.qwindow(), &accepted);
    ASSERT_TRUE(wait_until([&] { return app_->window(handle) == nullptr; }));
    // Once per close event: the refusal was not remembered, and the second event asked again.
    EXPECT_EQ(asked, 2);
}

TEST_F(WindowDisplay, CanvasPaintsPathsGradientsIconsAndShadows) {
    static const auto icon = std::make_shared<const std::string>(
        "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 16 16'>"
        "<rect x='0' y='0' width='16' height='16' fill='#123456'/></svg>");
    std::optional<Bounds> painted_centre_box;
    Window& w = open({0, 0, 300, 100}, [&](Window&) {
        return div()
            .bg(rgb(0xFFFFFF))
            .items(Align::start)
            .gap(20)
            .p(10)
            .child(canvas([](const Bounds& b, Painter& p) {
                       // Two nested squares: even-odd leaves the inner one empty.
                       Path path;
                       path.move_to({b.left(), b.top()})
                           .line_to({b.right(), b.top()})
                           .line_to({b.right(), b.bottom()})
                           .line_to({b.left(), b.bottom()})
                           .close();
                       // Runs the same way round as the outer square. A non-zero winding rule
                       // would therefore fill it as well; only even-odd leaves the hole.
                       path.move_to({b.left() + 10, b.top() + 10})
                           .line_to({b.right() - 10, b.top() + 10})
                           .line_to({b.right() - 10, b.bottom() - 10})
                           .line_to({b.left() + 10, b.bottom() - 10})
                           .close();
                       p.fill_path(path, rgb(0x000000), FillRule::even_odd);
                   }).size(40, 40))
            .child(canvas([](const Bounds& b, Painter& p) {
                       // At 90 degrees the gradient runs from left to right, from black to white.
                       p.paint_linear_gradient(b, 90, rgb(0x000000), rgb(0xFFFFFF));
                   }).size(40, 40))
            .child(svg_icon(icon, 16, rgb(0xFF0000)))
            .child(div()
                       .size(40, 40)
                       .bg(rgb(0xFFFFFF))
                       .shadow({rgba(0x000000FF), {0, 0}, 10, 0})
                       .on_paint([&](const Bounds& b, Window&) { painted_centre_box = b; }));
    });
    const auto done = read_back(w, {0, 0, 300, 100});
    ASSERT_EQ(done.bgra.size(), 300u * 100 * 4);
    const auto red = [&](int x, int y) {
        return int(
            done.bgra[(static_cast<std::size_t>(y) * 300 + static_cast<std::size_t>(x)) * 4 + 2]);
    };
    // With 10 of padding and gaps of 20 the items start at x 10, 70, 130 and 166. So 12 is in the
    // ring (10 … 20), 30 in the hole (20 … 40), 72 and 108 near the gradient's two ends, and 135
    // in the icon (130 … 146).
    EXPECT_EQ(red(12, 12), 0);    // the outer ring
    EXPECT_EQ(red(30, 30), 255);  // the even-odd hole
    EXPECT_LT(red(72, 30), 40);   // gradient: dark on the left
    EXPECT_GT(red(108, 30), 215); // light on the right
    EXPECT_EQ(red(135, 15), 255); // the icon, tinted red whatever its own colour
    EXPECT_EQ(int(done.bgra[(15 * 300 + 135) * 4 + 1]), 0);
    ASSERT_TRUE(painted_centre_box);
    // Taken from the box as it was painted, so these checks follow the layout. Row 30 is halfway
    // down the box, away from the corners where the shadow thins out.
    const int box_left = static_cast<int>(painted_centre_box->left());
    // The blurred shadow darkens just outside the box and fades with distance.
    const int near = red(box_left - 2, 30), far = red(box_left - 8, 30);
    EXPECT_LT(near, far);
    EXPECT_LT(near, 200);
    EXPECT_GT(far, 200);
}

TEST_F(WindowDisplay, PointerCaptureAndReleaseOutsideReachTheirElement) {
    std::vector<std::string> log;
    Window& w = open({0, 0, 200, 200}, [&](Window& window) {
        return div().child(
            div()
                .id_as("handle")
                .size(20, 20)
                .on(EventType::mouse_down,
                    [&window](const InputEvent&, EventContext&) {
                        // Names the element by its id, so the capture is tied to the id and not to
                        // an element object of one frame.
                        window.capture_pointer("handle");
                    })
                .on(EventType::mouse_move,
                    [&log](const InputEvent& e, EventContext&) {
                        const auto& move = std::get<MouseMoveEvent>(e);
                        log.push_back("move " + std::to_string(int(move.position.x)));
                    })
                .on(EventType::mouse_up_outside,
                    [&log](const InputEvent&, EventContext&) { log.push_back("up outside"); }));
    });
    // The press at 5, 5 is inside the 20 by 20 handle and the move to 150, 150 far outside it, so
    // only the capture can bring that move to the handle.
    w.dispatch_input(MouseDownEvent{MouseButton::left, {5, 5}, {}, 1});
    w.dispatch_input(MouseMoveEvent{{150, 150}, MouseButton::left, {}});
    w.dispatch_input(MouseUpEvent{MouseButton::left, {150, 150}, {}, 1});
    w.dispatch_input(
        MouseMoveEvent{{160, 160}, std::nullopt, {}}); // capture ended with the release
    EXPECT_EQ(log, (std::vector<std::string>{"move 150", "up outside"}));
}

TEST_F(WindowDisplay, ObservedEntityUpdatesRedrawTheWindow) {
    struct Model {
        int clicks = 0;
    };
    auto model = Entity<Model>::make();
    // The view holds its own copy of the entity, and both copies refer to one model: the update
    // made through the outer one is what turns the window green.
    Window& w = open({0, 0, 100, 100}, [model](Window&) mutable {
        return div().bg(model.read().clicks > 0 ? rgb(0x00FF00) : rgb(0xFF0000));
    });
    Subscription redraws = model.observe_in(w);
    // Lets frames still due from opening pass first, so that a higher serial afterwards comes from
    // the model's update.
    spin(50);
    const auto before = w.present_serial();
    model.update([](Model& m) { ++m.clicks; });
    ASSERT_TRUE(wait_until([&] { return w.present_serial() > before; }));
    const auto done = read_back(w, {50, 50, 1, 1});
    ASSERT_EQ(done.bgra.size(), 4u);
    EXPECT_EQ(done.bgra[1], 255);
}

// The root's children as `xwininfo` lists them (in stacking order), as window ids.
std::vector<platform::NativeWindow> root_children() {
    std::vector<platform::NativeWindow> out;
    std::FILE* pipe = ::popen("xwininfo -root -children 2>/dev/null", "r");
    // An empty list also results when xwininfo is not installed, as its error output is discarded.
    // The caller's check for three windows then fails.
    if (pipe == nullptr) return out;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        unsigned long id = 0;
        // The leading space skips the indentation. Lines that do not begin with a hexadecimal id,
        // such as the headings, do not match and are passed over.
        if (std::sscanf(line, " 0x%lx", &id) == 1) out.push_back(static_cast<platform::NativeWindow>(id));
    }
    ::pclose(pipe);
    return out;
}

TEST_F(WindowDisplay, StackBelowPutsAHiddenWindowRightBehindItsSiblingWithoutFocus) {
    WindowOptions overlay;
    overlay.kind = WindowKind::overlay;
    Window& sibling = open({0, 0, 200, 200}, [](Window&) { return div().bg(rgb(0x202020)); }, overlay);
    Window& above = open({300, 0, 200, 200}, [](Window&) { return div().bg(rgb(0x404040)); }, overlay);
    // The same options serve the third window, now hidden, so it can be placed before it is ever
    // shown.
    overlay.show = false;
    overlay.bounds = {0, 0, 200, 200};
    auto handle = app_->open_window(overlay, [](Window&) {
        return std::make_shared<testing::LambdaView>([](Window&) { return div().bg(rgb(0x606060)); });
    });
    ASSERT_TRUE(handle);
    Window& placed = *app_->window(*handle);
    const auto focus_before = app_->focus_window();

    ASSERT_TRUE(placed.stack_below(sibling.native_window()));
    placed.show(false);
    // The serial is 0 until the first present, so this waits for the window to be drawn for the
    // first time.
    ASSERT_TRUE(wait_until([&] { return placed.present_serial() > 0; }));
    spin(100);

    // Created last, the window would be on top of both; placed, it is next to its sibling on the
    // side away from the window above it, whichever way the listing runs.
    std::vector<platform::NativeWindow> ours;
    for (const auto id : root_children()) {
        // Keeps only the test's three windows in listing order, since other programs' windows may
        // lie between them.
        if (id == placed.native_window() || id == sibling.native_window() || id == above.native_window()) ours.push_back(id);
    }
    ASSERT_EQ(ours.size(), 3u);
    // Listed from the top the order is above, sibling, placed, and from the bottom the reverse:
    // the sibling is in the middle both ways.
    EXPECT_EQ(ours[1], sibling.native_window());
    EXPECT_NE(ours[0], ours[2]);
    EXPECT_FALSE(placed.is_active());
    EXPECT_EQ(app_->focus_window(), focus_before);

    // Asked for, the focus is taken at the server's time.
    ASSERT_TRUE(placed.take_keyboard_focus());
    EXPECT_TRUE(wait_until([&] { return placed.is_active(); }));

    // A sibling that is gone is refused.
    const auto gone = above.native_window();
    // The id was copied first, because the reference is no longer valid once the closed window has
    // been removed.
    above.close();
    spin(200);
    EXPECT_FALSE(placed.stack_below(gone));
}

} // namespace
} // namespace brivanta::ui
