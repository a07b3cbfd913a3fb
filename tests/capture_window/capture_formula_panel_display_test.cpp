#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include "capture_window_display_fixture.hpp"
#include "formula/formula_layout.hpp"
#include "formula/reply_server.hpp"
#include "image/decode/entries.hpp"
#include "pin_window/recording_clipboard.hpp"

// The formula panel as a user meets it: "Recognize formula" from the recognition flyout sends
// the selection to a local vision service, the panel beside the selection shows the typeset
// formula on the Preview tab and its source on the Source tab, and the copy buttons put exactly
// the source, the LaTeX and the typeset picture on the clipboard.
namespace brivanta::capture_window {
namespace {

using ui::testing::xdotool;

std::string at(float v) { return std::to_string(static_cast<int>(std::lround(v))); }

class CaptureFormulaPanelDisplay : public testing::CaptureWindowDisplayTest {
protected:
    void click(ui::Window& window, const toolbar::SharedCentreRegistry& registry, std::string_view id) {
        ASSERT_TRUE(wait_until([&] {
            draw_frame(window);
            return registry->find(id).has_value();
        })) << id;
        const auto centre = *registry->find(id);
        xdotool({"mousemove", at(centre.x), at(centre.y), "click", "1"});
        spin(50);
        draw_frame(window);
    }

    // The capture window over a plain canvas whose settings name `server` as the formula service,
    // with the formula chosen from the recognition flyout.
    ui::Window& recognise_formula(const formula::ReplyServer& server, CaptureWindowServices& services) {
        std::ofstream(data_.path() / "settings.json") << R"({"service_profiles":[{"id":"vision","endpoint":")" << server.endpoint()
                                                      << R"(","model":"m"}],"formula_profile":"vision"})";
        services.places = {data_.path(), data_.path()};
        ui::Window& window = open_capture_window(plain_canvas(), image::PixelRect{60, 120, 220, 120}, services,
                                                 [&](capture_view::CaptureViewInput& input) {
                                                     input.settings_places = services.places;
                                                 });
        view().switches.set_key_hints_setting(false);
        draw_frame(window);
        choose_recognition_row(window, "recognize-formula");
        return window;
    }
};

TEST_F(CaptureFormulaPanelDisplay, TheRecognisedSourceShowsAndCopies) {
    formula::ReplyServer server("application/json",
                                R"({"choices":[{"message":{"content":"```latex\n\\frac{a^2}{b}\n```"},"finish_reason":"stop"}]})");
    pin_window::RecordingClipboard clipboard;
    CaptureWindowServices services;
    services.resident_clipboard = &clipboard;
    ui::Window& window = recognise_formula(server, services);
    ASSERT_TRUE(wait_until([&] {
        draw_frame(window);
        const auto& panel = view().formula.panel();
        return panel && !panel->recognising() && !panel->source().empty();
    })) << (view().formula.panel() ? view().formula.panel()->status().en : view().output.status_message());
    EXPECT_EQ(server.bodies().size(), 1u);

    // Without a resident to show it as a toast, the upload notice stands on the status line.
    EXPECT_NE(view().output.status_message().find(server.endpoint()), std::string::npos) << view().output.status_message();
    ASSERT_TRUE(wait_until([&] {
        draw_frame(window);
        const auto& panel = view().formula.panel();
        return panel && panel->preview() && panel->image();
    })) << view().formula.panel()->status().en;
    EXPECT_EQ(view().formula.panel()->status().en, "Edits stay local; check formulas before copying");
    if (const char* shot = std::getenv("LUMETRA_FORMULA_PANEL_SHOT")) {
        spin(100);
        draw_frame(window);
        (void)std::system((std::string("import -window root ") + shot).c_str());
    }
    click(window, root().formula_panel().registry(), "formula-copy-latex");
    ASSERT_TRUE(wait_until([&] { return !clipboard.texts().empty(); }));
    EXPECT_EQ(clipboard.texts().back(), "\\frac{a^2}{b}");
    click(window, root().formula_panel().registry(), "formula-copy-image");
    ASSERT_TRUE(wait_until([&] { return !clipboard.pngs().empty(); }));
    const auto expected = formula::typeset_formula("\\frac{a^2}{b}", false, 26);
    ASSERT_TRUE(expected);
    const auto copied = image::decode_image_bytes(clipboard.pngs().back());
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->width, expected->width);
    EXPECT_EQ(copied->height, expected->height);

    click(window, root().formula_panel().registry(), "formula-source-tab");
    const auto texts = texts_under(window, "capture-formula-panel");
    for (const char* expected_text : {"Formula", "Retry", "Preview", "Source", "Copy LaTeX", "Copy source",
                                      "Markdown and LaTeX · Ctrl+Enter refreshes preview"}) {
        EXPECT_NE(std::ranges::find(texts, expected_text), texts.end()) << expected_text;
    }
    // The Source tab takes the keys: typing edits the source, which is typeset again.
    xdotool({"type", "--delay", "30", "+1"});
    ASSERT_TRUE(wait_until([&] {
        draw_frame(window);
        const auto& panel = view().formula.panel();
        return panel && panel->preview() && panel->preview()->preview.source == "\\frac{a^2}{b}+1";
    })) << view().formula.panel()->source();
    ASSERT_EQ(view().formula.panel()->preview()->images.size(), 1u);
    click(window, root().formula_panel().registry(), "formula-copy-source");
    ASSERT_TRUE(wait_until([&] { return !clipboard.texts().empty(); }));
    EXPECT_EQ(clipboard.texts().back(), "\\frac{a^2}{b}+1");
    draw_frame(window);
    EXPECT_EQ(view().formula.panel()->status().en, "Copied");

    click(window, root().formula_panel().registry(), "formula-close");
    EXPECT_FALSE(view().formula.panel());
}

// A recognised Markdown text shows as a rendered document: the heading, the list, the table's
// cells and the typeset formula.
TEST_F(CaptureFormulaPanelDisplay, ARecognisedMarkdownTextIsRendered) {
    formula::ReplyServer server("application/json",
                                R"({"choices":[{"message":{"content":"## Area\n\n- circle $\\pi r^2$\n- square\n\n| shape | sides |\n|:--|--:|\n| tri | 3 |\n"},"finish_reason":"stop"}]})");
    CaptureWindowServices services;
    ui::Window& window = recognise_formula(server, services);
    ASSERT_TRUE(wait_until([&] {
        draw_frame(window);
        const auto& panel = view().formula.panel();
        return panel && panel->preview();
    })) << (view().formula.panel() ? view().formula.panel()->status().en : view().output.status_message());
    EXPECT_EQ(view().formula.panel()->status().en, "Edits stay local; check formulas before copying");
    EXPECT_EQ(view().formula.panel()->latex(), "\\pi r^2");
    EXPECT_EQ(view().formula.panel()->preview()->images.size(), 1u);
    draw_frame(window);
    const auto texts = texts_under(window, "capture-formula-panel");
    // A narrow column's words are cut into pieces of three clusters, so that they wrap inside it.
    for (const char* expected_text : {"Area", "\u2022", "circle", "square", "sha", "pe", "sid", "es", "tri", "3"})
        EXPECT_NE(std::ranges::find(texts, expected_text), texts.end()) << expected_text;
    if (const char* shot = std::getenv("LUMETRA_FORMULA_MARKDOWN_SHOT")) {
        spin(100);
        draw_frame(window);
        (void)std::system((std::string("import -window root ") + shot).c_str());
    }
}

}  // namespace
}  // namespace brivanta::capture_window
