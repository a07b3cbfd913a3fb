/*
 * Converts selection styles between memory, the JSON file and the older INI file, and checks what
 * happens to values that cannot be used. Reading starts from a base style and overlays the stored
 * fields, so a field that is absent or refused keeps its base value; clamping then makes the
 * result usable. The preset comes from the stored name or, failing that, from the switches. A load
 * with only an INI file present converts it once and then relies on the JSON file. Notices about
 * damaged files gather in a list shared by the process and must be drained between checks.
 */
#include <gtest/gtest.h>

#include "settings/config_recovery.hpp"
#include "settings/selection_style_store.hpp"
#include "settings/ui_language.hpp"
#include "support/file_text.hpp"
#include "support/temp_data_dir.hpp"
#include "builtin_presets.hpp"

namespace brivanta::settings {
namespace {

namespace fs = std::filesystem;

constexpr const PresetTable& kBuiltIn = testing::kBuiltInPresets;

// Sets the four switches and leaves the other fields at their defaults, since only the switches
// matter to the inference tested below.
SelectionFinishStyle with_flags(bool corner, bool shadow, bool border, bool remember) {
    SelectionFinishStyle style;
    style.corner = corner ? 1 : 0;
    style.shadow = shadow ? 1 : 0;
    style.border = border ? 1 : 0;
    style.remember = remember ? 1 : 0;
    return style;
}

// Eight characters must follow the optional "#" or "0x", and a plus sign counts as one of them.
// "0x+f112233" has eight and reads as the seven digits f112233, giving 0x0f112233; "#+f11223" has
// only seven and is refused.
TEST(SelectionStyleStore, ReadsColoursOnlyInTheirOneForm) {
    struct Case { const char* text; std::optional<std::uint32_t> want; };
    const Case cases[] = {
        {"ff112233", 0xff112233}, {"#FF112233", 0xff112233}, {"0xff112233", 0xff112233},
        {"112233", std::nullopt}, {"0x+f112233", 0x0f112233}, {"#+f11223", std::nullopt}, {"gg112233", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_selection_color(c.text), c.want);
    }
}

TEST(SelectionStyleStore, LooksApplyOnlyValuesInRange) {
    // The defaults, to which each refused field below must fall back.
    const SelectionFinishStyle base;
    auto style = style_fields_from_look(base, Json::parse(R"({"corner_radius": 80, "shadow_color": "#11223344",
        "border_color": "123456", "shadow_blur": "x", "corner_enabled": true, "border_thickness": 3})"));
    // 80 is out of range and is ignored, not cut to the limit, so the default of 12 stays.
    EXPECT_EQ(style.corner_radius, 12.0f);
    EXPECT_EQ(style.shadow_color, 0x11223344u);
    // Six digits are not a full colour, so the default white stays.
    EXPECT_EQ(style.border_color, 0xFFFFFFFFu);
    EXPECT_EQ(style.shadow_blur, 10.0f);
    EXPECT_EQ(style.border_thickness, 3.0f);
    EXPECT_EQ(style.corner, 1);
    // A round trip through the stored form keeps every field.
    EXPECT_EQ(style_fields_from_look(base, style_fields_value(style)), style);
}

// The stored fields of a pin's frame and back: every field kept, a colour that does not read
// gives none.
TEST(SelectionStyleStore, AStyleGoesToItsStoredFieldsAndBack) {
    // The values are given by position, so this line depends on the member order of the struct.
    // Radius, blur and border colour differ from their defaults of 12, 10 and 0xFFFFFFFF, which
    // makes a lost field show up in the comparison.
    SelectionFinishStyle style{7.5f, 0x80102030, 13, 0.25f, 0xC0405060, 3, 1, 1, 0, 1, 1};
    const StyleFields fields = selection_style_fields(style);
    // Colours are written as eight lower-case digits without a prefix.
    EXPECT_EQ(fields.shadow_color, "80102030");
    EXPECT_EQ(fields.border_color, "c0405060");
    EXPECT_TRUE(fields.corner_enabled && fields.shadow_enabled && !fields.border_enabled && fields.border_inside);
    EXPECT_EQ(selection_style_from_fields(fields), style);
    StyleFields unreadable = fields;
    // One bad colour voids the whole conversion here, whereas a look just skips the field.
    unreadable.border_color = "c04050";
    EXPECT_FALSE(selection_style_from_fields(unreadable));
}

TEST(SelectionStyleStore, LoadsCurrentLooksAndPreset) {
    testing::TempDataDir dir;
    // A table of its own, so that the shadow switch checked below can only come from this preset.
    PresetTable built_in{};
    built_in[2].shadow = 1;
    testing::write_file(dir.path() / "selection-style.json", R"({"preset": "card",
        "current": {"border_enabled": true, "border_thickness": 0},
        "looks": {"raw": {"corner_enabled": true}, "card": {"shadow_blur": 20}, "other": {}}})");
    const auto state = load_selection_style(dir.path(), built_in);
    EXPECT_EQ(state.preset_index, 2u);
    EXPECT_TRUE(state.had_looks);
    EXPECT_EQ(state.current.border, 1);
    EXPECT_EQ(state.current.border_thickness, 1.0f);  // clamped: a border is at least 1 wide
    // "raw" stays as built in, although the file holds a look for it that turns the corners on.
    EXPECT_EQ(state.presets[0], built_in[0]);
    EXPECT_EQ(state.presets[2].shadow_blur, 20.0f);
    EXPECT_EQ(state.presets[2].shadow, 1);  // a flag the look leaves out keeps the preset's value
    const auto file = selection_file_from_style(state.current, state.preset_index, state.presets);
    EXPECT_EQ(file.preset, "card");
    // Round, card, stroke and window each get a look, whether or not the loaded file had one;
    // "raw" never does.
    EXPECT_EQ(file.looks->size(), 4u);
    EXPECT_FALSE(file.looks->contains("raw"));
}

// A style whose stored preset names none takes the preset its switches suggest, but only when it
// is remembered across captures.
TEST(SelectionStyleStore, InfersThePresetFromTheSwitches) {
    struct Case {
        const char* name;
        bool corner, shadow, border, remember;
        std::string_view want;
    };
    // Shadow with border gives window, border alone stroke and shadow alone card. Corners decide
    // only when neither of the two is on. Without remember the answer is raw, whatever the other
    // switches say.
    const Case cases[] = {
        {"nothing on", false, false, false, true, "raw"},
        {"corners alone", true, false, false, true, "round"},
        {"shadow alone", false, true, false, true, "card"},
        {"shadow and corners", true, true, false, true, "card"},
        {"border alone", false, false, true, true, "stroke"},
        {"border and corners", true, false, true, true, "stroke"},
        {"shadow and border", false, true, true, true, "window"},
        {"everything", true, true, true, true, "window"},
        {"everything, not remembered", true, true, true, false, "raw"},
        {"corners, not remembered", true, false, false, false, "raw"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kPresetNames[infer_selection_preset(
                      with_flags(c.corner, c.shadow, c.border, c.remember))],
                  c.want);
    }
}

TEST(SelectionStyleStore, AStoredNameThatNamesNoPresetIsInferredOnLoad) {
    struct Case {
        const char* name;
        // Raw JSON text with its trailing comma, placed right after the opening brace; an empty
        // string leaves the key out altogether.
        const char* preset_member;
        std::size_t want;
    };
    // The switches in the file suggest 4, so a result of 3 shows that the stored name won. Names
    // are case-sensitive: "Card" would otherwise give 2.
    const Case cases[] = {
        {"named preset wins", R"("preset": "stroke",)", 3},
        {"capitalised name", R"("preset": "Card",)", 4},
        {"empty name", R"("preset": "",)", 4},
        {"no preset key", "", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDataDir dir;
        testing::write_file(
            dir.path() / "selection-style.json",
            std::string("{") + c.preset_member +
                R"("current": {"shadow_enabled": true, "border_enabled": true, "remember_enabled": true}})");
        EXPECT_EQ(load_selection_style(dir.path(), kBuiltIn).preset_index, c.want);
    }
    testing::TempDataDir dir;
    // The same two switches as above but without remember_enabled, so nothing is inferred and the
    // preset is 0.
    testing::write_file(
        dir.path() / "selection-style.json",
        R"({"preset": "other", "current": {"shadow_enabled": true, "border_enabled": true}})");
    EXPECT_EQ(load_selection_style(dir.path(), kBuiltIn).preset_index, 0u);
}

// What each line of the legacy INI file does to the record it becomes.
TEST(SelectionStyleStore, LegacyIniLinesFollowTheirRules) {
    struct Case {
        const char* name;
        const char* ini;
        std::string_view preset;
        bool looks;
        // Receives the default style and sets just the fields the INI text should change, so a
        // line that ought to be ignored fails the comparison if it has any effect.
        void (*expect)(SelectionFinishStyle&); // the current style, from the plain default
    };
    // A refused value leaves the default: a radius of 0 stays 12 in the first case, while 60 is
    // accepted as the upper end. A header other than "selection" or a known look, "[Selection]"
    // included, silences the keys below it until the next header. "[look.raw]" is treated that way
    // too and gives no looks.
    const Case cases[] = {
        {"keys before any header set the current style", "cornerEnabled=true\ncornerRadius=0",
         "raw", false, [](SelectionFinishStyle& s) { s.corner = 1; }},
        {"selection keys alone give no looks",
         "[selection]\nborderEnabled=true\nrememberEnabled=true", "stroke", false,
         [](SelectionFinishStyle& s) {
             // Border together with remember is what makes the expected preset "stroke".
             s.border = 1;
             s.remember = 1;
         }},
        {"a preset line wins over the switches",
         "preset=round\nshadowEnabled=true\nrememberEnabled=true", "round", false,
         [](SelectionFinishStyle& s) {
             // Shadow and remember would suggest "card", so "round" can only come from the preset
             // line.
             s.shadow = 1;
             s.remember = 1;
         }},
        {"an unknown preset is ignored", "preset=Round\nshadowEnabled=true\nrememberEnabled=true",
         "card", false,
         [](SelectionFinishStyle& s) {
             // "Round" in capitals names no preset, so the switches decide and give "card".
             s.shadow = 1;
             s.remember = 1;
         }},
        {"a preset inside a look is ignored", "[look.card]\npreset=window", "raw", true,
         [](SelectionFinishStyle&) {}},
        {"booleans are exact", "cornerEnabled=True\nshadowEnabled=1", "raw", false,
         [](SelectionFinishStyle&) {}},
        {"numbers out of range or unreadable",
         "shadowOpacity=1.5\nshadowBlur=wide\ncornerRadius=60\nborderThickness=inf", "raw", false,
         [](SelectionFinishStyle& s) { s.corner_radius = 60; }},
        {"minus zero reads as zero", "shadowBlur=-0", "raw", false,
         [](SelectionFinishStyle& s) { s.shadow_blur = 0; }},
        {"colours as stored", "shadowColor=#80112233\nborderColor=123456", "raw", false,
         [](SelectionFinishStyle& s) { s.shadow_color = 0x80112233; }},
        {"blanks, comments, line ends and a byte-order mark",
         "\xEF\xBB\xBF; note\r\n# note\r\n\r\n  cornerRadius = 7 \r\n", "raw", false,
         [](SelectionFinishStyle& s) { s.corner_radius = 7; }},
        {"keys after another header are ignored",
         "[Selection]\ncornerRadius=7\n[look.raw]\ncornerRadius=8\n[selection]\nshadowBlur=5",
         "raw", false, [](SelectionFinishStyle& s) { s.shadow_blur = 5; }},
        {"lines without an equals sign are skipped", "cornerRadius\n=\nborderThickness=4", "raw",
         false, [](SelectionFinishStyle& s) { s.border_thickness = 4; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SelectionFile file = import_legacy_selection_style_ini(c.ini, kBuiltIn);
        EXPECT_EQ(file.preset, c.preset);
        EXPECT_EQ(file.looks.has_value(), c.looks);
        SelectionFinishStyle want;
        c.expect(want);
        // The imported current style is in stored form, so it is laid over the defaults in the
        // same way a load would do it before it is compared.
        EXPECT_EQ(style_fields_from_look(SelectionFinishStyle{}, file.current), want);
    }
}

// Only selection-style.ini exists: the first load imports it, writes selection-style.json and
// keeps the INI file as selection-style.ini.bak.
TEST(SelectionStyleStore, ImportsTheLegacyIniOnce) {
    testing::TempDataDir dir;
    const auto ini = dir.path() / "selection-style.ini";
    // The border thickness of 0.25 is too small for a border that is on, and the window look
    // carries a remember switch that must not take effect.
    testing::write_file(
        ini, "[selection]\r\ncornerEnabled=true\r\nshadowEnabled=true\r\nborderEnabled=true\r\n"
             "rememberEnabled=true\r\nborderThickness=0.25\r\n"
             "[look.window]\r\nborderColor=ff102030\r\nrememberEnabled=true\r\n"
             "[look.stroke]\r\nborderThickness=0\r\n");
    // This one call does the import: it reads the INI file, writes the JSON file and renames the
    // original.
    const auto state = load_selection_style(dir.path(), kBuiltIn);
    EXPECT_EQ(state.preset_index, 4u); // inferred: shadow and border, remembered
    EXPECT_TRUE(state.had_looks);
    EXPECT_EQ(state.current.border_thickness, 1.0f); // a border is at least 1 wide
    EXPECT_EQ(state.current.remember, 1);
    // Expected to differ from the built-in window preset in the border colour alone.
    SelectionFinishStyle window = kBuiltIn[4];
    window.border_color = 0xff102030;
    EXPECT_EQ(state.presets[4], window); // remembering belongs to the current style only
    EXPECT_EQ(state.presets[3].border_thickness, 1.0f);
    // Card has no section in the INI file, so its preset is untouched.
    EXPECT_EQ(state.presets[2], kBuiltIn[2]);

    EXPECT_FALSE(fs::exists(ini));
    EXPECT_TRUE(fs::exists(dir.path() / "selection-style.ini.bak"));
    // Reads the file itself, since another load would fill in defaults and could hide a field that
    // was never written.
    const auto stored = Json::parse(testing::read_file(dir.path() / "selection-style.json"));
    EXPECT_EQ(stored["schema_version"], 1);
    EXPECT_EQ(stored["preset"], "window");
    EXPECT_EQ(stored["looks"]["window"]["border_color"], "ff102030");
    EXPECT_EQ(stored["looks"]["window"]["remember_enabled"], false);

    // Later loads read the JSON file; an INI file planted again is ignored.
    testing::write_file(ini, "preset=card");
    // Importing the planted file would give card, which is 2. It also stays where it is, so a
    // second import never gets as far as renaming it.
    EXPECT_EQ(load_selection_style(dir.path(), kBuiltIn).preset_index, 4u);
    EXPECT_TRUE(fs::exists(ini));
}

// An INI file that is not text (or over the file's cap) is set aside under its own backup name,
// reported once, and the defaults are used; nothing is written in its place.
TEST(SelectionStyleStore, ADamagedLegacyIniIsSetAsideAndTheDefaultsAreUsed) {
    // The reasons are compared as English text, and the notices left by earlier tests are
    // discarded so that the counts below start from zero.
    settings::resolve_ui_language(settings::UiLanguage::english);
    (void)take_store_recovery_notices();
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    // The second file is over the cap by the 15 bytes of its first line. The rest is one long
    // comment, so its size is the only thing wrong with it.
    const Case cases[] = {
        {"not UTF-8", "[selection]\ncornerRadius=\xFF\xFE\n", "invalid UTF-8"},
        {"over the cap", "cornerRadius=7\n" + std::string(kSelectionStyleMaxBytes, ';'),
         "file is too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDataDir dir;
        testing::write_file(dir.path() / "selection-style.ini", c.bytes);
        const auto state = load_selection_style(dir.path(), kBuiltIn);
        // The radius is back at its default, so the readable "cornerRadius=7" line of the
        // oversized file was not applied either.
        EXPECT_EQ(state.current, SelectionFinishStyle{});
        EXPECT_EQ(state.preset_index, 0u);
        EXPECT_FALSE(state.had_looks);
        EXPECT_EQ(state.presets, kBuiltIn);
        // The lock file is left out of the count. A single remaining entry shows that the INI file
        // was renamed and that no JSON file was written.
        const auto left = testing::entries_except(dir.path(), "selection-style.ini.lock");
        ASSERT_EQ(left.size(), 1u);
        EXPECT_TRUE(left[0].starts_with("selection-style.ini.corrupt-")) << left[0];
        // Taking the notices also empties the list; otherwise the second case would count two.
        const auto notices = take_store_recovery_notices();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_NE(notices[0].find(c.reason), std::string::npos) << notices[0];
        EXPECT_NE(notices[0].find("selection-style.ini"), std::string::npos) << notices[0];
    }
}

}  // namespace
}  // namespace brivanta::settings
