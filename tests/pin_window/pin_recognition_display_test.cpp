// A pin recognising its own text with the real local engine, under Xvfb: the pin's image is text
// drawn with Qt; recognition runs off the UI thread, the result becomes selectable text, and the
// copies reach the clipboard keeper. A result for content that changed meanwhile is dropped.
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "annotation/document.hpp"
#include "ocr/recognition_layout.hpp"
#include "pin_window/pin_display_fixture.hpp"
#include "pin_window/pin_text_actions.hpp"
#include "pin_window/pin_view.hpp"
#include "selftest/qr_fixture.hpp"
#include "ui/xdotool.hpp"

namespace brivanta::pin_window {
namespace {

image::BgraImage to_bgra(const QImage& canvas) {
    image::BgraImage out;
    out.width = static_cast<std::uint32_t>(canvas.width());
    out.height = static_cast<std::uint32_t>(canvas.height());
    out.pixels.resize(std::size_t{out.width} * out.height * 4);
    for (std::uint32_t y = 0; y < out.height; ++y) {
        std::memcpy(out.pixels.data() + std::size_t{y} * out.width * 4, canvas.constScanLine(static_cast<int>(y)),
                    std::size_t{out.width} * 4);
    }
    return out;
}

// Two lines of large black text on white, drawn with Qt.
image::BgraImage text_image() {
    QImage canvas(460, 130, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    QFont font("DejaVu Sans");
    font.setPixelSize(30);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(20, 48), "Pinned text 2026");
    painter.drawText(QPoint(20, 104), "Copy me now");
    painter.end();
    return to_bgra(canvas);
}

// A ruled table of three rows and three columns.
image::BgraImage table_image() {
    const std::vector<std::vector<const char*>> cells{{"Name", "Qty", "Price"}, {"Apple", "3", "1.20"}, {"Pear", "12", "0.80"}};
    QImage canvas(520, 200, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    QFont font("DejaVu Sans");
    font.setPixelSize(24);
    painter.setFont(font);
    painter.setPen(QPen(Qt::black, 2));
    const int left = 20, top = 20, column = 160, row = 50;
    for (int r = 0; r <= 3; ++r) painter.drawLine(left, top + r * row, left + 3 * column, top + r * row);
    for (int c = 0; c <= 3; ++c) painter.drawLine(left + c * column, top, left + c * column, top + 3 * row);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) painter.drawText(QPoint(left + c * column + 14, top + r * row + 34), cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
    }
    painter.end();
    return to_bgra(canvas);
}

// The first run of the engine prepares its assets and loads the models.
constexpr int kRecognitionWait = 120'000;

class PinRecognitionDisplay : public PinDisplayTest {
protected:
    void SetUp() override {
        PinDisplayTest::SetUp();
        auto& context = app_->global<PinContext>();
        context.workspace_root = data_.path() / "pin-workspace";
        context.runtime_dir = data_.path() / "runtime";
    }

    ui::WindowHandle open_pin(image::BgraImage image = text_image()) { return open_pin_of(std::move(image), 100, 100); }

    std::optional<std::string> recognised(ui::WindowHandle pin) {
        return with_pin(pin, [](PinView& view, ui::Window&) -> std::optional<std::string> {
            if (!view.ocr().result().installed()) return std::nullopt;
            return view.ocr().result().installed()->result->text;
        });
    }

    // Pixels of the selection highlight over the white paper: 0x609DFF at a third over white.
    int highlighted_pixels(ui::Window& window) {
        draw_frame(window);
        const auto bounds = window.physical_bounds();
        const auto shot = read_back(window, {0, 0, bounds.width, bounds.height});
        int count = 0;
        for (std::size_t i = 0; i + 3 < shot.bgra.size(); i += 4) {
            const int b = shot.bgra[i], g = shot.bgra[i + 1], r = shot.bgra[i + 2];
            if (b >= 250 && r >= 194 && r <= 210 && g >= 214 && g <= 230) ++count;
        }
        return count;
    }

};

TEST_F(PinRecognitionDisplay, CopyingAllTextOfAFreshPinRecognisesFirstAndCopiesTheResult) {
    const ui::WindowHandle pin = open_pin();
    act(pin, PinAction::of(PinCode::CopyText));
    // The job runs in the background; the pin stays busy meanwhile and says so.
    EXPECT_TRUE(with_pin(pin, [](PinView& view, ui::Window&) { return view.jobs().background(); }));
    EXPECT_EQ(status(pin), "Recognizing text locally…");
    ASSERT_TRUE(wait_until([&] { return !clipboard_.texts().empty(); }, kRecognitionWait)) << status(pin);
    const auto text = recognised(pin);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("2026"), std::string::npos) << *text;
    EXPECT_NE(text->find("Copy"), std::string::npos) << *text;
    EXPECT_EQ(clipboard_.texts().front(), *text);
    EXPECT_TRUE(wait_until([&] { return status(pin) == "Text copied"; }));
    EXPECT_FALSE(with_pin(pin, [](PinView& view, ui::Window&) { return view.jobs().background(); }));
    EXPECT_TRUE(with_pin(pin, [](PinView& view, ui::Window&) { return view.ocr().text().on(); }));
}

TEST_F(PinRecognitionDisplay, KeysSelectAllAndCopyTheSelectionWhichIsHighlighted) {
    const ui::WindowHandle pin = open_pin();
    ui::Window* window = app_->window(pin);
    ASSERT_NE(window, nullptr);
    act(pin, PinAction::of(PinCode::RecognizeText));
    ASSERT_TRUE(wait_until([&] { return recognised(pin).has_value(); }, kRecognitionWait)) << status(pin);
    const std::string text = *recognised(pin);
    EXPECT_EQ(highlighted_pixels(*window), 0);

    ui::testing::xdotool({"windowactivate", "--sync", std::to_string(window->native_window())});
    ASSERT_TRUE(wait_until([&] { return window->is_active(); }));
    ui::testing::xdotool({"key", "ctrl+a"});
    ASSERT_TRUE(wait_until([&] {
        return with_pin(pin, [](PinView& view, ui::Window&) { return view.ocr().text().range().has_value(); });
    }));
    // The whole text is selected and drawn highlighted over the image.
    EXPECT_GT(highlighted_pixels(*window), 2000);
    ui::testing::xdotool({"key", "ctrl+c"});
    ASSERT_TRUE(wait_until([&] { return !clipboard_.texts().empty(); }));
    EXPECT_EQ(clipboard_.texts().front(), text);
    // Shift+Left takes the last character back out of the selection.
    ui::testing::xdotool({"key", "shift+Left"});
    ui::testing::xdotool({"key", "ctrl+c"});
    ASSERT_TRUE(wait_until([&] { return clipboard_.texts().size() == 2; }));
    EXPECT_EQ(clipboard_.texts()[1], text.substr(0, text.size() - 1));
    // Ctrl+Alt+C copies the same selection with wrapped lines joined, as the copy layout reads it.
    const auto joined = with_pin(pin, [](PinView& view, ui::Window&) {
        const auto& result = *view.ocr().result().installed()->result;
        return ocr::copy_text_for_ocr_range(ocr::build_ocr_text_layout(result), 0, result.text.size() - 1, true);
    });
    ASSERT_TRUE(joined);
    ui::testing::xdotool({"key", "ctrl+alt+c"});
    ASSERT_TRUE(wait_until([&] { return clipboard_.texts().size() == 3; }));
    EXPECT_EQ(clipboard_.texts()[2], joined->text);

    // Clearing the selection takes the highlight away.
    act(pin, PinAction::of(PinCode::ClearTextSelection));
    EXPECT_EQ(highlighted_pixels(*window), 0);
    // Esc leaves text selection; the pin stays open.
    ui::testing::xdotool({"key", "Escape"});
    ASSERT_TRUE(wait_until([&] {
        return with_pin(pin, [](PinView& view, ui::Window&) { return !view.ocr().text().on(); });
    }));
    EXPECT_NE(app_->window(pin), nullptr);
}

TEST_F(PinRecognitionDisplay, TheActivePinShowsASweepWhileItRecognises) {
    const ui::WindowHandle pin = open_pin();
    ui::Window* window = app_->window(pin);
    ASSERT_NE(window, nullptr);
    ui::testing::xdotool({"windowactivate", "--sync", std::to_string(window->native_window())});
    ASSERT_TRUE(wait_until([&] { return window->is_active(); }));
    const auto swept = [&] {
        draw_frame(*window);
        const auto bounds = window->physical_bounds();
        const auto shot = read_back(*window, {0, 0, bounds.width, bounds.height});
        int count = 0;
        // The sweep's blue at 72 to 108 of 255 over the white paper.
        for (std::size_t i = 0; i + 3 < shot.bgra.size(); i += 4) {
            const int b = shot.bgra[i], g = shot.bgra[i + 1], r = shot.bgra[i + 2];
            if (b >= 250 && r >= 185 && r <= 213 && g >= 211 && g <= 230) ++count;
        }
        return count;
    };
    EXPECT_EQ(swept(), 0);
    act(pin, PinAction::of(PinCode::RecognizeText));
    // A band at least 6 pixels high across the image while the job runs.
    EXPECT_GT(swept(), 6 * 400);
    ASSERT_TRUE(wait_until([&] { return recognised(pin).has_value(); }, kRecognitionWait)) << status(pin);
    EXPECT_EQ(swept(), 0);
}

TEST_F(PinRecognitionDisplay, DraggingOverALineSelectsItAndShowsTheTools) {
    const ui::WindowHandle pin = open_pin();
    ui::Window* window = app_->window(pin);
    ASSERT_NE(window, nullptr);
    act(pin, PinAction::of(PinCode::RecognizeText));
    ASSERT_TRUE(wait_until([&] { return recognised(pin).has_value(); }, kRecognitionWait)) << status(pin);
    const auto line = with_pin(pin, [](PinView& view, ui::Window&) -> std::string {
        const auto& lines = view.ocr().result().installed()->result->lines;
        return lines.size() == 2 ? lines[1].text : std::string();
    });
    ASSERT_FALSE(line.empty()) << *recognised(pin);

    // From the left edge of "Copy" (drawn from x 20, baseline 104) to past the line's end, with
    // the real pointer.
    const auto bounds = window->physical_bounds();
    const auto at = [&](int x, int y) { return std::vector<std::string>{"mousemove", "--sync", std::to_string(bounds.x + x),
                                                                         std::to_string(bounds.y + y)}; };
    ui::testing::xdotool(at(23, 92));
    // Over the text the pin offers the I-beam.
    ASSERT_TRUE(wait_until([&] {
        return with_pin(pin, [](PinView& view, ui::Window&) { return view.ocr().text().pointer_on_text(); });
    }));
    ui::testing::xdotool({"mousedown", "1"});
    ASSERT_TRUE(wait_until([&] {
        return with_pin(pin, [](PinView& view, ui::Window&) { return view.ocr().text().drag_anchor().has_value(); });
    }));
    ui::testing::xdotool(at(200, 95));
    ui::testing::xdotool(at(400, 95));
    ui::testing::xdotool({"mouseup", "1"});
    ASSERT_TRUE(wait_until([&] {
        return with_pin(pin, [](PinView& view, ui::Window&) { return !view.ocr().text().drag_anchor().has_value(); });
    }));
    const auto selected = with_pin(pin, [](PinView& view, ui::Window&) { return view.ocr().selected_text(); });
    ASSERT_TRUE(selected);
    EXPECT_EQ(*selected, line);
    EXPECT_TRUE(with_pin(pin, [](PinView& view, ui::Window&) { return view.ocr().text().tools_shown(); }));
    // The pin did not move: the press went to the text.
    EXPECT_EQ(window->physical_bounds().x, bounds.x);
    EXPECT_EQ(window->physical_bounds().y, bounds.y);
    // The tools bar is drawn over the pin in its background colour, which the paper is not.
    draw_frame(*window);
    const auto shot = read_back(*window, {0, 0, bounds.width, bounds.height});
    int bar = 0;
    for (std::size_t i = 0; i + 3 < shot.bgra.size(); i += 4) {
        if (shot.bgra[i] == 0xFE && shot.bgra[i + 1] == 0xFC && shot.bgra[i + 2] == 0xFA) ++bar;
    }
    EXPECT_GT(bar, 3000);
    // A double-click on the text selects; it does not close the pin as it does elsewhere.
    ui::testing::xdotool(at(60, 95));
    ui::testing::xdotool({"click", "--repeat", "2", "--delay", "60", "1"});
    spin(300);
    EXPECT_NE(app_->window(pin), nullptr);
}

TEST_F(PinRecognitionDisplay, LosingTheFocusEndsATextDrag) {
    const ui::WindowHandle pin = open_pin();
    ui::Window* window = app_->window(pin);
    ASSERT_NE(window, nullptr);
    act(pin, PinAction::of(PinCode::RecognizeText));
    ASSERT_TRUE(wait_until([&] { return recognised(pin).has_value(); }, kRecognitionWait)) << status(pin);
    const auto bounds = window->physical_bounds();
    ui::testing::xdotool({"mousemove", "--sync", std::to_string(bounds.x + 23), std::to_string(bounds.y + 92)});
    ui::testing::xdotool({"mousedown", "1"});
    ASSERT_TRUE(wait_until([&] {
        return with_pin(pin, [](PinView& view, ui::Window&) { return view.ocr().text().drag_anchor().has_value(); });
    }));
    with_pin(pin, [](PinView&, ui::Window& w) { w.blur(); });
    EXPECT_FALSE(with_pin(pin, [](PinView& view, ui::Window&) {
        return view.ocr().text().drag_anchor().has_value() || view.ocr().text().range().has_value();
    }));
    ui::testing::xdotool({"mouseup", "1"});
    // The recognised text itself stays.
    EXPECT_TRUE(recognised(pin));
}

TEST_F(PinRecognitionDisplay, CopyingATableRecognisesItAndCopiesRowsAndHtml) {
    const ui::WindowHandle pin = open_pin(table_image());
    act(pin, PinAction::of(PinCode::CopyTable));
    EXPECT_EQ(status(pin), "Recognizing table; first use downloads required files…");
    ASSERT_TRUE(wait_until([&] { return !clipboard_.texts().empty(); }, kRecognitionWait)) << status(pin);
    EXPECT_TRUE(wait_until([&] { return status(pin) == "Table copied"; })) << status(pin);
    const std::string tsv = clipboard_.texts().front();
    EXPECT_NE(tsv.find("Name\tQty\tPrice"), std::string::npos) << tsv;
    EXPECT_NE(tsv.find("Pear\t12\t0.80"), std::string::npos) << tsv;
    const auto html = clipboard_.htmls().front();
    ASSERT_TRUE(html);
    EXPECT_NE(html->find("<table"), std::string::npos) << *html;
    // The table stays current: a second copy needs no recognition.
    act(pin, PinAction::of(PinCode::CopyTable));
    EXPECT_FALSE(with_pin(pin, [](PinView& view, ui::Window&) { return view.jobs().background(); }));
    ASSERT_TRUE(wait_until([&] { return clipboard_.texts().size() == 2; }));
    EXPECT_EQ(clipboard_.texts()[1], tsv);
}

TEST_F(PinRecognitionDisplay, AResultForContentThatChangedIsDropped) {
    const ui::WindowHandle pin = open_pin();
    act(pin, PinAction::of(PinCode::RecognizeText));
    // Drawing starts while the job runs: the pin now shows other content than was recognised.
    act(pin, PinAction::of(PinCode::Chrome));
    ASSERT_TRUE(wait_until([&] {
        return with_pin(pin, [](PinView& view, ui::Window&) { return !view.jobs().background(); });
    }, kRecognitionWait));
    EXPECT_EQ(status(pin), "Content changed; recognize text again");
    EXPECT_FALSE(recognised(pin));
    EXPECT_FALSE(with_pin(pin, [](PinView& view, ui::Window&) { return view.ocr().text().on(); }));
}

TEST_F(PinRecognitionDisplay, ScanningAQrCodeKeepsItsTextForCopying) {
    const std::string payload = "https://example.test/pin?id=42";
    auto image = selftest::blank_image(320, 320, selftest::kWhite);
    selftest::draw_qr(image, payload, 24, 24, 6);
    const ui::WindowHandle pin = open_pin(std::move(image));
    act(pin, PinAction::of(PinCode::ScanQr));
    EXPECT_EQ(status(pin), "Scanning QR code…");
    ASSERT_TRUE(wait_until([&] { return recognised(pin).has_value(); }, kRecognitionWait)) << status(pin);
    EXPECT_EQ(*recognised(pin), payload);
    EXPECT_EQ(status(pin), payload + "  · Ctrl+Shift+C copies");
    // A decoded code is no text layer to select in.
    EXPECT_FALSE(with_pin(pin, [](PinView& view, ui::Window&) { return view.ocr().text().on(); }));
    act(pin, PinAction::of(PinCode::CopyText));
    ASSERT_TRUE(wait_until([&] { return !clipboard_.texts().empty(); }));
    EXPECT_EQ(clipboard_.texts().front(), payload);
}

TEST_F(PinRecognitionDisplay, TextActionsExplainWhatTheyNeed) {
    const ui::WindowHandle pin = open_pin();
    act(pin, PinAction::of(PinCode::RecognizeText));
    ASSERT_TRUE(wait_until([&] { return recognised(pin).has_value(); }, kRecognitionWait)) << status(pin);
    struct Case {
        PinAction action;
        std::string notice;
    };
    for (const Case& c : std::vector<Case>{
             {PinAction::of(PinCode::CopySelectedText), "Select text first"},
             {PinAction::of(PinCode::CopyParagraphText), "Select text first"},
             {PinAction::with_colour(PinCode::SetMarkColor, 0x30B884), "Color selected; click a mark button to apply"},
         }) {
        act(pin, c.action);
        EXPECT_EQ(status(pin), c.notice) << c.action.bits;
    }
    EXPECT_EQ(with_pin(pin, [](PinView& view, ui::Window&) { return view.ocr().panels().mark_colour(); }), 0x30B884u);
    // E turns the recognised text off and on again without recognising anew.
    const auto selecting = [&] { return with_pin(pin, [](PinView& view, ui::Window&) { return view.ocr().text().on(); }); };
    ASSERT_TRUE(selecting());
    act(pin, PinAction::of(PinCode::ToggleTextSelection));
    EXPECT_FALSE(selecting());
    act(pin, PinAction::of(PinCode::ToggleTextSelection));
    EXPECT_TRUE(selecting());
    EXPECT_EQ(status(pin), "Drag to select, Ctrl+C copies; Esc exits selection (menus/input first)");
    EXPECT_FALSE(with_pin(pin, [](PinView& view, ui::Window&) { return view.jobs().background(); }));
    // White space alone is no text to copy, unless the copy is exact.
    with_pin(pin, [](PinView& view, ui::Window&) { copy_pin_text(view, " \n ", false); });
    EXPECT_EQ(status(pin), "No text to copy");
    EXPECT_TRUE(clipboard_.texts().empty());
    with_pin(pin, [](PinView& view, ui::Window&) { copy_pin_text(view, " \n ", true); });
    ASSERT_TRUE(wait_until([&] { return !clipboard_.texts().empty(); }));
    EXPECT_EQ(clipboard_.texts().front(), " \n ");
}

TEST_F(PinRecognitionDisplay, HiddenDrawingsMustBeShownBeforeRecognising) {
    const ui::WindowHandle pin = open_pin();
    with_pin(pin, [](PinView& view, ui::Window&) {
        draw_stroke(view);
        ASSERT_FALSE(annotation::document_objects(view.annotations().layer()->editor.document).empty());
    });
    act(pin, PinAction::of(PinCode::ToggleAnnotations));
    act(pin, PinAction::of(PinCode::ScanQr));
    EXPECT_EQ(status(pin), "Show annotations before recognizing text");
    EXPECT_FALSE(with_pin(pin, [](PinView& view, ui::Window&) { return view.jobs().background() || view.ocr().job().task(); }));
}

// A drawing made while a recognition runs changes what the pin shows: the next action drops the
// running job, and the pin is free for other work right away rather than waiting for a result
// nobody takes. Hiding the annotations meanwhile is refused: it would drop the job unasked.
TEST_F(PinRecognitionDisplay, DroppingARunningJobFreesThePinAtOnce) {
    const ui::WindowHandle pin = open_pin();
    act(pin, PinAction::of(PinCode::RecognizeText));
    EXPECT_TRUE(with_pin(pin, [](PinView& view, ui::Window&) { return view.jobs().background(); }));
    act(pin, PinAction::of(PinCode::ToggleAnnotations));
    EXPECT_EQ(status(pin), "请先完成图像处理或贴图拖动");
    EXPECT_TRUE(with_pin(pin, [](PinView& view, ui::Window&) { return view.annotations().shown() && view.ocr().job().task(); }));
    with_pin(pin, [](PinView& view, ui::Window&) { draw_stroke(view); });
    act(pin, PinAction::of(PinCode::ToggleShadow));
    EXPECT_FALSE(with_pin(pin, [](PinView& view, ui::Window&) { return view.jobs().background() || view.ocr().job().task(); }));
    // The job's late completion installs nothing.
    spin(3000);
    EXPECT_FALSE(recognised(pin));
    EXPECT_FALSE(with_pin(pin, [](PinView& view, ui::Window&) { return view.jobs().background(); }));
}

}  // namespace
}  // namespace brivanta::pin_window
