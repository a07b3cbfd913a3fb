/*
 * Saves selection styles from views that may be out of date and checks that they merge with what
 * is already on disk. A view pairs the record it loaded with the choice its user edits; a save
 * compares the two, writes the fields that differ and leaves the rest of the file to whoever wrote
 * it. Two views opened on one folder stand in for two processes. The save state widens what is
 * written: after some edits the view's related values go out as a group, changed or not. The last
 * test checks how the starting choice is derived from a record.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "settings/selection_style_memory.hpp"
#include "support/file_text.hpp"
#include "support/temp_data_dir.hpp"
#include "builtin_presets.hpp"

namespace brivanta::settings {
namespace {

namespace fs = std::filesystem;

// A reference to the shared table, so loads and saves here work from the same built-in presets.
constexpr const PresetTable& kBuiltIn = testing::kBuiltInPresets;

// A view as it starts: the record just loaded and the choice derived from it.
struct View {
    // What the view last knew to be stored. A save measures changes against it and brings it up to
    // date on success.
    SelectionStyleState record;
    FinishStyleChoice choice;
};
View open_view(const fs::path& dir) {
    View view{load_selection_style(dir, kBuiltIn), {}};
    // The choice can only be derived once the record is loaded, hence the empty one above.
    view.choice = derive_finish_style(view.record);
    return view;
}
// Three outcomes: an error, false when there was nothing to write, and true when the file was
// written.
core::Result<bool> save(const fs::path& dir, View& view, std::uint8_t save_state = kFinishSaved) {
    return save_selection_style(dir, view.record, view.choice, save_state, kBuiltIn);
}
// Goes through a fresh load, so it shows what the next view would see and not what the saving view
// holds.
SelectionFinishStyle stored_style(const fs::path& dir) { return load_selection_style(dir, kBuiltIn).current; }

TEST(SelectionStyleMemory, NothingChangedTouchesNoDisk) {
    testing::TempDataDir dir;
    auto view = open_view(dir.path());
    // A regular file stands where a folder is expected, so an attempt to write below it must fail.
    // A result of false instead of an error shows that the disk was left alone.
    const auto blocked = dir.path() / "not-a-folder";
    testing::write_file(blocked, "x");
    EXPECT_EQ(save(blocked, view), false);
    EXPECT_FALSE(fs::exists(dir.path() / "selection-style.json"));
    // A change with an unusable folder fails and keeps the record, so the next save retries.
    const auto before = view.record;
    view.choice.style.border_color = 0xFF123456;
    EXPECT_FALSE(save(blocked, view).has_value());
    EXPECT_EQ(view.record, before);
    // The same view now saves to a usable folder. Had the failed attempt updated the record, this
    // save would find no difference and return false.
    EXPECT_EQ(save(dir.path(), view), true);
    EXPECT_EQ(stored_style(dir.path()).border_color, 0xFF123456u);
    // The successful save also updated the view's own record.
    EXPECT_TRUE(view.record.had_looks);
}

TEST(SelectionStyleMemory, ANonFiniteRadiusKeepsTheRecordsRadius) {
    testing::TempDataDir dir;
    auto first = open_view(dir.path());
    first.choice.style.corner = 1;
    first.choice.style.corner_radius = 20;
    ASSERT_EQ(save(dir.path(), first), true);

    auto view = open_view(dir.path());
    // NaN is unequal to every number, itself included, so a plain comparison with the record would
    // take it for an edit.
    view.choice.style.corner_radius = std::numeric_limits<float>::quiet_NaN();
    // A real change, so that there is something to write; it must get through although the radius
    // beside it is unusable.
    view.choice.style.border_thickness = 5;
    ASSERT_EQ(save(dir.path(), view), true);
    const auto stored = stored_style(dir.path());
    EXPECT_EQ(stored.corner_radius, 20);
    EXPECT_EQ(stored.border_thickness, 5);
}

TEST(SelectionStyleMemory, ValuesTheViewDidNotChangeKeepAnotherProcesssValues) {
    testing::TempDataDir dir;
    auto mine = open_view(dir.path());
    // Both views are opened before either saves, so the record in "mine" is stale by the time it
    // is written.
    auto other = open_view(dir.path());
    other.choice.style.shadow_opacity = 0.8f;
    other.choice.style.border_color = 0xFF00FF00;
    other.choice.table[3].border_thickness = 6;
    ASSERT_EQ(save(dir.path(), other), true);

    // Only these two blur values differ from the record in "mine". Its opacity and border colour
    // are older than the file's and must not overwrite them.
    mine.choice.style.shadow_blur = 30;
    mine.choice.table[2].shadow_blur = 40;
    ASSERT_EQ(save(dir.path(), mine), true);
    const auto stored = load_selection_style(dir.path(), kBuiltIn);
    EXPECT_EQ(stored.current.shadow_blur, 30);
    EXPECT_FLOAT_EQ(stored.current.shadow_opacity, 0.8f);
    EXPECT_EQ(stored.current.border_color, 0xFF00FF00u);
    EXPECT_EQ(stored.presets[3].border_thickness, 6);
    EXPECT_EQ(stored.presets[2].shadow_blur, 40);
}

TEST(SelectionStyleMemory, AfterAShadowColourEditBlurAndOpacityAreWrittenTogether) {
    struct Case { std::uint8_t save_state; float want_opacity; };
    // State 0 writes blur and opacity as a pair, so the 0.36 that "mine" never touched replaces
    // the other view's 0.8. With kFinishSaved only the changed blur is written and 0.8 stays.
    for (const Case c : {Case{0, 0.36f}, Case{kFinishSaved, 0.8f}}) {
        // A std::uint8_t would print as a character, so it is cast to show its number.
        SCOPED_TRACE(int(c.save_state));
        testing::TempDataDir dir;
        auto mine = open_view(dir.path());
        auto other = open_view(dir.path());
        other.choice.style.shadow_opacity = 0.8f;
        ASSERT_EQ(save(dir.path(), other), true);

        mine.choice.style.shadow = 1;
        mine.choice.style.shadow_blur = 30;
        ASSERT_EQ(save(dir.path(), mine, c.save_state), true);
        const auto stored = stored_style(dir.path());
        EXPECT_EQ(stored.shadow_blur, 30);
        EXPECT_FLOAT_EQ(stored.shadow_opacity, c.want_opacity);
    }
}

TEST(SelectionStyleMemory, ASavedViewThatKeptItsSwitchesAdoptsTheFilesSwitches) {
    struct Case { std::uint8_t save_state; bool saved_before; bool want_shadow; };
    const Case cases[] = {
        {kFinishSaved, true, true},    // saved before, switches untouched: the file's shadow stands
        {1, true, false},              // a colour edit since: the view's switches are written
        {kFinishSaved, false, true},   // never saved, switches untouched: the file's stand as well
        {0, false, false},             // a shadow colour edit: the view's switches are written
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.save_state) << " " << c.saved_before);
        testing::TempDataDir dir;
        auto mine = open_view(dir.path());
        // Saving first moves the record in "mine" forward to its own stored values, before the
        // other view turns the shadow on.
        if (c.saved_before) {
            mine.choice.style.corner_radius = 30;
            mine.choice.style.corner = 1;
            ASSERT_EQ(save(dir.path(), mine), true);
        }
        auto other = open_view(dir.path());
        // "mine" never sets its shadow, so if this one is gone at the end, the view's whole set of
        // switches was written over the file's.
        other.choice.style.shadow = 1;
        ASSERT_EQ(save(dir.path(), other), true);

        mine.choice.style.corner_radius = 40;
        mine.choice.style.corner = 1;
        ASSERT_EQ(save(dir.path(), mine, c.save_state), true);
        const auto stored = stored_style(dir.path());
        EXPECT_EQ(stored.corner_radius, 40);
        EXPECT_EQ(stored.shadow != 0, c.want_shadow);
    }
}

TEST(SelectionStyleMemory, DerivesTheStartingStyle) {
    // "table" picks the source of the style: the record's preset entry if true, else its current
    // style. In the second case the preset follows from the switches: shadow and border give 4,
    // shadow alone 2, border alone 3, and neither gives 1, which is also the record's own preset.
    struct Case { bool table; std::size_t preset; bool shadow; bool border; std::size_t want; };
    const Case cases[] = {
        {true, 3, true, true, 3}, {false, 1, true, true, 4}, {false, 1, true, false, 2},
        {false, 1, false, true, 3}, {false, 1, false, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.table << c.preset << c.shadow << c.border);
        SelectionStyleState record{kBuiltIn, {}, c.preset, c.table};
        record.presets[3].corner_radius = 99;  // clamped to 60 where it is used
        record.current.shadow = c.shadow ? 1 : 0;
        record.current.border = c.border ? 1 : 0;
        // Too thin for a border that is on, so the current style also needs clamping before use.
        record.current.border_thickness = 0;
        const auto derived = derive_finish_style(record);
        EXPECT_EQ(derived.preset_index, c.want);
        auto want_style = c.table ? record.presets[c.preset] : record.current;
        clamp_selection_finish_style(want_style);
        EXPECT_EQ(derived.style, want_style);
        // The clamped style replaces the table entry of the chosen preset as well, so both agree
        // from the start.
        EXPECT_EQ(derived.table[c.want], want_style);
        // The other entries are passed on unclamped: when 4 is chosen, entry 3 still holds the
        // radius of 99.
        for (std::size_t i = 0; i < kPresetCount; ++i) {
            if (i != c.want) {
                EXPECT_EQ(derived.table[i], record.presets[i]);
            }
        }
    }
}

}  // namespace
}  // namespace brivanta::settings
