/*
 * Drives the property row in a test window with simulated clicks and a wheel turn, then inspects
 * what it reported. The row is rendered from Host's state and its callbacks append to Host's
 * records; nothing writes those reports back, so a second click still starts from the style the
 * test set. Controls are found by id through the registry, which the tests read after open_row has
 * drawn a frame. The block size button is instead built and searched as an element tree, and the
 * last test calls the text and popup helpers alone.
 */
#include <gtest/gtest.h>

#include "toolbar/capture_properties.hpp"
#include "display_clicks.hpp"
#include "support/language_scope.hpp"
#include "ui/display_fixture.hpp"

namespace brivanta::toolbar {
namespace {

struct Host {
    PropertyRowState state;
    std::vector<CaptureAction> actions;
    std::vector<annotation::AnnotationStyle> styles;
    std::vector<std::pair<WheelAdjustment, float>> wheels;
    std::vector<Tool> tools;
    std::vector<std::string> icon_paths;
    int pickers = 0;
    // The callbacks capture this, so the Host must stay at its address and outlive the events
    // handed out here.
    PropertyRowEvents events() {
        PropertyRowEvents e;
        e.run = [this](CaptureAction a) { actions.push_back(a); };
        e.apply_style = [this](const annotation::AnnotationStyle& s) { styles.push_back(s); };
        e.wheel = [this](WheelAdjustment w, float n) { wheels.emplace_back(w, n); };
        e.open_color_picker = [this] { ++pickers; };
        e.switch_tool = [this](Tool tool) { tools.push_back(tool); };
        // Logs the requested path and returns a null pointer, so a test can tell which icon was
        // chosen without loading it.
        e.icons = [this](std::string_view path) {
            icon_paths.emplace_back(path);
            return std::shared_ptr<const std::string>();
        };
        return e;
    }
};

class PropertyRowDisplay : public ui::testing::UiDisplayTest {
protected:
    // The property row of `tool` over the host's style, drawn once.
    ui::Window& open_row(Host& host, Tool tool) {
        // A fresh registry keeps an earlier row's centres from answering a lookup. It has to be in
        // the state before open, whose builder renders from that state.
        host.state.registry = std::make_shared<ElementCentreRegistry>();
        host.state.request = measuring_request(tool, 0);
        // The builder keeps a reference to host, so host must live for as long as this window may
        // be drawn.
        ui::Window& w = open({0, 0, 900, 120}, [&host](ui::Window&) {
            return ui::div().size(900, 120).child(
                render_property_toolbar(host.state, host.events(), {10, 10, 880, 48}, false, 0));
        });
        draw_frame(w);
        return w;
    }
};

TEST_F(PropertyRowDisplay, ControlsChangeTheStyleOnceAndOpenTheirPopups) {
    Host host;
    host.state.style.color = 0xFF4B5C;
    host.state.style.width = 2.5f;
    ui::Window& w = open_row(host, Tool::Rectangle);
    const auto& r = *host.state.registry;
    // Checked up front because the lookups below are dereferenced directly; a missing control ends
    // the test here with its id.
    for (const auto id : {"property-toolbar", "red", "black", "custom-color", "width-menu", "opacity-menu", "fill-stroke",
                          "filled", "line-solid", "dashed", "radius-menu"})
        ASSERT_TRUE(r.find(id)) << id;
    click_at(w, *r.find("red"));  // already the working colour: nothing leaves
    EXPECT_TRUE(host.styles.empty());
    click_at(w, *r.find("blue"));
    click_at(w, *r.find("filled"));
    ASSERT_EQ(host.styles.size(), 2u);
    EXPECT_EQ(host.styles[0].color, 0x5796FFu);
    EXPECT_TRUE(host.styles[1].filled);
    // The reported blue was never applied to the state, so the second style still carries the
    // starting colour and changes only the fill.
    EXPECT_EQ(host.styles[1].color, 0xFF4B5Cu);
    click_at(w, *r.find("width-menu"));
    click_at(w, *r.find("custom-color"));
    // The custom colour button reports through open_color_picker instead of run, which leaves the
    // width toggle as the sole action.
    EXPECT_EQ(host.actions, (std::vector{toggle_popup_action(PopupKind::Width)}));
    EXPECT_EQ(host.pickers, 1);
    const auto at = *r.find("width-menu");
    w.dispatch_input(ui::ScrollWheelEvent{{at.x, at.y}, {}, false, {0, -1}});
    EXPECT_EQ(host.wheels, (std::vector<std::pair<WheelAdjustment, float>>{{WheelAdjustment::StrokeWidth, -1.0f}}));
}

TEST_F(PropertyRowDisplay, DartArrowsDisableDashes) {
    Host host;
    host.state.style.arrow_head = annotation::ArrowHead::Dart;
    ui::Window& w = open_row(host, Tool::Arrow);
    click_at(w, *host.state.registry->find("dashed"));
    EXPECT_TRUE(host.styles.empty());
    // This click on the same row does report a style, so the empty list above comes from the
    // dashed button and not from clicks that fail to arrive.
    click_at(w, *host.state.registry->find("arrow-head-open"));
    ASSERT_EQ(host.styles.size(), 1u);
    EXPECT_EQ(host.styles[0].arrow_head, annotation::ArrowHead::Open);
}

TEST_F(PropertyRowDisplay, ChoosingTheOverlayBlendTakesItsOpacity) {
    Host host;
    host.state.style.highlighter_blend = annotation::HighlighterBlend::Multiply;
    ui::Window& w = open_row(host, Tool::Highlighter);
    click_at(w, *host.state.registry->find("highlighter-blend-multiply"));  // already chosen
    EXPECT_TRUE(host.styles.empty());
    click_at(w, *host.state.registry->find("highlighter-blend-alpha"));
    ASSERT_EQ(host.styles.size(), 1u);
    EXPECT_EQ(host.styles[0].highlighter_blend, annotation::HighlighterBlend::Alpha);
    EXPECT_EQ(host.styles[0].opacity, 96.0f / 255.0f);  // the byte stored presets hold
}

// Every text of an element tree, depth first.
void collect_texts(const ui::Element& element, std::string& out) {
    // Parent text comes before child text and no separator is added, so a match with "20" also
    // proves that the button holds no other text.
    out += element.text;
    for (const auto& child : element.children) collect_texts(child, out);
}

// An element is tested before its children, so the outermost tooltip wins. The result points into
// the tree passed in, which must outlive it, and is null when nothing there has a tooltip.
const ui::Element* first_with_tooltip(const ui::Element& element) {
    if (element.tooltip) return &element;
    for (const auto& child : element.children)
        if (const auto* found = first_with_tooltip(child)) return found;
    return nullptr;
}

TEST_F(PropertyRowDisplay, TheBlockSizeNamesTheBlurAndShowsTheSmartStylesSize) {
    testing::LanguageScope english{settings::UiLanguage::english};
    // The blank window is needed only as the argument of the tooltip builder called below.
    ui::Window& w = open({0, 0, 100, 100}, [](ui::Window&) { return ui::div().size(100, 100); });
    struct Case {
        Tool tool;
        bool smart_blur;
        const char* tooltip;
        const char* icon;
        const char* value;
    };
    // The working style's block size is 20, the smart-mosaic style's 40.
    const Case cases[] = {
        {Tool::Mosaic, true, "Block size", "icons/mosaic.svg", "20"},
        {Tool::BlurBrush, false, "Blur strength", "icons/blur.svg", "20"},
        {Tool::SmartMosaic, true, "Blur strength", "icons/blur.svg", "40"},
        {Tool::SmartMosaic, false, "Block size", "icons/mosaic.svg", "40"},
    };
    for (const auto& c : cases) {
        // The number packs both inputs: an odd value means smart_blur was on, and halving it,
        // rounded down, gives the tool.
        SCOPED_TRACE(static_cast<int>(c.tool) * 2 + c.smart_blur);
        Host host;
        host.state.request = measuring_request(c.tool, 0);
        host.state.style.block_size = 20;
        host.state.smart_block_size = 40;
        // Mosaic runs with the flag on and BlurBrush with it off, yet neither wording follows it;
        // the two SmartMosaic rows differ by this flag alone.
        host.state.smart_blur = c.smart_blur;
        const auto button = render_capture_properties(host.state, host.events(), {PropertyItemKind::BlockSize, 0, false, {}});
        std::string texts;
        collect_texts(button, texts);
        EXPECT_EQ(texts, c.value);
        EXPECT_EQ(host.icon_paths.front(), c.icon);
        const auto* tipped = first_with_tooltip(button);
        ASSERT_TRUE(tipped);
        std::string tooltip;
        collect_texts(tipped->tooltip(w), tooltip);
        // Matching the start alone lets the tooltip carry further text after the name.
        EXPECT_TRUE(tooltip.starts_with(c.tooltip)) << tooltip;
    }
}

TEST_F(PropertyRowDisplay, LeavingFillGoesBackToTheRegionModeInUse) {
    for (const bool brush : {false, true}) {
        SCOPED_TRACE(brush);
        Host host;
        host.state.effect_brush = brush;
        ui::Window& w = open_row(host, Tool::LocalFill);
        click_at(w, *host.state.registry->find("effect-mosaic"));
        // The state still holds LocalFill after the first click, so this one also leaves fill.
        // With effect_brush on the pair gives MosaicBrush and BlurBrush, otherwise Mosaic and
        // Blur.
        click_at(w, *host.state.registry->find("effect-blur"));
        EXPECT_EQ(host.tools, brush ? (std::vector{Tool::MosaicBrush, Tool::BlurBrush})
                                    : (std::vector{Tool::Mosaic, Tool::Blur}));
    }
}

TEST(PropertyValues, Texts) {
    EXPECT_EQ(format_property_number(2.5f), "2.5");
    EXPECT_EQ(format_property_number(4), "4");
    // One decimal is kept, so 2.26 rounds up to 2.3, while the whole number above gets no trailing
    // ".0".
    EXPECT_EQ(format_property_number(2.26f), "2.3");
    EXPECT_EQ(format_percent(0.85f), "85%");
    EXPECT_EQ(format_degrees(-90), "-90°");
    EXPECT_EQ(wheel_adjustment_for(PopupKind::TextBackgroundRadius), WheelAdjustment::TextBackgroundRadius);
    EXPECT_EQ(wheel_adjustment_for(PopupKind::Colors), WheelAdjustment::Nothing);
    EXPECT_TRUE(popup_button_pressed({PopupKind::CustomColor, 0}, PopupKind::CustomColor, 0));
    // The kind alone is not enough: the number beside it differs here, 1 against 0, so the button
    // is not pressed.
    EXPECT_FALSE(popup_button_pressed({PopupKind::CustomColor, 1}, PopupKind::CustomColor, 0));
}

}  // namespace
}  // namespace brivanta::toolbar
