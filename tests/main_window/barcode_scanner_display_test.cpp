/*
 * Drives the barcode scanner in a real window and reads back what it renders. Each test opens the
 * tool on a generated image, then acts through element handlers or posted keys and waits for the
 * expected text, since scans finish in their own time. Copies land in a recording clipboard, where
 * their exact text can be compared. Elements are looked up by id in a freshly rendered tree, and
 * one without a click handler counts as disabled.
 */
#include "main_window/barcode_scanner_window.hpp"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../ui/display_fixture.hpp"
#include "support/language_scope.hpp"
#include "image/image_limits.hpp"
#include "pin_window/recording_clipboard.hpp"
#include "support/barcode_bars.hpp"

namespace brivanta::main_window {
namespace {

// One more than a page of 32 holds, so the second page has exactly one row.
constexpr std::size_t kCodes = 33;
// The 10 rows of bars are followed by 6 blank ones, which keep neighbouring symbols apart.
constexpr std::uint32_t kRowPitch = 16;

// Starting at 100 gives each text the same length, ROW-100 to ROW-132, so none is contained in
// another.
std::string code_text(std::size_t i) { return "ROW-" + std::to_string(100 + i); }

// 33 Code 128 symbols stacked one under the other, each 10 rows tall, each its own text.
std::shared_ptr<const image::BgraImage> stacked_codes() {
    // The height is 33 × 16 + 20 = 548, the figure the window is expected to show. The last symbol
    // covers rows 522 to 531.
    auto image = selftest::blank_image(280, static_cast<std::uint32_t>(kCodes) * kRowPitch + 20, selftest::kWhite);
    for (std::size_t i = 0; i < kCodes; ++i) {
        testing::draw_bars(image, testing::bars_of(ZXing::BarcodeFormat::Code128, code_text(i)),
                           {.x = 24, .y = 10 + static_cast<std::uint32_t>(i) * kRowPitch, .length = 10});
    }
    return std::make_shared<const image::BgraImage>(std::move(image));
}

const ui::Element* find_id(const ui::Element& element, const std::string& id) {
    // Searches depth first, the element before its children. The result points into the given
    // tree, so callers must keep that tree alive while they use it.
    if (element.id == id) return &element;
    for (const auto& child : element.children) {
        if (const auto* found = find_id(child, id)) return found;
    }
    return nullptr;
}

class BarcodeScannerTest : public ui::testing::UiDisplayTest {
protected:
    // The scanner as the tools' window shows it: the whole window, which Escape closes.
    ui::Window& open_scanner(std::shared_ptr<const image::BgraImage> source) {
        ui::WindowOptions options;
        options.bounds = {100, 100, 1040, 680};
        auto opened = app_->open_window(options, [&](ui::Window& window) -> std::shared_ptr<ui::View> {
            // The recording clipboard takes the resident's place, so the tests see each copied
            // text without touching the desktop's clipboard.
            auto view = open_barcode_tool(window, source, {.resident = &clipboard_, .owner = {}});
            EXPECT_TRUE(view) << view.error().message().en;
            return *view;
        });
        EXPECT_TRUE(opened) << opened.error().message().en;
        handle_ = *opened;
        // Posted keys need a window that is active and has drawn at least once, so opening waits
        // for both.
        EXPECT_TRUE(wait_until([&] { return window() && window()->present_serial() > 0 && window()->is_active(); }));
        return *window();
    }
    // Looked up by handle each time: it gives null once the window has closed, which is what the
    // Escape checks wait for.
    ui::Window* window() { return app_->window(handle_); }

    bool shown(const std::string& wanted) { return shows_text(handle_, wanted); }
    bool has_element(const std::string& id) {
        auto* w = window();
        return w && find_id(w->root().render(*w), id);
    }

    // What a click on the element does: its own handler, on the window's thread.
    void click(const std::string& id) {
        auto* w = window();
        ASSERT_TRUE(w);
        // The tree has to stay in a local, because the handler called below lives inside it. A
        // failed ASSERT leaves only this helper; the test itself goes on.
        const auto tree = w->root().render(*w);
        const auto* element = find_id(tree, id);
        ASSERT_TRUE(element) << id;
        ASSERT_TRUE(element->click) << id << " takes no click";
        ui::EventContext cx(*w, ui::DispatchPhase::bubble);
        element->click(ui::MouseUpEvent{ui::MouseButton::left, {}, {}, 1}, cx);
        spin(20);
    }
    void press(std::string key, ui::Modifiers modifiers = {}) {
        // Unlike click(), this goes through the window's input path, so key bindings and focus are
        // exercised too.
        window()->post_input(ui::KeyDownEvent{std::move(key), "", modifiers, false}, 7);
        spin(30);
    }

    ::brivanta::testing::LanguageScope english_{settings::UiLanguage::english};
    pin_window::RecordingClipboard clipboard_;
    ui::WindowHandle handle_;
};

TEST_F(BarcodeScannerTest, ScansStackedCodesIntoTwoPagesCopiesRowsAndEscapeCloses) {
    open_scanner(stacked_codes());
    EXPECT_TRUE(shown("280 × 548 px"));
    EXPECT_TRUE(shown("Press Scan to start"));
    EXPECT_TRUE(shown("Preview is not ready; scan again"));
    click("barcode-scan");
    // Reading 33 symbols can take far longer than a redraw, hence the raised limit.
    ASSERT_TRUE(wait_until([&] { return shown("Found 33 barcodes"); }, 30'000)) << ::testing::PrintToString(rendered_texts(handle_));
    EXPECT_TRUE(shown("Results · 33"));
    EXPECT_TRUE(shown("Scan again"));
    EXPECT_TRUE(shown("280 × 548 px · the line marks the selected barcode"));
    // The first page: rows 1 … 32 in the order found, top to bottom, the first one selected.
    EXPECT_TRUE(shown("1 / 2"));
    EXPECT_TRUE(shown(code_text(0)));
    EXPECT_TRUE(shown(code_text(31)));
    EXPECT_FALSE(shown(code_text(32)));
    EXPECT_TRUE(has_element("barcode-hit-31"));
    {
        const auto tree = window()->root().render(*window());
        const auto* previous = find_id(tree, "barcode-prev");
        ASSERT_TRUE(previous);
        // On the first page the button is still drawn but has no handler.
        EXPECT_FALSE(previous->click);
    }

    // No row was clicked: the scan itself selected the first result, and that is what Ctrl+C
    // copies.
    press("c", {.control = true});
    EXPECT_TRUE(wait_until([&] { return clipboard_.texts() == std::vector<std::string>{code_text(0)}; }));
    EXPECT_TRUE(shown("Copied the current item's original text"));

    click("barcode-next");
    EXPECT_TRUE(wait_until([&] { return shown("2 / 2"); }));
    EXPECT_TRUE(shown(code_text(32)));
    EXPECT_FALSE(shown(code_text(0)));
    // Row ids count through all results and do not restart per page: the first page ends at 31 and
    // the second begins at 32.
    EXPECT_FALSE(has_element("barcode-hit-31"));
    // A row's copy button selects it and copies it.
    click("barcode-copy-32");
    EXPECT_TRUE(wait_until([&] { return clipboard_.texts().size() == 2; }));
    EXPECT_EQ(clipboard_.texts().back(), code_text(32));

    click("barcode-copy-all");
    ASSERT_TRUE(wait_until([&] { return clipboard_.texts().size() == 3; }));
    std::string all;
    // Newlines go between the texts only, 32 of them for 33 codes, with none at the end.
    for (std::size_t i = 0; i < kCodes; ++i) all += (i ? "\n" : "") + code_text(i);
    EXPECT_EQ(clipboard_.texts().back(), all);
    EXPECT_TRUE(shown("Copied 33 original values, separated by newlines"));

    // An option change drops the results and keeps the preview.
    click("barcode-inverted");
    EXPECT_TRUE(wait_until([&] { return shown("Options changed; press Scan"); }));
    EXPECT_TRUE(shown("Results · 0"));
    EXPECT_FALSE(shown("Preview is not ready; scan again"));

    // No scan is running, so a single Escape is enough to close.
    press("escape");
    EXPECT_TRUE(wait_until([&] { return window() == nullptr; }));
}

TEST_F(BarcodeScannerTest, EscapeCancelsARunningScanAndASecondEscapeCloses) {
    // Noise: every line differs from the last, so the scan is still reading when Escape comes.
    auto noise = std::make_shared<image::BgraImage>(selftest::blank_image(1500, 1500, selftest::kWhite));
    // A fixed seed makes the same noise on each run. The unsigned multiplication wraps by
    // definition.
    std::uint32_t seed = 12345;
    for (std::size_t i = 0; i < noise->pixels.size(); i += 4) {
        seed = seed * 1103515245u + 12345u;
        // One bit of the generator picks black or white; the same value goes into all three colour
        // bytes and alpha keeps its blank value.
        const auto grey = static_cast<std::uint8_t>((seed >> 16) & 1 ? 0 : 255);
        noise->pixels[i] = noise->pixels[i + 1] = noise->pixels[i + 2] = grey;
    }
    open_scanner(noise);
    click("barcode-scan");
    // The attempts count up while it runs.
    ASSERT_TRUE(wait_until([&] {
        const auto texts = rendered_texts(handle_);
        return std::ranges::any_of(texts, [](const std::string& text) {
            return text.starts_with("Scanning… ") && text != "Scanning… 0 attempts";
        });
    })) << ::testing::PrintToString(rendered_texts(handle_));
    EXPECT_TRUE(has_element("barcode-cancel"));
    press("escape");
    // Cancelling is a request that the scan has to notice, so the final status arrives some time
    // after the key.
    ASSERT_TRUE(wait_until([&] {
        const auto texts = rendered_texts(handle_);
        return std::ranges::any_of(texts, [](const std::string& text) { return text.starts_with("Cancelled; kept "); });
    })) << ::testing::PrintToString(rendered_texts(handle_));
    EXPECT_FALSE(has_element("barcode-cancel"));
    // The first Escape was spent on the scan and must leave the window open.
    ASSERT_TRUE(window());
    press("escape");
    EXPECT_TRUE(wait_until([&] { return window() == nullptr; }));
}

TEST_F(BarcodeScannerTest, WithoutAFormatScanIsInertAndAnOversizedImageIsRefused) {
    open_scanner(stacked_codes());
    // All formats start selected, so this one click clears them all, and the button then offers
    // "All" again.
    click("barcode-all");
    EXPECT_TRUE(wait_until([&] { return shown("All"); }));
    {
        const auto tree = window()->root().render(*window());
        const auto* scan = find_id(tree, "barcode-scan");
        ASSERT_TRUE(scan);
        // Scan is disabled by having no handler, so a click cannot start a scan without a format.
        EXPECT_FALSE(scan->click);
    }
    press("escape");
    EXPECT_TRUE(wait_until([&] { return window() == nullptr; }));

    auto wide = std::make_shared<image::BgraImage>();
    // One pixel over the side limit of 65'535, while the total of 65,536 pixels stays far below
    // 32'000'000, so only the side can cause the refusal.
    wide->width = 65'536;
    wide->height = 1;
    wide->pixels.assign(65'536 * 4, 255);
    ui::Window& host = open({100, 100, 200, 100}, [](ui::Window&) { return ui::div(); });
    const auto refused = open_barcode_tool(host, wide, {});
    ASSERT_FALSE(refused);
    // The expected text comes from the image check itself, so this holds when its wording changes,
    // as long as the tool passes the error on.
    EXPECT_EQ(refused.error().message(), image::check_bgra_buffer(*wide, {32'000'000, 65'535}).error().message());
}

}  // namespace
}  // namespace brivanta::main_window
