#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../ui/xdotool.hpp"
#include "capture_window_display_fixture.hpp"
#include "pin_window/recording_clipboard.hpp"
#include "selftest/qr_fixture.hpp"

// The QR panel as a user meets it: two codes on a busy screen inside the selection get their
// buttons by themselves; hovering one opens its card, whose rows copy the exact payload and hand
// a link to the opener as its one argument.
namespace brivanta::capture_window {
namespace {

using ui::testing::xdotool;

std::string at(float v) { return std::to_string(static_cast<int>(std::lround(v))); }

class CaptureQrPanelDisplay : public testing::CaptureWindowDisplayTest {
protected:
    // The centre of the button of the code reading `text`, in window points.
    std::optional<core::PointF> button_of(const std::string& text) {
        const float scale = view().session.scale_factor();
        for (const auto& item : view().qr_panel.items()) {
            if (item.text == text) return core::PointF{item.x / scale, item.y / scale};
        }
        return std::nullopt;
    }
    // Moves onto the card's row and clicks it.
    void click_row(ui::Window& window, std::string_view id) {
        ASSERT_TRUE(wait_until([&] {
            draw_frame(window);
            return root().qr_panel().registry()->find(id).has_value();
        })) << id;
        const auto centre = *root().qr_panel().registry()->find(id);
        xdotool({"mousemove", at(centre.x), at(centre.y), "click", "1"});
        spin(50);
    }
};

TEST_F(CaptureQrPanelDisplay, HoverOpensTheCardWhoseRowsCopyAndOpenTheCode) {
    const std::string link = "https://example.org/qr?panel=1&x=%20";
    const std::string words = "二维码：中文内容 Größe ½";
    auto canvas = plain_canvas();
    selftest::paint_text_lines(*canvas, 9);
    selftest::draw_qr(*canvas, link, 140, 140, 4);
    selftest::draw_qr(*canvas, words, 440, 180, 4);
    pin_window::RecordingClipboard clipboard;
    CaptureWindowServices services;
    services.resident_clipboard = &clipboard;
    ui::Window& window = open_capture_window(canvas, image::PixelRect{100, 100, 560, 380}, services);
    view().switches.set_key_hints_setting(false);
    ASSERT_TRUE(wait_until([&] {
        draw_frame(window);
        return view().qr_panel.items().size() == 2;
    })) << view().qr_panel.items().size();
    const auto text_button = button_of(words);
    const auto link_button = button_of(link);
    ASSERT_TRUE(text_button && link_button);

    // Hover opens the plain text's card: no "open" row there.
    xdotool({"mousemove", at(text_button->x), at(text_button->y)});
    ASSERT_TRUE(wait_until([&] {
        draw_frame(window);
        return view().qr_panel.open_popup().has_value();
    }));
    auto texts = texts_under(window, "qr-popup");
    EXPECT_NE(std::ranges::find(texts, "QR code · text"), texts.end());
    EXPECT_EQ(std::ranges::find(texts, "Open in browser"), texts.end());
    click_row(window, "qr-copy");
    ASSERT_TRUE(wait_until([&] { return !clipboard.texts().empty(); })) << view().output.status_message();
    EXPECT_EQ(clipboard.texts().back(), words);
    draw_frame(window);
    texts = texts_under(window, "qr-popup");
    EXPECT_NE(std::ranges::find(texts, "Copied ✓"), texts.end());
    EXPECT_TRUE(view().qr_panel.pinned());

    if (const char* shot = std::getenv("LUMETRA_QR_PANEL_SHOT")) {
        // For looking at the panel by eye.
        spin(100);
        draw_frame(window);
        (void)std::system((std::string("import -window root ") + shot).c_str());
    }

    // The link's card: "Open in browser" hands the link to a stand-in opener as its one argument,
    // and the capture ends.
    const auto bin = data_.path() / "bin";
    std::filesystem::create_directories(bin);
    const auto record = data_.path() / "opened.txt";
    {
        std::ofstream script(bin / "xdg-open");
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << record.string() << ".part'\nmv '" << record.string()
               << ".part' '" << record.string() << "'\n";
    }
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin.string() + ":" + old_path).c_str(), 1);
    xdotool({"mousemove", at(link_button->x), at(link_button->y)});
    ASSERT_TRUE(wait_until([&] {
        draw_frame(window);
        return view().qr_panel.open_popup() && view().qr_panel.items()[*view().qr_panel.open_popup()].text == link;
    }));
    click_row(window, "qr-open");
    const bool opened = wait_until([&] { return std::filesystem::exists(record); });
    ::setenv("PATH", old_path.c_str(), 1);
    ASSERT_TRUE(opened);
    std::ifstream in(record);
    std::stringstream lines;
    lines << in.rdbuf();
    EXPECT_EQ(lines.str(), "1\n" + link + "\n");
    EXPECT_TRUE(wait_until([&] { return app_->window(handle_) == nullptr; }));
}

}  // namespace
}  // namespace brivanta::capture_window
