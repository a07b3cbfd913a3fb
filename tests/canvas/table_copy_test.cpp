/*
 * Checks when a recognised table may be copied and how the copy is carried out. An installed table
 * state is compared with the facts of the shown result, and only a full match yields the grid, its
 * anchors and its tab-separated text. The copy command adds its own request checks and reports
 * through a result code, the status line and a diagnostics stream. A mouse copy is split into a
 * press that stores a snapshot and a release that must match it. The last test covers references
 * that tell a plain result from an edited one.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "canvas/text_result/table_copy.hpp"
#include "content_key_fixture.hpp"
#include "ocr/table/export.hpp"

namespace brivanta::canvas {
namespace {

using testing::key_with;

ocr::TableGrid two_by_two() {
    // Three boundaries on each axis give two columns and two rows, each 10 wide or high. Each cell
    // gives its text, row, column, spans and then its box, so "b" at row 0, column 1 starts at x
    // 10, y 0.
    ocr::TableGrid grid{{0, 10, 20}, {0, 10, 20}, {}, 1.0f, ocr::TableSource::Lines};
    grid.cells = {{"a", 0, 0, 1, 1, 0, 0, 10, 10, 1.0f},
                  {"b", 0, 1, 1, 1, 10, 0, 10, 10, 1.0f},
                  {"c", 1, 0, 1, 1, 0, 10, 10, 10, 1.0f},
                  {"d", 1, 1, 1, 1, 10, 10, 10, 10, 1.0f}};
    return grid;
}

// Both hold the same value on purpose: only a comparison of addresses can tell the two results
// apart.
const int kShown = 0, kOther = 0;  // stand for text results, by address
const std::string kText = "a b\nc d";

// Installs the table for the result at kShown with key 3 and owner 7, the same values that shown()
// reports. The anchors are indexes into the result's lines, which is why two lines are made first.
std::optional<ResultTableState> installed(std::optional<std::vector<std::uint64_t>> anchors = std::nullopt) {
    ocr::OcrResult result;
    result.text = kText;
    result.lines.resize(2);
    ocr::TableRecognitionResult table;
    table.table = two_by_two();
    table.covered_lines = std::move(anchors);
    return install_result_table(result, &kShown, key_with(3), 7, table).state;
}

// The baseline that matches installed() on every point; the tests change one fact at a time from
// here.
ShownTextResult shown() { return {true, false, &kShown, key_with(3), key_with(3), 7, kText}; }

// Text, grid and anchors must appear and vanish together, so every case asks all three lookups.
// The text is compared exactly: even an added line break at the end makes the table stale.
TEST(TableCopy, LookupsFollowTheShownResultAndItsText) {
    const std::string tsv = *ocr::table_to_tsv(two_by_two());
    const std::string trailing = kText + "\n", edited = "a b\nc e";
    struct Case {
        const char* what;
        std::function<void(ShownTextResult&)> change;
        bool current;
    };
    // In the case where the result moved with the capture, the current key and the result key are
    // both 4 and agree with each other. The lookup must still fail, because the table was
    // installed under key 3.
    const Case cases[] = {
        {"as installed", [](ShownTextResult&) {}, true},
        {"panel text with a trailing line break", [&](ShownTextResult& s) { s.panel_text = trailing; }, false},
        {"one character edited", [&](ShownTextResult& s) { s.panel_text = edited; }, false},
        {"capture changed since the result", [](ShownTextResult& s) { s.current_key = key_with(4); }, false},
        {"result moved with the capture but not the table",
         [](ShownTextResult& s) { s.current_key = s.result_key = key_with(4); }, false},
        {"another owner", [](ShownTextResult& s) { s.owner = 8; }, false},
        {"another result shown", [](ShownTextResult& s) { s.result = &kOther; }, false},
        {"long-clip document", [](ShownTextResult& s) { s.long_clip = true; }, false},
        {"pin editing", [](ShownTextResult& s) { s.plain_capture = false; }, false},
    };
    const auto table = installed(std::vector<std::uint64_t>{0, 1});
    for (const auto& c : cases) {
        auto s = shown();
        c.change(s);
        const auto text = current_table_text(table, s);
        EXPECT_EQ(text.has_value(), c.current) << c.what;
        if (text) {
            EXPECT_EQ(*text, tsv) << c.what;
        }
        EXPECT_EQ(current_table_grid(table, s) != nullptr, c.current) << c.what;
        EXPECT_EQ(current_table_anchors(table, s) != nullptr, c.current) << c.what;
    }
    // Repeated anchors keep no grid, so there is no table to copy.
    EXPECT_FALSE(current_table_text(installed(std::vector<std::uint64_t>{1, 1}), shown()));
    EXPECT_FALSE(current_table_text(std::nullopt, shown()));
}

// Refusals differ in what the user sees. A busy view, a held mouse or a stale reference leaves the
// old status alone, while edited text or a refused clipboard replaces it with a reason.
TEST(TableCopy, CommandCopiesTheGridOrSaysWhy) {
    struct Case {
        const char* what;
        TableCopyRequest request;
        std::string panel_text;
        bool clipboard_fails;
        TableCopyResult result;
        std::string status;
        int copies;
    };
    const TableCopyRequest ok{true, false, true, true};
    const Case cases[] = {
        {"copied", ok, kText, false, TableCopyResult::copied, "表格已复制", 1},
        {"view busy", {false, false, true, true}, kText, false, TableCopyResult::not_handled, "旧", 0},
        {"mouse held elsewhere", {true, true, true, true}, kText, false, TableCopyResult::nothing, "旧", 0},
        {"stale reference", {true, false, false, true}, kText, false, TableCopyResult::nothing, "旧", 0},
        {"text edited", ok, "a b\nc e", false, TableCopyResult::no_table, "没有识别出完整表格，或正文已修改", 0},
        {"clipboard refused", ok, kText, true, TableCopyResult::failed, "表格复制失败；结果已保留，请重试", 1},
    };
    // Installed without anchors: copying the grid does not depend on them.
    const auto table = installed();
    for (const auto& c : cases) {
        auto s = shown();
        s.panel_text = c.panel_text;
        int copies = 0;
        std::string copied_tsv;
        // The counter goes up before the simulated failure, so a refused clipboard still counts as
        // one attempt, and a silent second try would show up as 2.
        TableCopiers copiers{[&](const ocr::TableGrid& grid, std::string_view tsv) -> core::Result<void> {
                                 ++copies;
                                 copied_tsv = tsv;
                                 EXPECT_EQ(grid.cells.size(), 4u);
                                 if (c.clipboard_fails) return core::Error::busy({"剪贴板被占用", "busy"});
                                 return {};
                             },
                             [&](std::string_view) -> core::Result<void> {
                                 ADD_FAILURE() << "a grid is copied as a table";
                                 return {};
                             }};
        // A marker text, so that a status the command never touched can be told from one it wrote.
        std::string status = "旧";
        std::ostringstream diagnostics;
        EXPECT_EQ(copy_result_table(c.request, table, s, copiers, status, diagnostics), c.result) << c.what;
        EXPECT_EQ(status, c.status) << c.what;
        EXPECT_EQ(copies, c.copies) << c.what;
        if (copies) {
            EXPECT_EQ(copied_tsv, *ocr::table_to_tsv(two_by_two())) << c.what;
        }
        // Only the clipboard error reaches the diagnostics, as its first message and a line break;
        // the other refusals write nothing there.
        EXPECT_EQ(diagnostics.str(), c.clipboard_fails ? "剪贴板被占用\n" : "") << c.what;
    }
}

// The snapshot fixes the capture key, the result reference and the owner at press time. The
// release compares them with a fresh snapshot, so a change made while the button is down cancels
// the copy.
TEST(TableCopy, ReleaseCopiesOnlyWhenItMatchesThePress) {
    const ResultReference reference{0, &kShown, 0};
    const int owner = 0;
    const auto snapshot = make_table_copy_snapshot(key_with(3), reference, &owner, true);
    ASSERT_TRUE(snapshot);
    // Without a capture key there is nothing to bind the copy to, so no snapshot is made.
    EXPECT_FALSE(make_table_copy_snapshot(std::nullopt, reference, &owner, true));
    const TableCopyPressFacts facts{true, false, true, true, true, true};
    const ControlClick click{{40.5f, 12}, 1, 0, 1};

    struct Case {
        const char* what;
        ControlClick release;
        std::optional<TableCopySnapshot> fresh;
        bool copies;
    };
    // Each altered snapshot differs from the pressed one in a single field, which shows that the
    // key and the owner are each compared.
    auto moved_key = *snapshot;
    moved_key.key = key_with(4);
    auto other_owner = *snapshot;
    other_owner.owner_handle = &kOther;
    const Case cases[] = {
        {"same click", click, snapshot, true},
        {"one pixel away", {{41.5f, 12}, 1, 0, 1}, snapshot, false},
        {"other modifiers", {{40.5f, 12}, 1, 2, 1}, snapshot, false},
        {"capture changed meanwhile", click, moved_key, false},
        {"owner replaced meanwhile", click, other_owner, false},
        {"no fresh snapshot", click, std::nullopt, false},
    };
    for (const auto& c : cases) {
        // A new press is needed in every round because the release empties it, whether or not it
        // copies. A refused release therefore cannot be followed by a second one that succeeds.
        auto press = table_copy_press(facts, snapshot, snapshot, click);
        ASSERT_TRUE(press) << c.what;
        EXPECT_EQ(table_copy_release(press, c.release, c.fresh), c.copies) << c.what;
        EXPECT_FALSE(press) << c.what << ": the press is always consumed";
    }
    std::optional<TableCopyPress> none;
    EXPECT_FALSE(table_copy_release(none, click, snapshot));

    // The press is refused when the view is not settled or the two snapshots disagree.
    auto busy = facts;
    busy.recognition_running = true;
    EXPECT_FALSE(table_copy_press(busy, snapshot, snapshot, click));
    auto released = facts;
    released.primary_down = false;
    EXPECT_FALSE(table_copy_press(released, snapshot, snapshot, click));
    // The click and the facts are good here; only the keys differ, 3 in one snapshot and 4 in the
    // other.
    EXPECT_FALSE(table_copy_press(facts, snapshot, moved_key, click));
}

// The first number of a reference is 0 for a plain result and 1 for an edit. An edit reference
// also needs the owner number of the open edit, so one kept from owner 4 no longer names the
// result once the owner is 5.
TEST(TableCopy, ReferenceNamesTheResultInItsCurrentForm) {
    struct Case {
        const char* what;
        ResultReference reference;
        std::optional<std::uint64_t> edit_owner;
        bool names;
    };
    const Case cases[] = {
        {"plain result", {0, &kShown, 0}, std::nullopt, true},
        {"another result", {0, &kOther, 0}, std::nullopt, false},
        {"edit reference without an edit", {1, &kShown, 5}, std::nullopt, false},
        {"plain reference while editing", {0, &kShown, 0}, 5, false},
        {"edit with its owner", {1, &kShown, 5}, 5, true},
        {"edit of an older owner", {1, &kShown, 4}, 5, false},
    };
    for (const auto& c : cases) EXPECT_EQ(reference_names_shown(c.reference, &kShown, c.edit_owner), c.names) << c.what;
}

}  // namespace
}  // namespace brivanta::canvas
