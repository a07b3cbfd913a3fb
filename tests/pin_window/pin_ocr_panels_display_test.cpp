// The find bar, the sensitive-text review and the line retry of a pin's recognised image, under
// Xvfb, with real keys and clicks and the click road of the panels (press, release, the next
// paint's claim, the commit after it). The recognition is given to the pin directly: a result
// whose boxes sit on text drawn with Qt, as the local engine would report it; only the line retry
// runs the engine, on the cut-out line.
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "image/decode/entries.hpp"
#include "ocr/ocr_text_layer.hpp"
#include "pin_window/pin_display_fixture.hpp"
#include "pin_window/pin_annotation.hpp"
#include "pin_window/pin_bounds.hpp"
#include "ocr/retry/line_retry_texts.hpp"
#include "pin_window/pin_candidate_text.hpp"
#include "pin_window/pin_find_bar_view.hpp"
#include "pin_window/pin_image_transform.hpp"
#include "pin_window/pin_ocr_local_retry.hpp"
#include "pin_window/pin_ocr_find.hpp"
#include "pin_window/pin_ocr_sensitive.hpp"
#include "pin_window/pin_recognition.hpp"
#include "pin_window/pin_retry_intent.hpp"
#include "pin_window/pin_view.hpp"
#include "ui/xdotool.hpp"

namespace brivanta::pin_window {
namespace {

// One word to draw and to report as recognised. The x and width are image pixels, and the same
// numbers serve the painted text and its box.
struct Word {
    const char* text;
    std::uint32_t x, width;
};

// One line of words at y 150 … 174 (or `top`) of a 460 × 220 (or `height`) picture, each drawn in
// black at its box.
struct LinePicture {
    // The pixels and the recognition made for them; tests that add lines change only the result,
    // so those lines have boxes but no ink.
    image::BgraImage image;
    ocr::OcrResult result;
};

// Default top of the line. Boxes are 24 high, so ink and marks are looked for in rows 150 to 173.
constexpr std::uint32_t kTop = 150;

// Paints the words and writes down the recognition an engine would give for them, so boxes, quads
// and text agree with the ink by construction. The words must be non-empty and run from left to
// right, as the line's box is taken from the first and the last one.
LinePicture line_picture(const std::vector<Word>& words, std::uint32_t top = kTop,
                         int height = 220) {
    // On a little-endian machine this format lies in memory as blue, green, red, alpha, which is
    // why the rows can later be copied into the BGRA image unchanged.
    QImage canvas(460, height, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    QFont font("DejaVu Sans");
    font.setPixelSize(18);
    painter.setFont(font);
    painter.setPen(Qt::black);
    LinePicture picture;
    std::string line;
    for (const auto& w : words) {
        painter.drawText(QRect(static_cast<int>(w.x), static_cast<int>(top), static_cast<int>(w.width), 24), Qt::AlignLeft | Qt::AlignVCenter, w.text);
        // The 0 puts the word on the first line; tests that add further lines number their words
        // from 1.
        ocr::OcrWord word{w.text, {w.x, top, w.width, 24}, 0, std::nullopt, false};
        const float x0 = float(w.x), x1 = float(w.x + w.width), y0 = float(top), y1 = float(top + 24);
        // Corners run from the top left clockwise, and the line's quad below keeps the same order.
        word.quad = ocr::OcrQuad{ocr::OcrPoint{x0, y0}, ocr::OcrPoint{x1, y0}, ocr::OcrPoint{x1, y1}, ocr::OcrPoint{x0, y1}};
        picture.result.words.push_back(word);
        picture.result.boxes.push_back(word.box);
        // Words are joined by one space, and the byte offsets used by the tests follow from it: in
        // "apple pie and apple tart" the word "pie" is 6 to 9 and the second "apple" 14 to 19.
        line += (line.empty() ? "" : " ") + std::string(w.text);
    }
    painter.end();
    const std::uint32_t left = words.front().x, right = words.back().x + words.back().width;
    const float l = float(left), r = float(right), t = float(top), b = float(top + 24);
    picture.result.lines.push_back({line, ocr::OcrBox{left, top, right - left, 24},
                                    ocr::OcrQuad{ocr::OcrPoint{l, t}, ocr::OcrPoint{r, t}, ocr::OcrPoint{r, b}, ocr::OcrPoint{l, b}},
                                    false, nullptr});
    picture.result.text = line;
    picture.image.width = static_cast<std::uint32_t>(canvas.width());
    picture.image.height = static_cast<std::uint32_t>(canvas.height());
    // The width is widened to size_t first, so the product is not computed in 32 bits. A 460 × 220
    // picture takes 404,800 bytes.
    picture.image.pixels.resize(std::size_t{picture.image.width} * picture.image.height * 4);
    // Copied row by row because the canvas has its own row stride, while the target rows follow
    // each other without a gap.
    for (std::uint32_t y = 0; y < picture.image.height; ++y) {
        std::memcpy(picture.image.pixels.data() + std::size_t{y} * picture.image.width * 4,
                    canvas.constScanLine(static_cast<int>(y)), std::size_t{picture.image.width} * 4);
    }
    return picture;
}

// Dark pixels (every channel below 80) inside [x0, x1) × [y0, y1).
int dark_pixels(const image::BgraImage& image, std::uint32_t x0, std::uint32_t x1, std::uint32_t y0, std::uint32_t y1) {
    // Alpha is ignored. The area is not clipped, so callers must keep it inside the image.
    int count = 0;
    for (std::uint32_t y = y0; y < y1; ++y) {
        for (std::uint32_t x = x0; x < x1; ++x) {
            const std::uint8_t* p = image.pixels.data() + (std::size_t{y} * image.width + x) * 4;
            if (p[0] < 80 && p[1] < 80 && p[2] < 80) ++count;
        }
    }
    return count;
}

// Shared steps for the panel tests: opening a pin whose recognition is already there, sending real
// keys, taking a click through its press, release and two frames, and measuring the match outline
// in the painted window.
class PinOcrPanels : public PinDisplayTest {
protected:
    void SetUp() override {
        // The base set-up comes first, as the pin context changed below is read from its app. Both
        // folders are put under the test's own data folder.
        PinDisplayTest::SetUp();
        auto& context = app_->global<PinContext>();
        context.workspace_root = data_.path() / "pin-workspace";
        context.runtime_dir = data_.path() / "runtime";
    }

    // A pin of the picture with its recognition installed and text selection on, active.
    ui::WindowHandle open_recognised(const LinePicture& picture) {
        // Returns with the pin active and painted once, so that keys sent next reach it and its
        // panels have a layout to work with.
        const ui::WindowHandle pin = open_pin_of(picture.image, 120, 120);
        with_pin(pin, [&](PinView& view, ui::Window& window) {
            PinOcrResult installed;
            installed.result = std::make_shared<const ocr::OcrResult>(picture.result);
            // The signature is taken from the view after the pin is open, so the result counts as
            // belonging to the picture now shown. Tests that draw on the pin rely on the opposite:
            // changed content makes the recognition go.
            installed.signature = pin_ocr_content_signature(view);
            auto layer = ocr::build_ocr_text_layer(*installed.result);
            // Inside this lambda a failed assertion leaves only the lambda. The pin is then
            // returned without a recognition and later checks fail too.
            ASSERT_TRUE(layer);
            installed.layer = std::make_shared<const ocr::OcrTextLayer>(std::move(*layer));
            view.ocr().result().install(std::move(installed));
            view.ocr().text().set_on(true);
            window.refresh();
        });
        ui::Window* window = app_->window(pin);
        ui::testing::xdotool({"windowactivate", "--sync", std::to_string(window->native_window())});
        // The key tool types into whatever window is active, so the test waits until the app
        // itself has seen the activation and not just the window manager.
        EXPECT_TRUE(wait_until([&] { return window->is_active(); }));
        draw_frame(*window);
        return pin;
    }

    // Sent without a window, the key goes to the one that has the keyboard; the pin must be active
    // first.
    void key(const std::string& name) { ui::testing::xdotool({"key", name}); }

    // The zero-based index of the current match. Empty means either that the bar is closed or that
    // it is open with no current match.
    std::optional<std::uint64_t> current_match(ui::WindowHandle pin) {
        return with_pin(pin, [](PinView& view, ui::Window&) -> std::optional<std::uint64_t> {
            if (!view.ocr().panels().find()) return std::nullopt;
            return view.ocr().panels().find()->bar.find.current;
        });
    }

    // A click on a find bar element by its road: the press and the release, then the paint that
    // claims it and the frame after, which commits.
    template <class Snapshot> void click_by_road(ui::WindowHandle pin, Snapshot&& snapshot_of) {
        // The snapshot is taken once and used for both halves, as a real click acts on what was
        // there at the press. False installs the press and true arms it on release; without the
        // two frames after it the action would stay pending.
        with_pin(pin, [&](PinView& view, ui::Window& window) {
            const auto snapshot = snapshot_of(view, window);
            install_or_arm(view, false, snapshot, window);
            install_or_arm(view, true, snapshot, window);
        });
        draw_frame(*app_->window(pin));
        draw_frame(*app_->window(pin));
    }

    // The two overloads let the click helper serve both panels: the type of the snapshot decides
    // whose press and release are called.
    static void install_or_arm(PinView& view, bool arm, const PinFindAction& action, ui::Window& window) {
        install_or_arm_pin_find_action(view, arm, action, window);
    }
    static void install_or_arm(PinView& view, bool arm, const PinSensitiveAction& action, ui::Window& window) {
        install_or_arm_pin_sensitive_action(view, arm, action, window);
    }

    // Amber of the current match's outline (0xFFC247 at a third) over the white paper.
    int outlined_pixels(ui::Window& window) {
        // Paints first, so the pixels read back show the present state and not the last frame.
        draw_frame(window);
        const auto bounds = window.physical_bounds();
        const auto shot = read_back(window, {0, 0, bounds.width, bounds.height});
        int count = 0;
        for (std::size_t i = 0; i + 3 < shot.bgra.size(); i += 4) {
            const int b = shot.bgra[i], g = shot.bgra[i + 1], r = shot.bgra[i + 2];
            // A third of the amber over white gives red 255, green 255 × 2/3 + 194/3 ≈ 235 and
            // blue 170 + 71/3 ≈ 194. The ranges leave a few steps either way for rounding and
            // reject white paper and black ink.
            if (r >= 250 && g >= 228 && g <= 242 && b >= 184 && b <= 202) ++count;
        }

        return count;
    }
};

// Two equal words give two matches for "apple", and the words between them stay free to check that
// nothing else is marked. Several tests use the offsets and x positions of this line, so changing
// a word changes their numbers.
const std::vector<Word> kApples{{"apple", 20, 60}, {"pie", 90, 36}, {"and", 136, 40}, {"apple", 186, 60}, {"tart", 256, 44}};

// Walks the bar from opening to closing by keys alone. Each step waits for its effect before the
// next key, since keys arrive through the window system and not within the call.
TEST_F(PinOcrPanels, FindKeysOpenSearchStepAndCloseOverTheRecognisedText) {
    const auto picture = line_picture(kApples);
    const ui::WindowHandle pin = open_recognised(picture);
    ui::Window& window = *app_->window(pin);
    key("ctrl+f");
    ASSERT_TRUE(wait_until([&] { return with_pin(pin, [](PinView& view, ui::Window&) { return view.ocr().panels().find() != nullptr; }); }));
    ui::testing::xdotool({"type", "apple"});
    ASSERT_TRUE(wait_until([&] {
        // The last submitted text, not the field's content, tells that the search for the full
        // word has run; before that the matches may belong to "app".
        return with_pin(pin, [](PinView& view, ui::Window&) { return view.ocr().panels().find()->bar.last_submitted == "apple"; });
    }));
    EXPECT_EQ(with_pin(pin, [](PinView& view, ui::Window&) { return view.ocr().panels().find()->bar.find.matches.size(); }), 2u);
    // The search makes the first match the current one.
    EXPECT_EQ(current_match(pin), 0u);

    // F3 and Enter (in the query field) step forwards, Shift+F3 backwards, wrapping.
    struct Step {
        const char* keys;
        std::uint64_t current;
    };
    // With two matches the steps wrap both ways: F3 goes from 0 to 1, Enter from 1 back to 0, and
    // Shift+F3 from 0 back to 1.
    for (const Step step : {Step{"F3", 1}, Step{"Return", 0}, Step{"shift+F3", 1}}) {
        key(step.keys);
        ASSERT_TRUE(wait_until([&] { return current_match(pin) == step.current; })) << step.keys;
    }
    // The second "apple" (image x 186 … 246) is outlined: about 60 × 24 pixels of amber.
    const int outlined = outlined_pixels(window);
    // A full box is 1,440 pixels. More than 720 shows that the tint is there, less than 2,880 that
    // both matches are not tinted in full.
    EXPECT_GT(outlined, 60 * 24 / 2);
    EXPECT_LT(outlined, 60 * 24 * 2);

    // Tab gives the keys back to the text: Enter no longer steps, F3 still does.
    key("Tab");
    key("Return");
    key("F3");
    // Starting from match 1, F3 alone wraps to 0. Had Enter stepped as well, the two keys would
    // have ended on 1 again and this wait would run out.
    ASSERT_TRUE(wait_until([&] { return current_match(pin) == 0u; }));

    // Escape closes the bar first; text selection stays on.
    key("Escape");
    ASSERT_TRUE(wait_until([&] { return with_pin(pin, [](PinView& view, ui::Window&) { return !view.ocr().panels().find(); }); }));
    EXPECT_TRUE(with_pin(pin, [](PinView& view, ui::Window&) { return view.ocr().text().on(); }));
    // With the bar closed no pixel of the outline may stay behind, though text selection is still
    // on.
    EXPECT_EQ(outlined_pixels(window), 0);
}

// Text still being composed by an input method is not yet a query. The handler is called directly,
// which gives the marked and the committed state without an input method running.
TEST_F(PinOcrPanels, AnOpenCompositionInTheQueryHoldsTheBarUntilItCommits) {
    const auto picture = line_picture(kApples);
    const ui::WindowHandle pin = open_recognised(picture);
    key("ctrl+f");
    // Waits for the query field to have the keyboard, as the next step uses the field and its
    // handler without a check.
    ASSERT_TRUE(wait_until([&] {
        return with_pin(pin, [](PinView& view, ui::Window& window) { return pin_find_query_focused(view, window); });
    }));
    const auto submitted = [&] {
        return with_pin(pin, [](PinView& view, ui::Window&) { return view.ocr().panels().find()->bar.last_submitted; });
    };
    // The input method composes "apple" in the field: nothing is searched and the bar does not act.
    with_pin(pin, [](PinView& view, ui::Window& window) {
        view.ocr().panels().find()->field->input_handler()->replace_and_mark_text_in_range(std::nullopt, u"apple", std::nullopt);
        const auto readiness = pin_find_readiness(view, window);
        EXPECT_TRUE(readiness.composing);
        EXPECT_FALSE(readiness.ready());
    });
    draw_frame(*app_->window(pin));
    // A frame has passed, so a search started by painting would have shown itself by now; the
    // submitted text must still be empty.
    EXPECT_EQ(submitted(), "");
    key("F3");
    // Nothing is expected to happen, so there is no condition to wait for. The pause gives the key
    // time to arrive before the check.
    spin(100);
    EXPECT_FALSE(current_match(pin));
    // The commit searches.
    with_pin(pin, [](PinView& view, ui::Window&) {
        view.ocr().panels().find()->field->input_handler()->replace_text_in_range(std::nullopt, u"apple");
    });
    ASSERT_TRUE(wait_until([&] { return submitted() == "apple"; }));
    EXPECT_EQ(with_pin(pin, [](PinView& view, ui::Window&) { return view.ocr().panels().find()->bar.find.matches.size(); }), 2u);
    key("F3");
    // The commit's search made match 0 current, so one F3 gives 1. It also shows that the bar
    // takes keys again after the composition.
    ASSERT_TRUE(wait_until([&] { return current_match(pin) == 1u; }));
}

TEST_F(PinOcrPanels, OnAShortPinTheBarGivesWayToAMatchInItsUpperHalf) {
    // A 460 × 110 pin with its line at the top, where the bar would sit over it.
    const auto picture = line_picture(kApples, 12, 110);
    const ui::WindowHandle pin = open_recognised(picture);
    ui::Window& window = *app_->window(pin);
    key("ctrl+f");
    ui::testing::xdotool({"type", "apple"});
    ASSERT_TRUE(wait_until([&] {
        return with_pin(pin, [](PinView& view, ui::Window&) {
            // The bar may not exist yet when the poll starts, so it is tested before it is read.
            return view.ocr().panels().find() && view.ocr().panels().find()->bar.last_submitted == "apple";
        });
    }));
    ASSERT_EQ(current_match(pin), 0u);
    // The first "apple" (image 20 … 80 × 12 … 36) shows its whole outline above the bar once
    // the match is located.
    ASSERT_TRUE(wait_until([&] { return outlined_pixels(window) > 60 * 24 / 2; }));
    // The same limits as for the tall pin: the tint of one 60 × 24 box, neither half hidden nor
    // doubled.
    EXPECT_LT(outlined_pixels(window), 60 * 24 * 2);
    // The bar must have left its usual place at the top, where it would cover rows 12 to 36 of the
    // image.
    EXPECT_FALSE(with_pin(pin, [](PinView& view, ui::Window& w) { return pin_find_bar_at_top(view, w); }));
}

TEST_F(PinOcrPanels, APressReleasedAwayFromItsElementIsDroppedAfterTheFrame) {
    const auto picture = line_picture(kApples);
    const ui::WindowHandle pin = open_recognised(picture);
    key("ctrl+f");
    ui::testing::xdotool({"type", "apple"});
    ASSERT_TRUE(wait_until([&] {
        return with_pin(pin, [](PinView& view, ui::Window&) {
            return view.ocr().panels().find() && view.ocr().panels().find()->bar.last_submitted == "apple";
        });
    }));
    ASSERT_EQ(current_match(pin), 0u);
    // The pin hears a release before the window clicks the pressed element; `arm` stands for
    // that click on the element.
    const auto press_then_release = [&](bool arm) {
        // Install, release and optional arm happen in one update, so no frame comes between them.
        // The release goes to the window at (300, 190), a point that is not on the pressed
        // element.
        with_pin(pin, [&](PinView& view, ui::Window& window) {
            const auto next = pin_find_action_snapshot(view, ocr::FindAction::Next, window);
            install_or_arm_pin_find_action(view, false, next, window);
            // Without this check the test would prove nothing: a press that was never installed
            // would also step nothing.
            ASSERT_NE(view.ocr().panels().find_cell()->installed(), nullptr);
            window.dispatch_input(ui::MouseUpEvent{ui::MouseButton::left, {300, 190}, {}, 1});
            if (arm) install_or_arm_pin_find_action(view, true, next, window);
        });
        // The first frame drops an unarmed press or claims an armed one; the second is where a
        // claimed one commits.
        draw_frame(*app_->window(pin));
        draw_frame(*app_->window(pin));
    };
    press_then_release(false);
    EXPECT_EQ(with_pin(pin, [](PinView& view, ui::Window&) { return view.ocr().panels().find_cell()->pending(); }), nullptr);
    EXPECT_EQ(current_match(pin), 0u) << "the dropped press stepped nothing";
    // The counterpart with the same release event: only the arming differs, and the match goes
    // from 0 to 1.
    press_then_release(true);
    EXPECT_EQ(current_match(pin), 1u) << "a release on the element still steps";
}

// Covers two panels in turn: a find bar press that loses the keyboard, then a press on the
// sensitive-text button whose pin loses activation.
TEST_F(PinOcrPanels, APressIsDroppedWhenTheKeyboardOrTheWindowMovesOn) {
    const auto picture = line_picture({{"mail", 20, 44}, {"li@ex.cn", 80, 96}, {"ok", 200, 24}});
    const ui::WindowHandle pin = open_recognised(picture);
    ui::Window& window = *app_->window(pin);
    key("ctrl+f");
    ui::testing::xdotool({"type", "ok"});
    ASSERT_TRUE(wait_until([&] {
        return with_pin(pin, [](PinView& view, ui::Window&) {
            return view.ocr().panels().find() && view.ocr().panels().find()->bar.last_submitted == "ok";
        });
    }));
    // A press on "Next" made while the query had the keyboard: Tab gives the keys to the text.
    with_pin(pin, [](PinView& view, ui::Window& w) {
        // Only the press is made. It stays installed until the Tab below moves the keyboard away
        // from the query.
        install_or_arm_pin_find_action(view, false, pin_find_action_snapshot(view, ocr::FindAction::Next, w), w);
        EXPECT_NE(view.ocr().panels().find_cell()->installed(), nullptr);
    });
    key("Tab");
    ASSERT_TRUE(wait_until([&] {
        return with_pin(pin, [](PinView& view, ui::Window&) { return view.ocr().panels().find_cell()->pending() == nullptr; });
    }));
    // The find bar is closed and a frame painted before the second half, which starts from a pin
    // without the bar.
    key("Escape");
    ASSERT_TRUE(wait_until([&] { return with_pin(pin, [](PinView& view, ui::Window&) { return !view.ocr().panels().find(); }); }));
    draw_frame(window);

    // A press on "Sensitive text", then another window is activated before the release.
    with_pin(pin, [](PinView& view, ui::Window& w) {
        // The layout key is optional, and the snapshot needs it, so a missing one ends the lambda
        // before it is used.
        const auto layout = pin_sensitive_layout_key(view, w);
        ASSERT_TRUE(layout);
        install_or_arm_pin_sensitive_action(
            view, false, pin_sensitive_action_snapshot(view, PinSensitiveHit::open, 0, annotation::Tool::Mosaic, *layout), w);
        EXPECT_NE(view.ocr().panels().sensitive_cell()->installed(), nullptr);
    });
    // Opened further to the right so that the two pins do not lie on each other, then activated to
    // take the activation away from the first.
    const ui::WindowHandle other = open_pin_of(picture.image, 700, 120);
    ui::testing::xdotool({"windowactivate", "--sync", std::to_string(app_->window(other)->native_window())});
    ASSERT_TRUE(wait_until([&] { return !window.is_active(); }));
    with_pin(pin, [](PinView& view, ui::Window&) {
        EXPECT_EQ(view.ocr().panels().sensitive_cell()->pending(), nullptr);
        // Both must be gone: the pending press and the record of the last paint, so that a click
        // on the old layout can't count before the panel is painted again.
        EXPECT_FALSE(view.ocr().panels().sensitive_cell()->painted()) << "no click counts before the next paint";
        EXPECT_FALSE(view.ocr().panels().sensitive());
    });
}

// Runs the bar's Select and Mark all, each once refused and once carried out or with its guard
// tested directly. The order matters: Mark all changes the picture and ends the recognition, so it
// comes last.
TEST_F(PinOcrPanels, BarClicksSelectTheMatchAndMarkEveryMatchUnlessThePinChangedBetween) {
    const auto picture = line_picture(kApples);
    const ui::WindowHandle pin = open_recognised(picture);
    key("ctrl+f");
    ui::testing::xdotool({"type", "apple"});
    ASSERT_TRUE(wait_until([&] {
        return with_pin(pin, [](PinView& view, ui::Window&) { return view.ocr().panels().find() && view.ocr().panels().find()->bar.last_submitted == "apple"; });
    }));
    // Moves to the second match, so that the selection made below can't be mistaken for the first
    // one.
    key("F3");
    ASSERT_TRUE(wait_until([&] { return current_match(pin) == 1u; }));

    // A mark colour chosen between the press and the release: the click does nothing.
    with_pin(pin, [](PinView& view, ui::Window& window) {
        const auto snapshot = pin_find_action_snapshot(view, ocr::FindAction::Select, window);
        install_or_arm_pin_find_action(view, false, snapshot, window);
        EXPECT_NE(view.ocr().panels().find_cell()->installed(), nullptr);
        // The colour is part of what the user saw at the press. With the old snapshot the release
        // must therefore not arm, and nothing stays pending.
        view.ocr().panels().choose_mark_colour(0x2E7D32);
        install_or_arm_pin_find_action(view, true, snapshot, window);
        EXPECT_EQ(view.ocr().panels().find_cell()->pending(), nullptr);
    });
    // Two frames are what a valid click would need to commit, so the checks below would see one
    // that had slipped through.
    draw_frame(*app_->window(pin));
    draw_frame(*app_->window(pin));
    EXPECT_FALSE(with_pin(pin, [](PinView& view, ui::Window&) { return view.ocr().text().range().has_value(); }));
    EXPECT_EQ(current_match(pin), 1u);

    // Select turns the current match (the second "apple", bytes 14 … 19) into the selection; the
    // query and the matches stay, the current match goes.
    click_by_road(pin, [](PinView& view, ui::Window& window) {
        return pin_find_action_snapshot(view, ocr::FindAction::Select, window);
    });
    const auto selected = with_pin(pin, [](PinView& view, ui::Window&) { return view.ocr().text().range(); });
    ASSERT_TRUE(selected);
    // "apple " is 6 bytes, "pie " and "and " are 4 each, so the second "apple" starts at 14 and
    // ends, exclusive, at 19.
    EXPECT_EQ(selected->start, 14u);
    EXPECT_EQ(selected->end, 19u);
    EXPECT_EQ(with_pin(pin, [](PinView& view, ui::Window&) { return view.ocr().panels().find()->bar.find.matches.size(); }), 2u);
    EXPECT_FALSE(current_match(pin));

    // A mark all whose list is no longer the bar's (the current match was dropped since, which
    // renews the list's handle) marks nothing and says why; the bar stays.
    with_pin(pin, [](PinView& view, ui::Window& window) {
        // Not const, because its address is passed on for the run. The action is run directly,
        // without press and release, to reach the check made at commit time.
        auto snapshot = pin_find_action_snapshot(view, ocr::FindAction::MarkAll, window);
        ASSERT_TRUE(snapshot.marking);
        ocr::reset_find_state(view.ocr().panels().find()->bar.find);
        run_pin_find_action(view, ocr::FindAction::MarkAll, &snapshot, window);
        // Either there is no drawing layer yet or its document has no entries; both mean that
        // nothing was marked.
        EXPECT_FALSE(view.annotations().layer() && !view.annotations().layer()->editor.document.entries.empty());
        EXPECT_EQ(view.ocr().panels().find()->bar.message.en, ocr::find_refusal_text(3).en);
    });

    // Mark all: highlights over the matches in the pin's drawing, one undo step; the drawing changed
    // the content, so the recognition and its bar go.
    click_by_road(pin, [](PinView& view, ui::Window& window) {
        return pin_find_action_snapshot(view, ocr::FindAction::MarkAll, window);
    });
    ASSERT_TRUE(wait_until([&] { return with_pin(pin, [](PinView& view, ui::Window&) { return view.annotations().layer() != nullptr; }); }));
    with_pin(pin, [](PinView& view, ui::Window&) {
        const auto& document = view.annotations().layer()->editor.document;
        EXPECT_FALSE(document.entries.empty());
        // However many highlights were added, one undo must take them back together.
        EXPECT_EQ(document.undo_stack.size(), 1u) << "one step for every match";
        for (const auto& entry : document.entries) EXPECT_EQ(entry.object.tool, annotation::Tool::HighlighterRect);
    });
    // Both words are tinted, the words between them are not.
    const auto tinted = [&](std::uint32_t x0, std::uint32_t x1) {
        // Counts pixels whose colour differs from the original, leaving alpha out. One index
        // serves both images, so the output frame must have the same width as the picture.
        return with_pin(pin, [&](PinView& view, ui::Window&) {
            const auto& shown = *view.output_frame();
            int changed = 0;
            for (std::uint32_t y = kTop; y < kTop + 24; ++y) {
                for (std::uint32_t x = x0; x < x1; ++x) {
                    const std::size_t i = (std::size_t{y} * shown.width + x) * 4;
                    if (std::memcmp(shown.pixels.data() + i, picture.image.pixels.data() + i, 3) != 0) ++changed;
                }
            }
            return changed;
        });
    };
    EXPECT_GT(tinted(20, 80), 60 * 24 / 2);
    EXPECT_GT(tinted(186, 246), 60 * 24 / 2);
    // Columns 100 to 169 lie across "pie" and "and", between the two matches. A single highlight
    // drawn over the whole line would fail here.
    EXPECT_EQ(tinted(100, 170), 0);
    EXPECT_EQ(status(pin), "Mark applied; select more text or use Ctrl+Z to undo");
    draw_frame(*app_->window(pin));
    // The frame before it gives the view the chance to notice that the recognition no longer fits
    // its content and to drop the bar.
    EXPECT_FALSE(with_pin(pin, [](PinView& view, ui::Window&) { return view.ocr().panels().find() != nullptr; }));
}

// Follows the review from its button to the copied picture. The mask is judged by the ink in the
// exported pixels, not just by the entry in the drawing.
TEST_F(PinOcrPanels, SensitiveReviewMasksTheEmailInTheCopiedPictureAndOneUndoBringsItBack) {
    const auto picture = line_picture({{"mail", 20, 44}, {"li@ex.cn", 80, 96}, {"ok", 200, 24}});
    const ui::WindowHandle pin = open_recognised(picture);
    ui::Window& window = *app_->window(pin);
    EXPECT_GT(dark_pixels(picture.image, 80, 176, kTop, kTop + 24), 40) << "the address is drawn";

    // The open button by a real click: 110 × 28 in the bottom right corner, 8 px in.
    const auto bounds = window.physical_bounds();
    const float scale = window.scale_factor();
    const ui::Size viewport = window.viewport_size();
    // Aims at the button's centre: the 8 px margin plus half of 110 across and half of 28 up. A
    // 460 × 220 viewport at scale 1 gives (397, 198) from the window's corner. The logical offset
    // is scaled before it is added to the physical origin.
    const int x = bounds.x + static_cast<int>((viewport.width - 8 - 55) * scale);
    const int y = bounds.y + static_cast<int>((viewport.height - 8 - 14) * scale);
    ui::testing::xdotool({"mousemove", std::to_string(x), std::to_string(y)});
    ui::testing::xdotool({"click", "1"});
    ASSERT_TRUE(wait_until([&] { return with_pin(pin, [](PinView& view, ui::Window&) { return view.ocr().panels().sensitive() != nullptr; }); }));
    with_pin(pin, [](PinView& view, ui::Window&) {
        const auto& review = view.ocr().panels().sensitive()->review;
        // The address is the one match in the line, and it starts unticked: nothing is masked
        // until the user chooses it.
        ASSERT_EQ(review.matches.size(), 1u);
        EXPECT_FALSE(review.ticked[0]);
    });

    // Returns the function the click helper calls to get its snapshot. The 0 is the index of the
    // only match; the layout is read at click time, so each click matches what is then painted.
    const auto sensitive_snapshot = [](PinSensitiveHit hit, annotation::Tool tool) {
        return [hit, tool](PinView& view, ui::Window& target) {
            const auto layout = pin_sensitive_layout_key(view, target);
            EXPECT_TRUE(layout);
            return pin_sensitive_action_snapshot(view, hit, 0, tool, *layout);
        };
    };
    click_by_road(pin, sensitive_snapshot(PinSensitiveHit::toggle, annotation::Tool::Mosaic));
    ASSERT_TRUE(with_pin(pin, [](PinView& view, ui::Window&) { return view.ocr().panels().sensitive()->review.ticked[0]; }));
    // Apply acts on the ticked entries, so the toggle before it has to have committed, which the
    // assertion above makes sure of.
    click_by_road(pin, sensitive_snapshot(PinSensitiveHit::apply, annotation::Tool::Mosaic));
    ASSERT_TRUE(wait_until([&] { return status(pin) == "Sensitive text applied; Ctrl+Z undoes the batch"; })) << status(pin);
    with_pin(pin, [](PinView& view, ui::Window&) {
        // The mask changed the pixels the result was read from, so the old text must not stay
        // selectable over it.
        EXPECT_FALSE(view.ocr().result().installed()) << "the image under the recognition changed";
        const auto& document = view.annotations().layer()->editor.document;
        ASSERT_EQ(document.entries.size(), 1u);
        EXPECT_EQ(document.entries[0].object.tool, annotation::Tool::Mosaic);
    });

    // The copied picture carries the mask: the address has no dark ink left, the word before it keeps its own.
    act(pin, PinAction::of(PinCode::Copy));
    ASSERT_TRUE(wait_until([&] { return !clipboard_.pngs().empty(); }));
    auto copied = image::decode_image_bytes(clipboard_.pngs().front());
    ASSERT_TRUE(copied) << copied.error().message().zh;
    // No dark pixel may be left in the address's box, while the box of "mail", columns 20 to 63,
    // keeps exactly its count. Together they show that the mask covers the match and no more of
    // the line than that.
    EXPECT_EQ(dark_pixels(copied->pixels, 80, 176, kTop, kTop + 24), 0);
    EXPECT_EQ(dark_pixels(copied->pixels, 20, 64, kTop, kTop + 24), dark_pixels(picture.image, 20, 64, kTop, kTop + 24));

    // False steps back in the history. One step must restore the whole batch, which is checked by
    // the ink count in the frame the pin shows.
    with_pin(pin, [](PinView& view, ui::Window& target) { step_pin_history(view, target, false); });
    with_pin(pin, [&](PinView& view, ui::Window&) {
        EXPECT_EQ(dark_pixels(*view.output_frame(), 80, 176, kTop, kTop + 24), dark_pixels(picture.image, 80, 176, kTop, kTop + 24));
    });
}

// The byte length of the first `count` characters (UTF-8 sequences) of a text.
std::size_t first_characters(std::string_view text, std::size_t count) {
    std::size_t at = 0;
    for (std::size_t seen = 0; at < text.size() && seen < count; ++seen) {
        // Passes the lead byte; the inner loop then passes the continuation bytes, whose top two
        // bits are 10. For "é1" and a count of 1 the result is 2. A text with fewer characters
        // gives its full length.
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    }
    return at;
}

// The real pointer at a logical point of the pin window.
void point_at(ui::Window& window, ui::Point at) {
    // Logical offsets are scaled and added to the window's physical origin. The cast drops the
    // fraction, so the pointer may sit up to a pixel up or left of the point.
    const auto bounds = window.physical_bounds();
    const float scale = window.scale_factor();
    ui::testing::xdotool({"mousemove", std::to_string(bounds.x + static_cast<int>(at.x * scale)),
                          std::to_string(bounds.y + static_cast<int>(at.y * scale))});
}

// The displayed image's bottom right corner, logical pixels.
ui::Point image_corner(PinView& view, ui::Window& window) {
    // The origin and the scaled size are device pixels, so their sum is divided by the window
    // scale: an unzoomed 460 px image at origin 0 in a window of scale 1.25 ends at 368.
    const PinImageTransform t = pin_image_transform(view, window);
    return {static_cast<float>((t.origin_x() + t.image_width * t.scale()) / t.scale_factor),
            static_cast<float>((t.origin_y() + t.image_height * t.scale()) / t.scale_factor)};
}

// One long session with a candidate: selecting a word, starting the retry, copying in whole and in
// part, retrying and discarding. The steps build on each other, as the clipboard counts and the
// selected part carry over, so they can't be reordered freely.
TEST_F(PinOcrPanels, ALineRetryOffersACandidateThatCopiesAndLeavesTheResultAsItWas) {
    const auto picture = line_picture(kApples);
    const ui::WindowHandle pin = open_recognised(picture);
    ui::Window& window = *app_->window(pin);
    // "pie" selected.
    with_pin(pin, [](PinView& view, ui::Window& w) {
        // Bytes 6 to 9 are "pie". Setting the range directly stands for a selection by mouse.
        view.ocr().text().set_range(ocr::TextLayerRange{6, 9});
        w.refresh();
    });
    draw_frame(window);
    // The start button by a real click, inside the image's bottom right corner; its start runs two
    // frames later.
    const ui::Point corner = with_pin(pin, [](PinView& view, ui::Window& w) { return image_corner(view, w); });
    // The button's top left lies 106 left of and 36 above the image's corner; 30 and 10 further in
    // is a point on it.
    point_at(window, {corner.x - 106 + 30, corner.y - 36 + 10});
    ui::testing::xdotool({"click", "1"});
    ASSERT_TRUE(wait_until([&] {
        return with_pin(pin, [](PinView& view, ui::Window&) { return view.ocr().panels().retry() && view.ocr().panels().retry()->popup_open; });
    })) << status(pin);
    EXPECT_EQ(with_pin(pin, [](PinView& view, ui::Window&) { return view.ocr().panels().retry()->title.en; }), "Line 1 candidate · original kept");
    // The engine really runs for the two waits that use this limit, and its time depends on the
    // machine.
    constexpr int kRecognitionWait = 120'000;
    ASSERT_TRUE(wait_until([&] {
        return with_pin(pin, [](PinView& view, ui::Window&) { return view.ocr().panels().retry()->candidate.has_value(); });
    }, kRecognitionWait)) << with_pin(pin, [](PinView& view, ui::Window&) { return view.ocr().panels().retry()->status.en; });
    // Copied out of the view, as the candidate itself is replaced by the retry further down. The
    // test compares with this text and does not assume which words the engine reads.
    const std::string candidate = with_pin(pin, [](PinView& view, ui::Window&) { return *view.ocr().panels().retry()->candidate->text; });
    EXPECT_FALSE(candidate.empty());
    EXPECT_EQ(with_pin(pin, [](PinView& view, ui::Window&) { return view.ocr().panels().retry()->status.en; }),
              "Select candidate, then Ctrl+C; original kept");
    draw_frame(window);
    // The field's bounds come from the layout its paint records, which is why a frame is drawn
    // just before. The drag below is aimed with them.
    const auto field = with_pin(pin, [](PinView& view, ui::Window&) {
        const auto& layout = view.ocr().panels().retry()->candidate->layout;
        EXPECT_TRUE(layout) << "the painted field records its layout";
        return layout ? layout->bounds : ui::Bounds{};
    });

    // With nothing selected in it, Ctrl+C on the candidate copies all of it.
    with_pin(pin, [](PinView& view, ui::Window& w) { w.focus(view.ocr().panels().retry()->candidate_focus); });
    key("ctrl+c");
    ASSERT_TRUE(wait_until([&] { return !clipboard_.texts().empty(); }));
    EXPECT_EQ(clipboard_.texts().front(), candidate);
    // The keyboard goes back to the pin, so that the drag has to win it for the candidate by its
    // own press.
    with_pin(pin, [](PinView& view, ui::Window& w) { w.focus(view.focus_handle()); });

    // A drag across the whole field selects the candidate; Ctrl+C copies it and the pin stays.
    const ui::Point left{field.origin.x + 2, field.origin.y + 6};
    // Each step waits for the pin to take the last one: a press must find the pointer's move done.
    point_at(window, left);
    spin(100);
    ui::testing::xdotool({"mousedown", "1"});
    spin(100);
    // Ends 40 px beyond the field's right edge; the selection must stop at the end of the text.
    point_at(window, {field.origin.x + field.size.width + 40, field.origin.y + 6});
    spin(100);
    ui::testing::xdotool({"mouseup", "1"});
    // Start and end are byte offsets into the candidate, so a full selection ends at its size.
    const auto selected = [&] {
        return with_pin(pin, [](PinView& view, ui::Window&) {
            const auto& c = *view.ocr().panels().retry()->candidate;
            return std::pair{c.start, c.end};
        });
    };
    ASSERT_TRUE(wait_until([&] { return selected() == std::pair<std::size_t, std::size_t>{0, candidate.size()}; }))
        << selected().first << ".." << selected().second;
    EXPECT_TRUE(with_pin(pin, [](PinView& view, ui::Window& w) { return pin_candidate_has_focus(view, w); })) << "the press gave it the keys";
    key("ctrl+c");
    ASSERT_TRUE(wait_until([&] { return clipboard_.texts().size() == 2; }));
    EXPECT_EQ(clipboard_.texts().back(), candidate);
    ASSERT_TRUE(wait_until([&] { return with_pin(pin, [](PinView& view, ui::Window&) { return view.ocr().panels().retry()->status.en; }) ==
                                        "Candidate copied; pin stays open"; }));
    // The copy came from the candidate; the installed text, the selection of "pie" and the drawing
    // must be as they were before the retry.
    with_pin(pin, [&](PinView& view, ui::Window&) {
        EXPECT_EQ(view.ocr().result().installed()->result->text, picture.result.text) << "the original stays";
        ASSERT_TRUE(view.ocr().text().range());
        EXPECT_EQ(view.ocr().text().range()->start, 6u);
        EXPECT_EQ(view.ocr().text().range()->end, 9u);
        EXPECT_EQ(view.annotations().layer(), nullptr);
    });

    // Home, then Shift+Right twice selects the first two characters, which alone Ctrl+C copies.
    key("Home");
    // The offsets are bytes but the keys move by characters, so the expected end is worked out
    // from the first two characters of the text and is not simply 2.
    key("shift+Right");
    key("shift+Right");
    ASSERT_TRUE(wait_until([&] { return selected() == std::pair<std::size_t, std::size_t>{0, first_characters(candidate, 2)}; }));
    // Later checks count from here, because texts copied earlier stay in the list.
    const std::size_t copies = clipboard_.texts().size();
    key("ctrl+c");
    ASSERT_TRUE(wait_until([&] { return clipboard_.texts().size() > copies; }));
    EXPECT_EQ(clipboard_.texts().back(), candidate.substr(0, first_characters(candidate, 2)));

    // The Copy button's press is held to the next frame: with the keyboard moved off the candidate
    // before it, nothing is copied; left in place, the selected part is.
    const auto press_copy = [&](bool move_keyboard) {
        // The payload is what the candidate showed at the press. The action is only recorded here
        // and runs with the next frames, which leaves room to move the keyboard in between.
        with_pin(pin, [&](PinView& view, ui::Window& w) {
            const auto payload = pin_candidate_payload(view);
            ASSERT_TRUE(payload);
            press_pin_candidate_action(view, w, PinCandidateAction::Copy, *payload);
            EXPECT_TRUE(view.ocr().panels().retry()->candidate->pending);
            if (move_keyboard) w.focus(view.focus_handle());
        });
        draw_frame(window);
        draw_frame(window);
        // The copy might arrive a little later than the frames, so the case that expects none
        // waits before it counts.
        spin(200);
    };
    press_copy(true);
    // The one extra text is the Ctrl+C made before; the press itself added nothing.
    EXPECT_EQ(clipboard_.texts().size(), copies + 1) << "the keyboard left the candidate";
    // Focus has to return to the candidate first, or the second press would be dropped like the
    // first. The selection of two characters is still in place.
    with_pin(pin, [](PinView& view, ui::Window& w) { w.focus(view.ocr().panels().retry()->candidate_focus); });
    press_copy(false);
    ASSERT_TRUE(wait_until([&] { return clipboard_.texts().size() > copies + 1; }));
    EXPECT_EQ(clipboard_.texts().back(), candidate.substr(0, first_characters(candidate, 2)));

    // Keys that neither copy nor discard: a held C, Ctrl+Shift+C and Shift+Escape.
    struct KeyCase {
        const char* what;
        ui::KeyDownEvent key;
    };
    // The last value marks a held key. Each case lies close to a working one: Ctrl+C copies once
    // per press, and Escape discards without Shift.
    const KeyCase idle_keys[] = {
        {"a repeated Ctrl+C", {"c", "", ui::Modifiers{.control = true}, true}},
        {"Ctrl+Shift+C", {"c", "", ui::Modifiers{.control = true, .shift = true}, false}},
        {"Shift+Escape", {"escape", "", ui::Modifiers{.shift = true}, false}},
    };
    const std::size_t before_keys = clipboard_.texts().size();
    for (const auto& c : idle_keys) {
        // Sent into the window directly, so that the repeat flag can be set exactly.
        window.dispatch_input(c.key);
        spin(200);
        EXPECT_EQ(clipboard_.texts().size(), before_keys) << c.what;
        EXPECT_TRUE(with_pin(pin, [](PinView& view, ui::Window&) { return view.ocr().panels().retry()->candidate.has_value(); })) << c.what;
    }

    // Retry, held to the next frame, replaces the candidate by a new one of the same line.
    const auto first_token = with_pin(pin, [](PinView& view, ui::Window&) { return view.ocr().panels().retry()->candidate->token; });
    with_pin(pin, [](PinView& view, ui::Window& w) {
        press_pin_candidate_action(view, w, PinCandidateAction::Retry, *pin_candidate_payload(view));
    });
    draw_frame(window);
    draw_frame(window);
    // The same line gives the same text, so the token is what tells the new candidate from the
    // old. The candidate may be missing while the engine runs, hence the check before it is read.
    ASSERT_TRUE(wait_until([&] {
        return with_pin(pin, [&](PinView& view, ui::Window&) {
            const auto& c = view.ocr().panels().retry()->candidate;
            return c && c->token != first_token;
        });
    }, kRecognitionWait));
    EXPECT_EQ(with_pin(pin, [](PinView& view, ui::Window&) { return *view.ocr().panels().retry()->candidate->text; }), candidate);
    // The Escape below is meant for the candidate, so it must have the keyboard again after the
    // retry.
    with_pin(pin, [](PinView& view, ui::Window& w) { w.focus(view.ocr().panels().retry()->candidate_focus); });

    // Escape on the candidate discards it, closes the popup and gives the keys back to the pin.
    key("Escape");
    ASSERT_TRUE(wait_until([&] { return !with_pin(pin, [](PinView& view, ui::Window&) { return view.ocr().panels().retry()->popup_open; }); }));
    // Without this the keys would have no owner once the popup is gone, and the pin's own
    // shortcuts would stop.
    EXPECT_TRUE(with_pin(pin, [](PinView& view, ui::Window& w) { return w.focused() == view.focus_handle(); }));
}

// A start is held over the next frames, and what happens in between can void it. Each case records
// a start, changes one condition before the frame, then expects no popup, no held start and no
// message.
TEST_F(PinOcrPanels, AStartClickedThenLeftByTheKeyboardOrTheImageStartsNothing) {
    const auto picture = line_picture(kApples);
    const ui::WindowHandle pin = open_recognised(picture);
    ui::Window& window = *app_->window(pin);
    with_pin(pin, [](PinView& view, ui::Window& w) {
        view.ocr().text().set_range(ocr::TextLayerRange{6, 9});
        w.refresh();
    });
    draw_frame(window);
    const auto popup_open = [&] {
        // Reads the retry state without a check; it exists here because a single line is selected
        // and has been painted.
        return with_pin(pin, [](PinView& view, ui::Window&) { return view.ocr().panels().retry()->popup_open; });
    };
    struct Case {
        const char* what;
        // A plain function pointer is enough, as the two lambdas capture nothing.
        void (*between)(PinView&, ui::Window&);
    };
    const Case cases[] = {
        {"the keyboard leaves the pin", [](PinView&, ui::Window& w) { w.blur(); }},
        {"the image zooms", [](PinView& view, ui::Window& w) { (void)set_pin_zoom(view, w, 1.5F, {}, true); }},
    };
    for (const auto& c : cases) {
        with_pin(pin, [&](PinView& view, ui::Window& w) {
            // The first case takes the keyboard away, so each round gives it back before it takes
            // its snapshot.
            w.focus(view.focus_handle());
            w.refresh();
        });
        draw_frame(window);
        with_pin(pin, [&](PinView& view, ui::Window& w) {
            // The assertion matters: were the button not startable in the first place, the later
            // checks would pass without testing anything.
            const auto snapshot = pin_start_intent_snapshot(view);
            ASSERT_TRUE(snapshot) << c.what << ": the button is startable";
            record_pin_retry_intent(view, w, *snapshot);
            EXPECT_TRUE(view.ocr().panels().retry()->intent) << c.what;
            // Runs in the same update as the record, so no frame can carry the start out before
            // the change.
            c.between(view, w);
        });
        draw_frame(window);
        draw_frame(window);
        spin(50);
        EXPECT_FALSE(popup_open()) << c.what;
        EXPECT_FALSE(with_pin(pin, [](PinView& view, ui::Window&) { return view.ocr().panels().retry()->intent.has_value(); })) << c.what;
        // Dropping the start is silent; a status that mentions a retry would tell the user of
        // something that did not happen.
        EXPECT_EQ(status(pin).find("retry"), std::string::npos) << c.what << ": no message";
    }
}

// Cancelling has to hold against an engine that is already at work. The retry is started without
// the button and shown to be running before another pin takes the activation.
TEST_F(PinOcrPanels, DeactivatingThePinRevokesARunningRetryAndItsLateOutcomeShowsNothing) {
    const auto picture = line_picture(kApples);
    const ui::WindowHandle pin = open_recognised(picture);
    ui::Window& window = *app_->window(pin);
    with_pin(pin, [](PinView& view, ui::Window& w) {
        view.ocr().text().set_range(ocr::TextLayerRange{6, 9});
        w.refresh();
    });
    draw_frame(window);
    // The snapshot is dereferenced at once, which needs the selected range and the frame drawn
    // just before.
    with_pin(pin, [](PinView& view, ui::Window& w) { record_pin_retry_intent(view, w, *pin_start_intent_snapshot(view)); });
    draw_frame(window);
    draw_frame(window);
    ASSERT_TRUE(with_pin(pin, [](PinView& view, ui::Window&) { return view.ocr().panels().retry()->running; }));
    const ui::WindowHandle other = open_pin_of(picture.image, 700, 120);
    ui::testing::xdotool({"windowactivate", "--sync", std::to_string(app_->window(other)->native_window())});
    ASSERT_TRUE(wait_until([&] { return !window.is_active(); }));
    // Long enough for an outcome that was already on its way to arrive; checking at once would
    // miss a popup that opens late.
    spin(3000);
    with_pin(pin, [](PinView& view, ui::Window&) {
        // The state object itself stays, but its popup, candidate and running mark must be
        // cleared, and the job slot must be free for the next start.
        const auto& retry = *view.ocr().panels().retry();
        EXPECT_FALSE(retry.popup_open);
        EXPECT_FALSE(retry.candidate);
        EXPECT_FALSE(retry.running);
        EXPECT_FALSE(retry.slot.running) << "the job was cancelled";
    });
}

TEST_F(PinOcrPanels, AResultOfMoreLinesThanTheRetryTakesOffersNoRetry) {
    auto picture = line_picture(kApples);
    // 4,096 lines more below the first, one letter each: 4,097 in all.
    for (std::uint32_t i = 0; i < 4096; ++i) {
        // Lays the letters out in columns of 40: rows 5 px apart with boxes 4 high, columns 1 px
        // apart with boxes 1 wide, so none overlap. The last one, i 4095, sits at x 402 and y 75,
        // inside the 460 × 220 picture and right of the apple line, which ends at 300.
        const std::uint32_t y = (i % 40) * 5, x = 300 + (i / 40);
        ocr::OcrWord word{"a", {x, y, 1, 4}, i + 1, std::nullopt, false};
        word.quad = ocr::OcrQuad{ocr::OcrPoint{float(x), float(y)}, ocr::OcrPoint{float(x + 1), float(y)},
                                 ocr::OcrPoint{float(x + 1), float(y + 4)}, ocr::OcrPoint{float(x), float(y + 4)}};
        picture.result.words.push_back(word);
        picture.result.boxes.push_back(word.box);
        picture.result.lines.push_back({"a", word.box, *word.quad, false, nullptr});
        // Each added line also adds its line break and letter to the text, so that text and lines
        // stay in step when the layer is built.
        picture.result.text += "\na";
    }
    const ui::WindowHandle pin = open_recognised(picture);
    ui::Window& window = *app_->window(pin);
    // The selection is a single word that would be startable in a short result, so the refusal
    // comes from the number of lines.
    with_pin(pin, [](PinView& view, ui::Window& w) {
        view.ocr().text().set_range(ocr::TextLayerRange{6, 9});
        w.refresh();
    });
    draw_frame(window);
    EXPECT_FALSE(with_pin(pin, [](PinView& view, ui::Window&) { return view.ocr().panels().retry() != nullptr; }))
        << "no retry state, so no start button";
}

TEST_F(PinOcrPanels, ASelectionAcrossTwoLinesIsNotStartableAndSaysWhy) {
    auto picture = line_picture(kApples);
    // A second line below the first, with its own words.
    ocr::OcrWord word{"tea", {20, kTop + 30, 40, 24}, 1, std::nullopt, false};
    // The second line takes rows 180 to 203, 6 px below the first and still inside the picture. It
    // has a box but no ink, which is enough as the engine is not run.
    word.quad = ocr::OcrQuad{ocr::OcrPoint{20, float(kTop + 30)}, ocr::OcrPoint{60, float(kTop + 30)}, ocr::OcrPoint{60, float(kTop + 54)},
                             ocr::OcrPoint{20, float(kTop + 54)}};
    picture.result.words.push_back(word);
    picture.result.boxes.push_back(word.box);
    picture.result.lines.push_back({"tea", word.box, *word.quad, false, nullptr});
    // The line break puts "tea" at bytes 25 to 28 of the text.
    picture.result.text += "\ntea";
    const ui::WindowHandle pin = open_recognised(picture);
    ui::Window& window = *app_->window(pin);
    with_pin(pin, [&](PinView& view, ui::Window& w) {
        // Runs from "pie" to the end of the text, bytes 6 to 28, and so crosses the line break at
        // 24.
        view.ocr().text().set_range(ocr::TextLayerRange{6, picture.result.text.size()});
        w.refresh();
    });
    draw_frame(window);
    with_pin(pin, [](PinView& view, ui::Window&) {
        // No snapshot means that the button can't start anything; the refusal read next carries
        // the kind from which the user's message is made.
        EXPECT_FALSE(pin_start_intent_snapshot(view));
        const auto refusal = pin_retry_refusal_snapshot(view);
        EXPECT_EQ(ocr::local_retry_message(refusal.kind).en, "Can't locate this line on its own; select text within a single line");
    });
}

}  // namespace
}  // namespace brivanta::pin_window
