/*
 * Builds the element tree that shows a parsed Markdown preview. Blocks are walked in document
 * order, with quotes and list items recursing into the blocks they hold; text-bearing blocks end
 * in a wrapping row of runs, and formulas become an image or their source with an error. The font
 * size is handed down through the calls, so headings, code and error text scale from the preview's
 * one base size. A running block number gives clipped boxes distinct ids.
 */
#include "capture_window/formula_panel_markdown.hpp"

#include <algorithm>
#include <limits>
#include <string>

namespace brivanta::capture_window {
namespace {

using markdown::FormulaPreview;
using markdown::PreviewBlock;
using markdown::PreviewRun;
using markdown::TableAlignment;

// Corner radii are given as fractions of this: 0.375 makes 6 and 0.25 makes 4, whatever the
// preview's font size.
constexpr float kRem = 16;
// Upper limits for a drawn formula, not fixed sizes. Inside a table cell the column's width takes
// the place of the inline limit.
constexpr float kInlineFormulaWidth = 360;
constexpr float kDisplayFormulaWidth = 1'200;
constexpr float kFormulaHeight = 400;
constexpr char kCodeFamily[] = "Consolas";

// Lives for one render call: it keeps references to the shown state and the palette, so it must
// not outlast them.
class PreviewElements {
public:
    PreviewElements(const capture_view::FormulaPanelShown& shown, const theme::ThemePalette& palette)
        : shown_(shown), palette_(palette) {}

    ui::Element root() {
        const float x = shown_.preview.font_size;
        auto column = ui::div().flex_col().w(ui::Length::full()).min_w(ui::Length::px(0)).gap(0.6f * x).font_size(x).text_color(
            ui::rgb(palette_.text_primary));
        for (const auto& block : shown_.preview.blocks) column = ui::Element(std::move(column).child(block_element(block, x)));
        return column;
    }

private:
    ui::Element block_element(const PreviewBlock& block, float x) {
        // The number is taken on entry, before any recursion, and also by blocks that do not use
        // it. A paragraph, then a quote holding a code block, count 0, 1 and 2, so the code box
        // becomes "markdown-code-2".
        const std::size_t number = counter_++;
        using K = PreviewBlock::Kind;
        switch (block.kind) {
            case K::Paragraph: return paragraph(block.runs, x, TableAlignment::Left, std::nullopt);
            case K::Heading: {
                // Levels past 3 share the last factor. With a base size of 20, level 2 gives 27
                // and level 5 gives 21.
                const float scale = block.level == 1 ? 1.55f : block.level == 2 ? 1.35f : block.level == 3 ? 1.18f : 1.05f;
                return ui::div().w(ui::Length::full()).min_w(ui::Length::px(0)).font_weight(ui::FontWeight::bold).child(
                    paragraph(block.runs, x * scale, TableAlignment::Left, std::nullopt));
            }
            case K::List: {
                auto list = ui::div().flex_col().gap(5).w(ui::Length::full()).min_w(ui::Length::px(0));
                for (std::size_t i = 0; i < block.items.size(); ++i)
                    list = ui::Element(std::move(list).child(list_item(block, i, x)));
                return list;
            }
            case K::BlockQuote: {
                auto quote = ui::div().flex_col().gap(6).min_w(ui::Length::px(0)).border(ui::Edges{0, 0, 0, 2}).border_color(
                    ui::rgb(palette_.border)).padding(ui::Edges{0, 0, 0, 12});
                // The size is passed on unchanged, so text in nested quotes does not shrink.
                for (const auto& inner : block.blocks) quote = ui::Element(std::move(quote).child(block_element(inner, x)));
                return quote;
            }
            case K::CodeBlock: {
                auto code = sideways("markdown-code", number).flex_col().p(10).rounded(ui::Corners::all(0.375f * kRem)).bg(
                    ui::rgb(palette_.control)).font_family(kCodeFamily).font_size(0.92f * x);
                if (block.language)
                    code = ui::Element(std::move(code).child(
                        ui::div().font_size(11).text_color(ui::rgb(palette_.text_muted)).child(ui::text(*block.language))));
                // Wrapping stays on because the surrounding box hides its overflow; the end of a
                // long unwrapped line would be cut off.
                return std::move(code).child(ui::text(block.code).no_wrap(false));
            }
            case K::MathBlock:
                return sideways("markdown-math", number).padding(ui::Edges{4, 0, 4, 0}).child(formula(block.formula, kDisplayFormulaWidth, x));
            case K::Table: return table(block, x, number);
            case K::Rule: return ui::div().w(ui::Length::full()).h(ui::Length::px(1)).bg(ui::rgb(palette_.border));
        }
        // Reached just for a kind that no case matches; it yields an empty element, so the walk
        // goes on.
        return ui::div();
    }

    // A block that is as wide as the panel and keeps what is wider inside itself.
    static ui::Element sideways(std::string_view name, std::size_t number) {
        return ui::div().id_as(std::string(name) + "-" + std::to_string(number)).w(ui::Length::full()).min_w(ui::Length::px(0)).overflow_hidden();
    }

    ui::Element list_item(const PreviewBlock& list, std::size_t index, float x) {
        std::string marker = "\u2022";
        if (list.start) {
            // The test subtracts from the limit because adding first could wrap round to a small
            // number. A list starting at 3 labels its third item "5."; near the top of the range
            // the labels stay at the maximum.
            const std::uint64_t limit = std::numeric_limits<std::uint64_t>::max();
            marker = std::to_string(*list.start > limit - index ? limit : *list.start + index) + ".";
        }
        // Growing gives the body the width the marker leaves, and the zero minimum lets it become
        // narrower than its content, so long text wraps beside the marker.
        auto body = ui::div().flex_col().gap(4).grow(1).shrink(1).min_w(ui::Length::px(0));
        for (const auto& inner : list.items[index]) body = ui::Element(std::move(body).child(block_element(inner, x)));
        return ui::div()
            .flex_row()
            .gap(8)
            .w(ui::Length::full())
            .child(ui::div().shrink(0).min_w(ui::Length::px(20)).child(ui::text(marker).no_wrap(false)))
            .child(std::move(body));
    }

    ui::Element table(const PreviewBlock& block, float x, std::size_t number) {
        float width = 0;
        // Columns of 100, 150 and 80 make a grid 330 wide. Grid and rows share this fixed width,
        // which keeps the columns aligned; whatever exceeds the panel is clipped by the outer box.
        for (const float column : block.column_widths) width += column;
        // The grid draws two outer edges and each cell the other two, so neighbouring cells share
        // a single line instead of doubling it.
        auto grid = ui::div().flex_col().w(ui::Length::px(width)).shrink(0).border(ui::Edges{1, 0, 0, 1}).border_color(ui::rgb(palette_.border));
        for (std::size_t r = 0; r < block.rows.size(); ++r) {
            auto row = ui::div().flex_row().w(ui::Length::px(width));
            // Cells beyond the known column widths are left out, and a short row simply ends
            // early.
            for (std::size_t c = 0; c < block.rows[r].size() && c < block.column_widths.size(); ++c) {
                // The alignment list may be shorter than the row; columns without an entry align
                // left.
                const auto alignment = c < block.alignments.size() ? block.alignments[c] : TableAlignment::Left;
                auto cell = ui::div()
                                .w(ui::Length::px(block.column_widths[c]))
                                .shrink(0)
                                .border(ui::Edges{0, 1, 1, 0})
                                .border_color(ui::rgb(palette_.border))
                                .p(9);
                // The first row is treated as the header.
                if (r == 0) cell = ui::Element(std::move(cell).bg(ui::rgb(palette_.control)).font_weight(ui::FontWeight::semibold));
                // The 20 taken off covers the padding of 9 on both sides and leaves 2 for border
                // lines, so a column of 120 limits its formulas to 100.
                row = ui::Element(std::move(row).child(
                    std::move(cell).child(paragraph(block.rows[r][c], x, alignment, block.column_widths[c] - 20))));
            }
            grid = ui::Element(std::move(grid).child(std::move(row)));
        }
        return sideways("markdown-table", number).child(std::move(grid));
    }

    ui::Element paragraph(const std::vector<PreviewRun>& runs, float size, TableAlignment alignment, std::optional<float> cell_formula_width) {
        // Each run is a separate item of a wrapping row, which lets text and formulas share a
        // line, centred on each other. At size 20 a line is 31 high.
        auto row = ui::div()
                       .flex_row()
                       .flex_wrap()
                       .w(ui::Length::full())
                       .min_w(ui::Length::px(0))
                       .items(ui::Align::center)
                       .font_size(size)
                       .line_height(1.55f * size)
                       .justify(alignment == TableAlignment::Center  ? ui::Justify::center
                                : alignment == TableAlignment::Right ? ui::Justify::end
                                                                     : ui::Justify::start);
        // Outside tables no cell width is passed, and formulas fall back to the inline limit.
        for (const auto& run : runs) row = ui::Element(std::move(row).child(run_element(run, size, cell_formula_width.value_or(kInlineFormulaWidth))));
        return row;
    }

    ui::Element run_element(const PreviewRun& run, float size, float formula_width) {
        switch (run.kind) {
            case PreviewRun::Kind::Formula: return formula(run.formula, formula_width, size);
            // An item of full width and no height fills a row of its own, which forces the next
            // run onto a new line.
            case PreviewRun::Kind::LineBreak: return ui::div().w(ui::Length::full()).h(ui::Length::px(0));
            case PreviewRun::Kind::Text: break;
        }
        auto text = ui::div().shrink(0).child(ui::text(run.text).no_wrap(false));
        const auto& style = run.style;
        // The style tests are independent and add up, so a run can be bold, code and link at once.
        if (style.bold) text = ui::Element(std::move(text).font_weight(ui::FontWeight::bold));
        if (style.italic) text.style.text.italic = true;
        if (style.code) text = ui::Element(std::move(text).font_family(kCodeFamily).bg(ui::rgb(palette_.control)).rounded(ui::Corners::all(0.25f * kRem)));
        // A link is only drawn as one, with the accent colour and a border as its underline; no
        // click handler is attached here.
        if (style.link)
            text = ui::Element(std::move(text).text_color(ui::rgb(palette_.accent)).border(ui::Edges{0, 0, 1, 0}).border_color(ui::rgb(palette_.accent)));
        if (style.strikethrough)
            text = ui::Element(std::move(text).child(
                ui::div().absolute().left(0).top(0.8f * size).w(ui::Length::full()).h(ui::Length::px(1)).bg(ui::rgb(palette_.text_primary))));
        return text;
    }

    ui::Element formula(const FormulaPreview& preview, float max_width, float size) {
        const auto drawn = shown_.image_of(preview.image.get());
        if (preview.image && !drawn.is_empty()) {
            // The smallest factor wins and 1 caps it, so formulas shrink but are never enlarged:
            // 720 by 200 under a limit of 360 gives 0.5 and is drawn 360 by 100. Raising the
            // divisors to at least 1 avoids dividing by zero.
            const float s = std::min({max_width / std::max(preview.width, 1.0f), kFormulaHeight / std::max(preview.height, 1.0f), 1.0f});
            return ui::div().shrink(0).child(ui::img(drawn).w(ui::Length::px(preview.width * s)).h(ui::Length::px(preview.height * s)));
        }
        // Also used when an image exists but its drawable form is empty. The source is shown in
        // place of the picture, with the error beneath it, or an empty text when none was
        // recorded. At size 20 they are 18 and 15.6 high.
        return ui::div()
            .flex_col()
            .min_w(ui::Length::px(0))
            .text_color(ui::rgb(palette_.danger))
            .font_size(0.9f * size)
            .child(ui::div().font_family(kCodeFamily).child(ui::text(preview.source)))
            .child(ui::div().font_size(0.78f * size).child(ui::text(preview.error.value_or(std::string()))));
    }

    const capture_view::FormulaPanelShown& shown_;
    const theme::ThemePalette& palette_;
    std::size_t counter_ = 0;
};

}  // namespace

ui::Element render_markdown_preview(const capture_view::FormulaPanelShown& shown, const theme::ThemePalette& palette) {
    // A new builder for each call restarts the numbering at 0, so an unchanged preview gets the
    // same ids on every render.
    return PreviewElements(shown, palette).root();
}

}  // namespace brivanta::capture_window
