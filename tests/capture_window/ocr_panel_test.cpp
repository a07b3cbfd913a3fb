#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <vector>

#include "capture_view/recognition/capture_ocr_filter.hpp"
#include "capture_view/recognition/capture_recognition.hpp"
#include "capture_view/recognition/ocr_panel_actions.hpp"
#include "capture_view/recognition/ocr_result_layer.hpp"
#include "capture_view/recognition_worker_fixture.hpp"
#include "capture_view/table_grid_fixture.hpp"
#include "capture_view/view_fixture.hpp"
#include "capture_window/ocr_panel.hpp"
#include "capture_view/translation/panel_translation.hpp"
#include "capture_window/ocr_panel_controls.hpp"
#include "support/offscreen_qt.hpp"
#include "support/temp_data_dir.hpp"

// The result panel's place on an 800 × 600 screen for a selection at each edge: always inside the
// screen and clear of the selection and of the toolbar below it.
namespace brivanta::capture_window {
namespace {

// Canvas, image and screen share one 800 × 600 rectangle, so the selection is the only thing that
// differs between cases. The result is installed directly and no recognition runs, which is why an
// image without pixels is enough.
capture_view::CaptureView view_with_result(image::PixelRect area) {
    capture_view::CaptureViewInput input;
    input.source.canvas = {0, 0, 800, 600};
    input.source.images.push_back({std::make_shared<image::BgraImage>(), {0, 0, 800, 600}});
    input.screens = {{0, 0, 800, 600}};
    input.initial_area = area;
    auto view = capture_view::new_capture_view(std::move(input));
    ocr::OcrResult result;
    result.text = "text";
    result.lines = {ocr::OcrLine{"text", ocr::OcrBox{0, 0, 40, 10}, std::nullopt, false, {}}};
    capture_view::install_capture_ocr_result(view, std::move(result), false);
    return view;
}

// The comparisons are strict, so rectangles that only share an edge do not overlap: one ending at
// x = 200 is clear of one starting at x = 200.
bool overlaps(const core::RectF& a, const core::RectF& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The expected side is the one with room. A selection from 600 to 800 leaves nothing at its right,
// so the panel goes left; one from 230 to 430 leaves 370 at the right and 230 at the left, so it
// goes right.
TEST(OcrPanelBounds, StaysInsideTheScreenAndClearOfTheSelectionAtEveryEdge) {
    struct Case {
        const char* name;
        image::PixelRect area;
        canvas::PanelSide side;
    } cases[] = {
        {"left edge", {0, 200, 200, 150}, canvas::PanelSide::right},
        {"right edge", {600, 200, 200, 150}, canvas::PanelSide::left},
        {"top edge", {230, 0, 200, 120}, canvas::PanelSide::right},
        {"bottom edge", {230, 480, 200, 120}, canvas::PanelSide::right},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto view = view_with_result(c.area);
        const core::RectF selection{static_cast<float>(c.area.x), static_cast<float>(c.area.y),
                                    static_cast<float>(c.area.width), static_cast<float>(c.area.height)};
        // The toolbar under the selection, or over it at the bottom edge.
        const float bar_y = c.area.y + c.area.height + 8 + 40 <= 600 ? selection.y + selection.height + 8 : selection.y - 48;
        // At the bottom edge 480 + 120 + 48 = 648 passes 600, so the bar stands at 480 − 48 = 432
        // and ends at 472, 8 above the selection. At the left edge 200 + 150 + 48 = 398 fits, and
        // the bar starts at 358.
        const std::vector<core::RectF> bars = {{selection.x, bar_y, 200, 40}};
        const auto placed = ocr_panel_bounds(view, bars);
        ASSERT_TRUE(placed);
        const auto& r = placed->rect;
        EXPECT_EQ(placed->side, c.side);
        // The panel keeps 8 points from each screen edge: 792 = 800 − 8 and 592 = 600 − 8.
        EXPECT_GE(r.x, 8);
        EXPECT_GE(r.y, 8);
        EXPECT_LE(r.x + r.width, 792);
        EXPECT_LE(r.y + r.height, 592);
        // Finding a free place may not make the panel narrower than its fixed width.
        EXPECT_EQ(r.width, kOcrPanelWidth);
        EXPECT_FALSE(overlaps(r, selection));
        EXPECT_FALSE(overlaps(r, bars.front()));
    }
}

// The selection is still there after the close, so the missing result alone must be what leaves
// the panel without bounds.
TEST(OcrPanelBounds, NoPanelWithoutAResult) {
    auto view = view_with_result({100, 100, 100, 100});
    capture_view::close_capture_ocr_result(view);
    EXPECT_FALSE(ocr_panel_bounds(view, {}));
}


// The line rows of the panel's body and the texts in them, in order.
std::vector<std::string> body_rows(const ui::Element& element, bool inside = false) {
    // The walk is depth first and adds an element's own id and text before its children's, so a
    // row reads as its id, its number and its text.
    std::vector<std::string> rows;
    // The flag is passed by value: it holds for everything below the body but does not leak to the
    // body's siblings, whose texts stay out of the list.
    inside = inside || element.id == "ocr-panel-body";
    if (inside && element.id && element.id->starts_with("ocr-panel-line-")) rows.push_back(*element.id);
    if (inside && !element.text.empty()) rows.push_back(element.text);
    for (const auto& child : element.children) {
        auto more = body_rows(child, inside);
        rows.insert(rows.end(), more.begin(), more.end());
    }
    return rows;
}

// Three lines are installed, the middle one is excluded through a text selection, and the Lines
// view is rendered. The numbers come from the line's place in the result, so the third line still
// shows 3 and not 2.
TEST(OcrPanelLines, LinesTheFilterLeftOutAreNotListedAndTheOthersKeepTheirNumbers) {
    brivanta::testing::start_offscreen_qt();
    auto view = capture_view::testing::pattern_view(image::PixelRect{10, 5, 60, 30});
    ocr::OcrResult result;
    result.text = "top\nmid\nend";
    for (std::uint32_t i = 0; i < 3; ++i) {
        // Each line takes three letters and a line break, so line i starts at 4 · i: 0, 4 and 8.
        // The boxes start at 1, 11 and 21 and are 8 high, which keeps them apart and inside the
        // area's height of 30.
        result.lines.push_back(ocr::OcrLine{result.text.substr(i * 4, 3), ocr::OcrBox{0, 1 + 10 * i, 30, 8}, std::nullopt, false, {}});
    }
    capture_view::install_capture_ocr_result(view, std::move(result), false);
    ASSERT_TRUE(view.recognised.ocr());
    // Offset 4 is the first letter of "mid" and 7 the line break after it, so the selection
    // touches the second line alone.
    capture_view::set_layer_selection(*view.recognised.ocr(), {4, 7});
    ASSERT_TRUE(capture_view::exclude_selected_ocr_lines(view));
    view.recognised.ocr()->panel.set_view(capture_view::OcrPanelView::Lines);
    OcrPanelEvents events;
    // The handlers do nothing because the test reads the rendered tree and sends it no input.
    events.run = [](const capture_view::OcrPanelAction&) {};
    events.press = [](const std::string&, const capture_view::OcrPanelAction&, const ui::MouseDownEvent&) {};
    events.click = [](const std::string&, const capture_view::OcrPanelAction&, const ui::MouseUpEvent&) {};
    const auto panel = render_capture_ocr_panel(view, {100, 0, kOcrPanelWidth, kOcrPanelMinHeight}, theme::palette_for(true), events);
    ASSERT_TRUE(panel);
    EXPECT_EQ(body_rows(*panel), (std::vector<std::string>{"ocr-panel-line-0", "1", "top", "ocr-panel-line-2", "3", "end"}));
}

// The label of the element with `id`, searched depth first.
std::optional<std::string> label_of(const ui::Element& element, const char* id) {
    // Only direct children are looked at for the label, and the first one with a text wins. The
    // answer is empty both when the id is absent and when its element has no such child, so a
    // comparison with an expected label fails in either case.
    if (element.id == id) {
        for (const auto& child : element.children) {
            if (!child.text.empty()) return child.text;
        }
        return std::nullopt;
    }
    for (const auto& child : element.children) {
        if (auto found = label_of(child, id)) return found;
    }
    return std::nullopt;
}

// The queued worker keeps each recognition pending until the test delivers its receipt, so the
// label can be read before, during and after a run. Both ways out of the running state are tried:
// a result and a cancel.
TEST(OcrPanelMenu, RecognizeAgainSaysItRunsWhileTheRecognitionIsPending) {
    brivanta::testing::start_offscreen_qt();
    auto view = capture_view::testing::pattern_view(image::PixelRect{10, 5, 60, 30});
    capture_view::testing::QueuedWorker worker;
    // The worker has to be in place before the first recognise action, or the request would not
    // land in its queue.
    worker.install(view);
    capture_view::testing::RecordingHost host;
    capture_view::install_capture_ocr_result(view, capture_view::testing::found_text({"first"}).result, false);
    OcrPanelEvents events;
    events.run = [](const capture_view::OcrPanelAction&) {};
    events.press = [](const std::string&, const capture_view::OcrPanelAction&, const ui::MouseDownEvent&) {};
    events.click = [](const std::string&, const capture_view::OcrPanelAction&, const ui::MouseUpEvent&) {};
    // The menu is set open before every render, so the entry can be found whatever the action
    // before it did to the menu.
    const auto retry_label = [&] {
        view.recognised.ocr()->panel.set_menu_open(true);
        const auto panel = render_capture_ocr_panel(view, {100, 0, kOcrPanelWidth, kOcrPanelMinHeight}, theme::palette_for(true), events);
        return panel ? label_of(*panel, "ocr-menu-retry") : std::nullopt;
    };
    // Both wordings go through ocr_panel_text, as a pair of Chinese and English, so the test does
    // not fix one language itself.
    const auto idle = ocr_panel_text("重新识别全部", "Recognize again");
    const auto running = ocr_panel_text("正在重新识别…", "Recognizing again…");
    EXPECT_EQ(retry_label(), idle);

    // The menu's own entry starts it; the result ends it.
    ASSERT_TRUE(capture_view::apply_ocr_panel_action(view, capture_view::OcrPanelRecognize{false}, host));
    // The count is asserted first because the receipt below is taken from queued[0].
    ASSERT_EQ(worker.queued.size(), 1u);
    EXPECT_EQ(retry_label(), running);
    // Calling the receipt plays the worker's delivery: the new text replaces "first" and the
    // pending state ends with it.
    worker.queued[0].receipt(view, host, capture_view::testing::found_text({"second"}));
    ASSERT_TRUE(view.recognised.ocr());
    EXPECT_EQ(view.recognised.ocr()->shown.result->text, "second");
    EXPECT_EQ(retry_label(), idle);

    // A cancel ends it too. A table is still offered while text is read again, not while a table is.
    ASSERT_TRUE(capture_view::apply_ocr_panel_action(view, capture_view::OcrPanelRecognize{false}, host));
    EXPECT_EQ(retry_label(), running);
    EXPECT_TRUE(capture_view::can_offer_table_recognition(view));
    capture_view::cancel_capture_recognition(view, "test");
    EXPECT_EQ(retry_label(), idle);
    // A table run gives the entry the same running label as a text run; only the offer of a table
    // tells the two apart.
    ASSERT_TRUE(capture_view::apply_ocr_panel_action(view, capture_view::OcrPanelRecognize{true}, host));
    EXPECT_EQ(retry_label(), running);
    EXPECT_FALSE(capture_view::can_offer_table_recognition(view));
}

}  // namespace
}  // namespace brivanta::capture_window

namespace brivanta::capture_window {
namespace {

using capture_view::testing::table_grid;

// The pointer leads into the tree passed in, so that tree must outlive it. Tests that read the
// element keep the panel in a variable; those that pass a temporary only test the pointer against
// null within the same expression.
const ui::Element* find_id(const ui::Element& element, std::string_view id) {
    if (element.id == id) return &element;
    for (const auto& child : element.children) {
        if (const auto* found = find_id(child, id)) return found;
    }
    return nullptr;
}

// The texts under the element, in order.
std::vector<std::string> texts_of(const ui::Element& element) {
    // The element's own text comes first, then the children's, so front() gives the heading of a
    // block whose heading is rendered first.
    std::vector<std::string> texts;
    if (!element.text.empty()) texts.push_back(element.text);
    for (const auto& child : element.children) {
        auto more = texts_of(child);
        texts.insert(texts.end(), more.begin(), more.end());
    }
    return texts;
}

// The ids of the body's rows and blocks, in order.
void body_ids(const ui::Element& element, std::vector<std::string>& ids) {
    // Paragraphs and translation rows carry a number and are matched by prefix; the table block
    // has one fixed id. The ids are appended to the caller's list, which should start empty.
    if (element.id && (element.id->starts_with("ocr-panel-paragraph-") || *element.id == "ocr-table-block" ||
                       element.id->starts_with("ocr-panel-translation-row-")))
        ids.push_back(*element.id);
    for (const auto& child : element.children) body_ids(child, ids);
}

OcrPanelEvents quiet_events() {
    OcrPanelEvents events;
    events.run = [](const capture_view::OcrPanelAction&) {};
    events.press = [](const std::string&, const capture_view::OcrPanelAction&, const ui::MouseDownEvent&) {};
    events.click = [](const std::string&, const capture_view::OcrPanelAction&, const ui::MouseUpEvent&) {};
    return events;
}

// GoogleTest builds a new fixture for each test, so a view changed by one test never reaches the
// next. A test calls show() to install a result, then panel() after each change to the view, since
// a rendered tree does not follow later changes.
class OcrPanelTable : public ::testing::Test {
protected:
    // This runs before the first fixture object is built, so Qt is already up when the view member
    // is created.
    static void SetUpTestSuite() { ::brivanta::testing::start_offscreen_qt(); }

    // Four lines, one paragraph each, read as a table recognition; `covered` are the table's lines.
    void show(const ocr::TableGrid& grid, std::optional<std::vector<std::uint64_t>> covered) {
        capture_view::install_capture_ocr_result(view, capture_view::testing::spaced_lines({"Prices", "Name Qty", "apple 5", "Thanks"}),
                                                 true, capture_view::OcrShownTable{grid, std::move(covered)});
        ASSERT_TRUE(view.recognised.ocr());
        // One paragraph per line makes line and paragraph numbers agree, which the tests with
        // covered lines rely on.
        ASSERT_EQ(view.recognised.ocr()->shown.paragraphs.size(), 4u);
    }

    // A function that returns a value cannot use ASSERT, so a failed render is recorded with
    // EXPECT and an empty element is returned for the searches to run on.
    ui::Element panel() {
        auto rendered = render_capture_ocr_panel(view, {100, 0, kOcrPanelWidth, kOcrPanelMinHeight}, theme::palette_for(true), events);
        EXPECT_TRUE(rendered);
        return rendered ? std::move(*rendered) : ui::div();
    }

    capture_view::CaptureView view = capture_view::testing::pattern_view(image::PixelRect{0, 0, 100, 40});
    OcrPanelEvents events = quiet_events();
};

// Edges 100 to 500; the cell at the right spans 300 to 500, the merged one 100 to 300.
ocr::TableGrid uneven_grid(ocr::TableSource source = ocr::TableSource::Lines) {
    // A cell gives its row, column, row span, column span and text: "merged" starts in row 1,
    // column 0 and takes one row and two columns. The order of the cells sets their ids, from
    // ocr-table-cell-0 to ocr-table-cell-4.
    return table_grid({0, 10, 20}, {100, 200, 300, 500},
                      {{0, 0, 1, 1, "a"}, {0, 1, 1, 1, "b"}, {0, 2, 1, 1, "c"}, {1, 0, 1, 2, "merged"}, {1, 2, 1, 1, "d"}},
                      source);
}

// Widths follow the edges in proportion: the third column spans 200 of 400 and gets half the grid.
// Heights do not follow the row edges; both rows are 30 high.
TEST_F(OcrPanelTable, CellsFollowTheRecognisedColumnEdgesAndRowsAreUniform) {
    show(uneven_grid(), std::nullopt);
    const auto shown = panel();
    const float width = kOcrPanelWidth - 24;  // inside the panel, body and grid borders and margins
    struct Case {
        const char* id;
        float left, top, w, h;  // from the edges: (edge − 100) / 400 of the width
    } cases[] = {
        {"ocr-table-cell-0", 0, 0, width * 100 / 400, 30},
        {"ocr-table-cell-1", width * 100 / 400, 0, width * 100 / 400, 30},
        {"ocr-table-cell-2", width * 200 / 400, 0, width * 200 / 400, 30},
        {"ocr-table-cell-3", 0, 30, width * 200 / 400, 30},
        {"ocr-table-cell-4", width * 200 / 400, 30, width * 200 / 400, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const auto* cell = find_id(shown, c.id);
        ASSERT_TRUE(cell);
        EXPECT_FLOAT_EQ(*cell->style.inset_left, c.left);
        EXPECT_FLOAT_EQ(*cell->style.inset_top, c.top);
        EXPECT_FLOAT_EQ(cell->style.width.value, c.w);
        EXPECT_FLOAT_EQ(cell->style.height.value, c.h);
    }
    // The header row is bold on the hover tint; the others are not.
    EXPECT_EQ(find_id(shown, "ocr-table-cell-0")->style.text.weight, ui::FontWeight::semibold);
    // The weight is left unset here, not set to a normal value, so the test asks only whether one
    // is present.
    EXPECT_FALSE(find_id(shown, "ocr-table-cell-4")->style.text.weight);
}

TEST_F(OcrPanelTable, TheCaptionNamesSizeSourceAndPlace) {
    struct Case {
        const char* name;
        ocr::TableSource source;
        std::optional<std::vector<std::uint64_t>> covered;
        const char* caption;
    } cases[] = {
        {"alone, by lines", ocr::TableSource::Lines, std::nullopt,
         "2 行 × 3 列，来源：线条（手动表格识别，请核对）；图上已描出单元格，复制保留合并单元格。"},
        {"inside text, by alignment", ocr::TableSource::Alignment, std::vector<std::uint64_t>{1, 2},
         "正文中的表格，2 行 × 3 列，来源：对齐（手动表格识别，请核对）；图上已描出单元格，复制保留合并单元格。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each show() installs a new result over the last one, so the second case must not keep
        // the first one's caption.
        show(uneven_grid(c.source), c.covered);
        const auto shown = panel();
        const auto* caption = find_id(shown, "ocr-table-caption");
        ASSERT_TRUE(caption);
        EXPECT_EQ(texts_of(*caption), (std::vector<std::string>{c.caption}));
        // Not the structure model's grid: the model is offered.
        EXPECT_TRUE(find_id(shown, "ocr-table-force"));
    }
}

TEST_F(OcrPanelTable, ParagraphsShowTheTableOnceWhereItsFirstLineStands) {
    // The table covers the second paragraph wholly and the third: both give way to one block.
    show(uneven_grid(), std::vector<std::uint64_t>{1, 2});
    // A result read as a table opens in the Table view, so the Paragraphs view has to be chosen
    // first.
    view.recognised.ocr()->panel.set_view(capture_view::OcrPanelView::Paragraphs);
    std::vector<std::string> ids;
    body_ids(panel(), ids);
    // Paragraph 3 keeps its number although two paragraphs before it gave way to the block.
    EXPECT_EQ(ids, (std::vector<std::string>{"ocr-panel-paragraph-0", "ocr-table-block", "ocr-panel-paragraph-3"}));
    const auto shown = panel();
    EXPECT_EQ(texts_of(*find_id(shown, "ocr-table-block")).front(), "表格 · 2 行 × 3 列");
}

TEST_F(OcrPanelTable, WithoutAGridTheTableViewSaysSoAndOffersTheModel) {
    // The result counts as a table recognition but brings no grid, so the panel opens in the Table
    // view with nothing to draw there.
    capture_view::install_capture_ocr_result(view, capture_view::testing::spaced_lines({"Name Qty"}), true);
    const auto shown = panel();
    EXPECT_TRUE(find_id(shown, "ocr-table-notice"));
    EXPECT_FALSE(find_id(shown, "ocr-table-grid"));
    EXPECT_TRUE(find_id(shown, "ocr-table-force"));
}

TEST_F(OcrPanelTable, TheTableTabShowsItsDotOnlyWhileUnselectedWithACurrentGrid) {
    show(uneven_grid(), std::nullopt);
    EXPECT_FALSE(find_id(panel(), "ocr-view-table-dot"));  // the Table view is selected
    view.recognised.ocr()->panel.set_view(capture_view::OcrPanelView::Lines);
    EXPECT_TRUE(find_id(panel(), "ocr-view-table-dot"));
    // Changing the area from 100 × 40 to 60 × 30 leaves the grid belonging to the old area, so the
    // dot goes although another tab is still selected.
    capture_view::set_selection(view, image::PixelRect{0, 0, 60, 30});
    EXPECT_FALSE(find_id(panel(), "ocr-view-table-dot"));
}

TEST(OcrPanelTabs, TheToggleLosesItsLabelThenTheTabsClipAsThePanelNarrows) {
    // Four labels of 40 with the dots' room on two: 8 · 4 + 12 + 2 · 4 + 4 + 40 · 4 + 9 · 2 = 234.
    const std::vector<float> labels = {40, 40, 49, 49};
    // The limits are 299 for the full bar and 264 for the toggle as an icon. A panel of exactly
    // that width still fits, and half a point less drops to the next form.
    struct Case {
        float panel;
        OcrTabFit fit;
    } cases[] = {
        {2 + 234 + 33 + 30, OcrTabFit::full},
        {2 + 234 + 33 + 30 - 0.5F, OcrTabFit::icon_toggle},
        {2 + 234 + 28, OcrTabFit::icon_toggle},
        {2 + 234 + 28 - 0.5F, OcrTabFit::clipped},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.panel);
        EXPECT_EQ(ocr_panel_tab_fit(labels, 30, c.panel), c.fit);
    }
}

TEST(OcrPanelTranslation, ARunningTranslationShowsItsLineAndBarsUntilTheAreaMovesAway) {
    brivanta::testing::start_offscreen_qt();
    brivanta::testing::TempDataDir folder;
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before the view is pointed at the folder. The profile is both defined and chosen for
    // translation, without which no translation could start.
    std::ofstream(folder.path() / "settings.json")
        << R"({"service_profiles":[{"id":"mine","endpoint":"http://127.0.0.1:9/v1","model":"m"}],"translate_profile":"mine"})";
    auto view = capture_view::testing::pattern_view(image::PixelRect{0, 0, 100, 40});
    view.switches.store_settings_in(settings::SettingsPlaces{folder.path(), folder.path()});
    std::vector<std::function<capture_view::ViewStep()>> held;  // never run: the request stays pending
    // The work is stored and never called, so no request goes out and the translation stays in its
    // running state.
    view.image_translation.lend_background([&held](std::function<capture_view::ViewStep()> work) { held.push_back(std::move(work)); });
    capture_view::testing::RecordingHost host;
    capture_view::install_capture_ocr_result(view, capture_view::testing::spaced_lines({"one", "two"}), false);
    const auto render = [&] {
        auto rendered = render_capture_ocr_panel(view, {100, 0, kOcrPanelWidth, kOcrPanelMinHeight}, theme::palette_for(true), quiet_events());
        EXPECT_TRUE(rendered);
        return rendered ? std::move(*rendered) : ui::div();
    };
    // Choosing the tab starts the translation of the whole text.
    ASSERT_TRUE(capture_view::apply_ocr_panel_action(view, capture_view::OcrPanelSelectView{capture_view::OcrPanelView::Translation}, host));
    // On failure the view's status message is printed, which tells why the translation did not
    // start.
    ASSERT_TRUE(capture_view::current_panel_translation(view)) << view.output.status_message();
    auto shown = render();
    const auto* translation = find_id(shown, "ocr-translation");
    ASSERT_TRUE(translation);
    EXPECT_EQ(texts_of(*translation), (std::vector<std::string>{"正在翻译…"}));
    EXPECT_TRUE(find_id(shown, "ocr-view-translation-dot") == nullptr);  // the selected tab has none
    // The copy waits for a finished translation.
    EXPECT_FLOAT_EQ(find_id(shown, "ocr-panel-copy-translation")->style.opacity, 0.45F);

    // The area moved: the translation belongs to other content, and the empty notice shows.
    capture_view::set_selection(view, image::PixelRect{0, 0, 60, 30});
    // Assigning the new tree destroys the one that `translation` points into, so the element is
    // looked up again below.
    shown = render();
    EXPECT_TRUE(find_id(shown, "ocr-translate-start"));
    EXPECT_EQ(texts_of(*find_id(shown, "ocr-translation")).front(),
              "译文显示在这里。没有翻译服务时请在 设置 ▸ 翻译 中配置。");
}

}  // namespace
}  // namespace brivanta::capture_window
