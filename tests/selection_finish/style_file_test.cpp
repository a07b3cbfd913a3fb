/*
 * Checks how the stored selection style is read from JSON or from an older ini file, with the
 * built-in presets as the base. Stored values are laid over that base field by field, and what
 * cannot be used leaves the base as it was. Without a JSON file the ini is imported, and the
 * result is written back as JSON.
 */
#include "selection_finish/style_file.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "selection_finish/style.hpp"
#include "support/file_text.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::selection_finish {
namespace {

using P = SelectionFinishPreset;
using testing::read_file;
using testing::write_file;

class StyleFileTest : public ::testing::Test {
protected:
    // Replaces the file on each call, so one test can load several texts in a row.
    settings::SelectionStyleState load(const std::string& json) {
        write_file(dir_.path() / "selection-style.json", json);
        return load_selection_style_state(dir_.path());
    }
    testing::TempDataDir dir_;
};

TEST_F(StyleFileTest, NoFileGivesThePresetLooksAndRaw) {
    const auto state = load_selection_style_state(dir_.path());
    EXPECT_EQ(state.presets, list_selection_finish_presets());
    EXPECT_EQ(state.current, get_selection_finish_preset(P::Raw));
    EXPECT_EQ(state.preset_index, 0u);
    EXPECT_FALSE(state.had_looks);
}

TEST_F(StyleFileTest, APresetAloneKeepsThePlainDefaultAndTheLooks) {
    const auto state = load(R"({"schema_version": 1, "preset": "card"})");
    EXPECT_EQ(state.preset_index, static_cast<std::size_t>(P::Card));
    // Naming a preset sets the index alone; its look is not copied into the current style.
    EXPECT_EQ(state.current, get_selection_finish_preset(P::Raw));
    EXPECT_EQ(state.presets, list_selection_finish_presets());
}

TEST_F(StyleFileTest, OutOfRangeValuesKeepTheBase) {
    for (const char* radius : {"99", "-3", "0"}) {
        const auto state = load(std::string(R"({"current": {"corner_enabled": true, "corner_radius": )") + radius + "}}");
        // A radius of 99, -3 or 0 is dropped and the base's 12 stays, while the switch from the
        // same object still counts.
        EXPECT_EQ(state.current.corner_radius, 12) << radius;
        EXPECT_EQ(state.current.corner, 1) << radius;
    }
}

TEST_F(StyleFileTest, LooksAreReadOverTheirPresetClampedAndNotRemembered) {
    const auto state = load(R"({"preset": "nothing", "current": {"remember_enabled": true, "shadow_enabled": true,
        "border_enabled": true}, "looks": {"raw": {"corner_enabled": true}, "Card": {"shadow_blur": 1},
        "stroke": {"border_thickness": 0, "remember_enabled": true}, "window": {"border_color": "#+f00ff00"}}})");
    EXPECT_TRUE(state.had_looks);
    // The unknown name is ignored and the preset is chosen from the current style: shadow and
    // border together give Window, while the shadow alone, in the last check, gives Raw.
    EXPECT_EQ(state.preset_index, static_cast<std::size_t>(P::Window));
    // An entry for raw changes nothing, and Card with a capital does not match the card key.
    EXPECT_EQ(state.presets[0], get_selection_finish_preset(P::Raw));
    EXPECT_EQ(state.presets[2], get_selection_finish_preset(P::Card));
    auto stroke = get_selection_finish_preset(P::Stroke);
    stroke.border_thickness = 1;  // 0 over a base whose border is on
    EXPECT_EQ(state.presets[3], stroke);
    // After the # the plus sign is accepted, and the seven digits f00ff00 are read as a number
    // with a leading zero.
    EXPECT_EQ(state.presets[4].border_color, 0x0F00FF00u);
    EXPECT_EQ(load(R"({"preset": "x", "current": {"shadow_enabled": true}})").preset_index, 0u);
}

TEST_F(StyleFileTest, TheLegacyIniImportsLooksOverTheRealPresets) {
    write_file(dir_.path() / "selection-style.ini",
               "[look.window]\nborderColor=ff112233\n[selection]\nshadowOpacity=1.5\nshadowBlur=wide\n");
    const auto state = load_selection_style_state(dir_.path());
    auto window = get_selection_finish_preset(P::Window);
    window.border_color = 0xFF112233;
    EXPECT_EQ(state.presets[4], window);
    // An opacity of 1.5 is out of range and wide is no number, so neither of them touches the
    // current style.
    EXPECT_EQ(state.current, get_selection_finish_preset(P::Raw));
    const auto stored = nlohmann::json::parse(read_file(dir_.path() / "selection-style.json"));
    EXPECT_EQ(stored["looks"]["window"]["border_color"], "ff112233");
    // The ini never set a blur; the whole look is stored, with the preset's 20 filled in.
    EXPECT_EQ(stored["looks"]["window"]["shadow_blur"], 20);
    EXPECT_TRUE(std::filesystem::exists(dir_.path() / "selection-style.ini.bak"));
}

}  // namespace
}  // namespace brivanta::selection_finish
