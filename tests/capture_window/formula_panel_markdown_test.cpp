/*
 * Builds preview blocks by hand, renders them to an element tree and checks what comes out: the
 * sizes of formula images, then the list markers and texts. The helpers flatten the tree in
 * drawing order, so the expected lists depend on the order of the blocks and not on how the
 * elements are nested.
 */
#include "capture_window/formula_panel_markdown.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolbar/theme.hpp"

namespace brivanta::capture_window {
namespace {

using markdown::PreviewBlock;
using markdown::PreviewRun;

// A formula whose image has the given size, drawn as the panel would draw it.
markdown::FormulaPreview formula_of(capture_view::FormulaPanelShown& shown, std::uint32_t width, std::uint32_t height) {
    auto picture = std::make_shared<image::BgraImage>();
    picture->width = width;
    picture->height = height;
    picture->pixels.assign(std::size_t{width} * height * 4, 0x7f);
    std::shared_ptr<const image::BgraImage> shared = picture;
    shown.preview.images.push_back(shared);
    // The drawable image is keyed by the address of the source picture. The returned formula must
    // therefore share this same picture, and the shared pointer in the preview keeps that address
    // valid.
    shown.images.emplace_back(shared.get(), ui::RenderImage::create({shared}));
    return {"f", std::nullopt, shared, static_cast<float>(width), static_cast<float>(height)};
}

// Visits a parent before its children and siblings from first to last, which gives the collected
// lists their order.
void visit(const ui::Element& element, const std::function<void(const ui::Element&)>& each) {
    each(element);
    for (const auto& child : element.children) visit(child, each);
}

std::vector<std::pair<float, float>> image_sizes(const ui::Element& root) {
    std::vector<std::pair<float, float>> out;
    visit(root, [&](const ui::Element& e) {
        // To the hundredth of a pixel: the scale is a quotient of floats.
        const auto rounded = [](float v) { return std::round(v * 100) / 100; };
        if (e.kind == ui::Element::Kind::image) out.emplace_back(rounded(e.style.width.value), rounded(e.style.height.value));
    });
    return out;
}

std::vector<std::string> texts(const ui::Element& root) {
    std::vector<std::string> out;
    visit(root, [&](const ui::Element& e) {
        if (e.kind == ui::Element::Kind::text) out.push_back(e.text);
    });
    return out;
}

TEST(FormulaPanelMarkdown, FormulasAreNeverEnlargedNorBeyondTheirLimits) {
    capture_view::FormulaPanelShown shown;
    shown.preview.font_size = 17;
    // Each size breaks a different limit: the first is too wide, the second too high, and the
    // third fits and must keep its size.
    const std::pair<std::uint32_t, std::uint32_t> sizes[] = {{2'000, 100}, {300, 800}, {40, 20}};
    for (const auto& [width, height] : sizes) {
        PreviewBlock paragraph;
        paragraph.runs.push_back({PreviewRun::Kind::Formula, {}, {}, formula_of(shown, width, height)});
        PreviewBlock display;
        display.kind = PreviewBlock::Kind::MathBlock;
        display.formula = formula_of(shown, width, height);
        // The inline paragraph goes in before the display block, so the expected sizes come in
        // pairs, inline first.
        shown.preview.blocks.push_back(std::move(paragraph));
        shown.preview.blocks.push_back(std::move(display));
    }
    // One factor scales both sides, set by the tighter limit. For 2000 × 100 it is 360 / 2000 =
    // 0.18 inline, giving 360 × 18, and 1200 / 2000 = 0.6 on its own line, giving 1200 × 60. For
    // 300 × 800 the height decides in both places: 400 / 800 = 0.5, giving 150 × 400.
    const auto root = render_markdown_preview(shown, theme::palette_for(true));
    // Inline at most 360 wide, on its own line at most 1,200, both at most 400 high.
    EXPECT_EQ(image_sizes(root), (std::vector<std::pair<float, float>>{
                                     {360, 18}, {1'200, 60}, {150, 400}, {150, 400}, {40, 20}, {40, 20}}));
}

TEST(FormulaPanelMarkdown, ListMarkersCountFromTheStartAndBulletsAreDots) {
    capture_view::FormulaPanelShown shown;
    // A list item is itself a list of blocks, so even a single word needs a paragraph around it.
    const auto item = [](std::string text) {
        PreviewBlock paragraph;
        paragraph.runs.push_back({PreviewRun::Kind::Text, std::move(text), {}, {}});
        return std::vector<PreviewBlock>{paragraph};
    };
    PreviewBlock ordered;
    ordered.kind = PreviewBlock::Kind::List;
    ordered.start = 3;
    ordered.items = {item("a"), item("b"), item("c")};
    PreviewBlock bullets;
    bullets.kind = PreviewBlock::Kind::List;
    // No start number is set here, and that is what makes the list draw dots.
    bullets.items = {item("d"), item("e")};
    PreviewBlock failed;
    failed.kind = PreviewBlock::Kind::MathBlock;
    // A formula that failed has no picture and no size; its source and its error are drawn as two
    // texts instead.
    failed.formula = {"\\frac{a}", std::string("cannot render"), nullptr, 0, 0};
    shown.preview.blocks = {ordered, bullets, failed};
    EXPECT_EQ(texts(render_markdown_preview(shown, theme::palette_for(false))),
              (std::vector<std::string>{"3.", "a", "4.", "b", "5.", "c", "\u2022", "d", "\u2022", "e", "\\frac{a}", "cannot render"}));
}

}  // namespace
}  // namespace brivanta::capture_window
