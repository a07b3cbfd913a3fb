/*
 * Runs small SVG documents through the rasteriser and checks either single pixels or the exact
 * refusal message. A test builds its markup with the wrapper that adds the root element,
 * rasterises it under the common decode ceiling, and then reads pixels back as blue, green, red,
 * alpha or reduces the result to a string. The tables of cases rely on that string, where success
 * reads "ok". Limits are mostly tested in pairs, one input that still passes and a slightly larger
 * one that does not, so changing a budget means recomputing both sides.
 */
#include "image/svg/rasterizer.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace brivanta::image {
namespace {

using Bgra = std::array<std::uint8_t, 4>;

// The span only views the string's storage, so the string must outlive it; a temporary lasts until
// the end of the full expression, which is enough for a direct call.
std::span<const std::uint8_t> bytes_of(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

core::Result<DecodedImage> rasterize(const std::string& text, std::optional<SvgRasterSize> size = std::nullopt,
                                     const core::CancelToken& cancel = {}) {
    return rasterize_svg_file(bytes_of(text), text.size(), size, kDecodeCeiling, cancel);
}

// Folds success and failure into one string, so a table can list "ok" beside the messages and a
// mismatch prints the message that came back.
std::string english(const core::Result<DecodedImage>& result) {
    return result ? std::string("ok") : result.error().message().en;
}

// Passing attributes replaces the default width and height altogether. The raw strings need the ~
// delimiter because bodies such as fill="url(#fade)" contain the two characters that would end a
// plain raw string.
std::string svg(const std::string& body, const std::string& attributes = R"~(width="40" height="40")~") {
    return R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )~" + attributes +
           ">" + body + "</svg>";
}

Bgra pixel(const DecodedImage& image, std::uint32_t x, std::uint32_t y) {
    // Rows are packed without padding, four bytes a pixel. On an image 40 wide, pixel (39, 5)
    // starts at (5 × 40 + 39) × 4 = 956. Nothing checks the range, so x and y must lie inside the
    // image.
    const std::size_t at = (std::size_t{y} * image.width + x) * 4;
    const auto& p = image.pixels.pixels;
    return {p[at], p[at + 1], p[at + 2], p[at + 3]};
}

// Comparing with this asks for zero colour as well as zero alpha.
constexpr Bgra kClear{0, 0, 0, 0};
constexpr Bgra kRed{0, 0, 255, 255};
constexpr Bgra kBlue{255, 0, 0, 255};

TEST(SvgRasterizer, DrawsAtTheDrawingsSizeOrFitsARequestedOne) {
    const std::string text = svg(R"~(<rect x="0" y="0" width="300" height="150" fill="red"/>)~",
                                 R"~(width="300" height="150")~");
    const auto natural = rasterize(text);
    ASSERT_TRUE(natural) << english(natural);
    EXPECT_EQ(natural->width, 300u);
    EXPECT_EQ(natural->height, 150u);
    EXPECT_EQ(natural->source_format, ImageSourceFormat::Svg);
    EXPECT_EQ(pixel(*natural, 299, 149), kRed);

    // Fitting 300 × 150 into 100 × 100 scales by 1/3 to 100 × 50 and centres it, so the drawing
    // fills rows 25 to 74 and rows 10 and 90 stay transparent.
    const auto fitted = rasterize(text, SvgRasterSize{100, 100});
    ASSERT_TRUE(fitted) << english(fitted);
    EXPECT_EQ(pixel(*fitted, 50, 10), kClear) << "transparent band above";
    EXPECT_EQ(pixel(*fitted, 50, 50), kRed);
    EXPECT_EQ(pixel(*fitted, 50, 90), kClear) << "transparent band below";

    const auto fit = fit_svg_raster(300, 150, SvgRasterSize{100, 100}, kDecodeCeiling);
    ASSERT_TRUE(fit);
    EXPECT_FLOAT_EQ(fit->scale, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(fit->tx, 0.0f);
    // Half of the unused height: (100 − 50) / 2.
    EXPECT_FLOAT_EQ(fit->ty, 25.0f);
    // The height is 1, so the area is far below the 2000 × 2000 raster accepted further down; it
    // is the length of the side that gets refused.
    EXPECT_EQ(fit_svg_raster(65'535.5, 1, std::nullopt, kDecodeCeiling).error().message().en,
              "SVG input, complexity, or rasterization workspace exceeds the budget");
}

TEST(SvgRasterizer, AppliesTransformsInDocumentOrder) {
    // rotate(90) maps (x, y) to (−y, x): the 10 × 5 rectangle covers x −5..0, y 0..10, then moves
    // by (20, 10) to x 15..20, y 10..20.
    const auto image = rasterize(svg(R"~(<rect width="10" height="5" fill="blue" transform="translate(20,10) rotate(90)"/>)~"));
    ASSERT_TRUE(image) << english(image);
    EXPECT_EQ(pixel(*image, 17, 18), kBlue);
    // This pixel would be blue if only the translation were applied, since the rectangle would
    // then cover x 20..30, y 10..15.
    EXPECT_EQ(pixel(*image, 22, 12), kClear);
    EXPECT_EQ(pixel(*image, 12, 15), kClear);
    EXPECT_EQ(pixel(*image, 17, 8), kClear);
}

TEST(SvgRasterizer, DrawsReferencesGradientsAndClipPaths) {
    const auto image = rasterize(svg(R"~(
        <defs>
          <linearGradient id="fade"><stop offset="0" stop-color="red"/><stop offset="1" stop-color="blue"/></linearGradient>
          <clipPath id="left"><rect width="20" height="40"/></clipPath>
          <symbol id="box"><rect width="40" height="10" fill="url(#fade)"/></symbol>
        </defs>
        <use href="#box" y="0"/>
        <path d="M0 20 h40 v10 h-40 z" fill="#00f" clip-path="url(#left)"/>)~"));
    ASSERT_TRUE(image) << english(image);
    // The gradient runs over the 40-pixel width and the first pixel's centre lies at 0.5 / 40 =
    // 1.25 % of it, so red is about 252 and not a full 255. The last pixel mirrors this for blue,
    // hence a threshold instead of equality.
    const Bgra left = pixel(*image, 0, 5), right = pixel(*image, 39, 5);
    EXPECT_GT(left[2], 240);
    EXPECT_GT(right[0], 240);
    // The path covers x 0..40, y 20..30 and the clip keeps x below 20, so two pixels of the same
    // row differ only by the clip.
    EXPECT_EQ(pixel(*image, 10, 25), kBlue);
    EXPECT_EQ(pixel(*image, 30, 25), kClear) << "outside the clip path";
}

TEST(SvgRasterizer, StyleSheetsStyleBelowStyleAttributes) {
    // The three rectangles climb the cascade: a tag rule alone, a class rule against a fill
    // attribute, then a style attribute against the class rule.
    const auto image = rasterize(svg(R"~(<style>rect { fill: red } .b { fill: blue }</style>
        <rect width="10" height="10"/><rect class="b" x="10" width="10" height="10" fill="red"/>
        <rect class="b" x="20" width="10" height="10" style="fill: red"/>)~"));
    ASSERT_TRUE(image) << english(image);
    EXPECT_EQ(pixel(*image, 5, 5), kRed);
    EXPECT_EQ(pixel(*image, 15, 5), kBlue) << "a class rule beats the tag rule and the attribute";
    EXPECT_EQ(pixel(*image, 25, 5), kRed) << "the style attribute beats the sheet";
}

TEST(SvgRasterizer, RefusesHostileTextWithTheMessages) {
    const std::string invalid = "Invalid SVG structure, reference, or dimensions";
    const std::string unsupported =
        "SVG contains resources, text, effects, or references unsupported by offline rasterization";
    const std::string budget = "SVG input, complexity, or rasterization workspace exceeds the budget";
    // The root element counts as a level as well, so nested(62) makes 63 elements deep, the
    // deepest that passes here, and nested(63) makes 64.
    const auto nested = [](int levels) {
        std::string body;
        for (int i = 0; i < levels; ++i) body += "<g>";
        for (int i = 0; i < levels; ++i) body += "</g>";
        return body;
    };
    struct Case {
        const char* name;
        std::string text;
        std::string want;
    };
    // Broken structure gets the invalid message, while constructs the rasteriser declines get the
    // unsupported one. So a url to a missing id is invalid, but an href to another file or a
    // reference cycle is unsupported. The filter rows show that the value is trimmed before it is
    // compared with none, and that a style property is matched whatever its case and despite a
    // space before the colon.
    const std::vector<Case> cases = {
        {"DOCTYPE", "<!DOCTYPE svg [<!ENTITY a \"b\">]>" + svg(""), unsupported},
        {"style-sheet instruction", "<?xml-stylesheet href=\"a.css\"?>" + svg(""), unsupported},
        {"XML declaration", "<?xml version=\"1.0\"?>" + svg(""), "ok"},
        {"@import", svg("<style>@import url(x.css);</style>"), unsupported},
        {"use cycle", svg(R"~(<g id="a"><use href="#a"/></g>)~"), unsupported},
        {"symbols referencing each other",
         svg(R"~(<symbol id="a"><use href="#b"/></symbol><symbol id="b"><use href="#a"/></symbol><use href="#a"/>)~"),
         unsupported},
        {"65 open elements in the text", svg(nested(64)), budget},
        {"64 nested elements in the document", svg(nested(63)), budget},
        {"63 nested elements", svg(nested(62)), "ok"},
        {"image element", svg(R"~(<image href="#a"/>)~"), unsupported},
        {"comment without end", svg("<!-- open"), invalid},
        {"duplicate id", svg(R"~(<g id="a"/><g id="a"/>)~"), invalid},
        {"url to a missing id", svg(R"~(<rect width="1" height="1" fill="url(#none)"/>)~"), invalid},
        {"href to a file", svg(R"~(<use href="other.svg#a"/>)~"), unsupported},
        {"filter reference", svg(R"~(<g filter="url(#f)"/>)~"), unsupported},
        {"filter none", svg(R"~(<g filter=" none "/>)~"), "ok"},
        {"filter in a style", svg(R"~(<g style="FILTER : blur(2px)"/>)~"), unsupported},
        {"script handler", svg(R"~(<g onload="x()"/>)~"), unsupported},
        {"closing tag without element", svg("</g>"), invalid},
        {"root outside the namespace", R"~(<svg width="4" height="4"></svg>)~", invalid},
        {"not markup", "hello", unsupported},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(english(rasterize(c.text)), c.want);
    }
}

TEST(SvgRasterizer, ChecksTheTextBudgets) {
    const std::string base = svg("");
    // The size passed along may not be smaller than the text itself, even by one byte.
    EXPECT_EQ(english(rasterize_svg_file(bytes_of(base), base.size() - 1, std::nullopt, kDecodeCeiling, {})),
              "SVG input, complexity, or rasterization workspace exceeds the budget");
    // The repeats sit inside a comment, where they declare nothing, so the limit counts
    // occurrences in the raw text: 128 pass and the 129th is refused.
    std::string many_xmlns = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"><!--";
    for (int i = 0; i < 127; ++i) many_xmlns += "xmlns"; // 128 with the namespace declaration
    EXPECT_EQ(english(rasterize(many_xmlns + "--></svg>")), "ok");
    EXPECT_EQ(english(rasterize(many_xmlns + "xmlns--></svg>")),
              "SVG input, complexity, or rasterization workspace exceeds the budget");
}

TEST(SvgRasterizer, UnpremultipliesIntoStraightBgra) {
    // Premultiplied half-transparent red (blue, green, red, alpha in memory) and a transparent pixel.
    std::vector<std::uint8_t> pixels{0, 0, 128, 128, 5, 6, 7, 0};
    // Red becomes 128 × 255 / 128 = 255 with alpha kept, and the pixel with zero alpha loses its
    // leftover 5, 6, 7, which would otherwise differ from a cleared pixel.
    ASSERT_TRUE(unpremultiply_svg_pixels(pixels, 2, {}));
    EXPECT_EQ(pixels, (std::vector<std::uint8_t>{0, 0, 255, 128, 0, 0, 0, 0}));
}

// Each translucent group is painted on a layer of the box its content covers (strokes included),
// in the order the groups open; nesting multiplies the opacities.
TEST(SvgRasterizer, TranslucentGroupsDrawOnTheirMeasuredLayers) {
    // The 4-wide stroke reaches 2 pixels outside the rectangle, so the first group covers x 8..32.
    // A layer measured from the fill alone would start at 10 and lose the pixel at x 8.
    const auto image = rasterize(svg(R"~(
        <g opacity="0.5"><rect x="10" y="10" width="20" height="10" fill="red" stroke="blue" stroke-width="4"/></g>
        <g opacity="0.5"><g opacity="0.5"><rect x="2" y="30" width="36" height="8" fill="red"/></g></g>)~"));
    ASSERT_TRUE(image) << english(image);
    // Allows a difference of 1 per channel because the opacities do not land on whole bytes: 127.5
    // is expected as 128 and 63.75 as 64.
    const auto near = [](Bgra got, Bgra want) {
        for (std::size_t k = 0; k < 4; ++k)
            if (std::abs(int{got[k]} - int{want[k]}) > 1) return false;
        return true;
    };
    // Half of 255 and a quarter of it, straight colour.
    EXPECT_TRUE(near(pixel(*image, 8, 15), {255, 0, 0, 128})) << "the stroke's outer half";
    EXPECT_TRUE(near(pixel(*image, 20, 15), {0, 0, 255, 128}));
    EXPECT_EQ(pixel(*image, 7, 15), kClear);
    EXPECT_TRUE(near(pixel(*image, 3, 34), {0, 0, 255, 64}));
    EXPECT_TRUE(near(pixel(*image, 37, 34), {0, 0, 255, 64})) << "the second group keeps its own, wider layer";
}

// A few kilobytes that expand to thousands of full-raster layers, hundreds of thousands of
// segments or coordinates far outside any raster end in the budget refusal before any drawing.
TEST(SvgRasterizer, RenderCostIsRefusedBeforeDrawing) {
    const std::string budget = "SVG input, complexity, or rasterization workspace exceeds the budget";
    std::string layers = R"~(<defs><g id="g0" opacity="0.9"><rect width="2000" height="2000" fill="red"/></g>)~";
    // 1,365 full-raster layers within the document's 16,384 expanded elements.
    for (int level = 1; level <= 5; ++level) {
        // A group uses the one before it four times, so g5 expands to 1 + 4 + 16 + 64 + 256 +
        // 1,024 = 1,365 groups from a few lines of markup.
        const std::string previous = "#g" + std::to_string(level - 1);
        layers += "<g id=\"g" + std::to_string(level) + "\" opacity=\"0.9\">";
        for (int copy = 0; copy < 4; ++copy) layers += "<use href=\"" + previous + "\"/>";
        layers += "</g>";
    }
    // Content of defs is not drawn by itself; this one use sets off the whole expansion.
    layers += R"~(</defs><use href="#g5"/>)~";
    std::string segments = R"~(<defs><path id="p" d="M0 0)~";
    for (int i = 0; i < 20'000; ++i) segments += "h1";
    segments += R"~(" stroke="red"/></defs>)~";
    // 14 uses of a path with 20,000 segments give 280,000 segments, though the path is written
    // once.
    for (int copy = 0; copy < 14; ++copy) segments += R"~(<use href="#p"/>)~";
    struct Case {
        const char* name;
        std::string text;
        std::string want;
    };
    // Groups over content reaching far past a 1000 × 1000 raster: each layer counts five rasters
    // a side, 5000 × 5000 pixels, at 4 bytes (100 MB) or with a clip path at 9 (225 MB), however
    // little of it the raster shows; three of them, or two with a clip path, pass 256 MiB.
    const std::string far = R"~(<rect x="-10000" y="-10000" width="20000" height="20000" fill="red"/>)~";
    const std::string clip = R"~(<clipPath id="c"><rect width="500" height="500"/></clipPath>)~";
    // The groups stand side by side instead of nested, and their layer bytes still add up.
    const auto groups = [&](const std::string& attributes, int count) {
        std::string text;
        for (int i = 0; i < count; ++i) text += "<g " + attributes + ">" + far + "</g>";
        return text;
    };
    const std::string raster = R"~(width="1000" height="1000")~";
    // Against 256 MiB, about 268 million bytes, two translucent groups need 200 million and pass,
    // three need 300 million and fail. One clipped group needs 225 million and passes, but a
    // translucent one beside it makes 325 million. The last two rows differ only in visibility: a
    // hidden shape's coordinates are not held against the drawing.
    const std::vector<Case> cases = {
        {"two translucent groups over far content", svg(groups(R"~(opacity="0.5")~", 2), raster), "ok"},
        {"three of them", svg(groups(R"~(opacity="0.5")~", 3), raster), budget},
        {"one clipped group", svg(clip + groups(R"~(clip-path="url(#c)")~", 1), raster), "ok"},
        {"a clipped group and a translucent one",
         svg(clip + groups(R"~(clip-path="url(#c)")~", 1) + groups(R"~(opacity="0.5")~", 1), raster), budget},
        {"nested translucent groups", svg(layers, R"~(width="2000" height="2000")~"), budget},
        {"one level of them", svg(R"~(<g opacity="0.9"><rect width="2000" height="2000"/></g>)~",
                                  R"~(width="2000" height="2000")~"), "ok"},
        {"280,000 segments", svg(segments), budget},
        {"a far coordinate", svg(R"~(<rect x="2000000" width="1" height="1"/>)~"), budget},
        {"a far coordinate unseen", svg(R"~(<rect x="2000000" width="1" height="1" visibility="hidden"/>)~"), "ok"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(english(rasterize(c.text)), c.want);
    }
}

// Text needs fonts the offline rasteriser does not have: a drawing with any text element is
// refused with the unsupported message in both languages, however little text it holds and
// wherever it stands.
TEST(SvgRasterizer, RefusesTextWithTheUnsupportedMessage) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"text", R"~(<text x="4" y="30" font-size="28" fill="blue">Hi</text>)~"},
        {"empty text beside a shape", R"~(<rect width="10" height="10" fill="red"/><text/>)~"},
        {"text with a tspan in a group", R"~(<g opacity="0.5"><text x="4" y="30">H<tspan>i</tspan></text></g>)~"},
        {"text in defs, never drawn", R"~(<defs><text id="t">Hi</text></defs>)~"},
    };
    for (const auto& [name, body] : cases) {
        SCOPED_TRACE(name);
        const auto image = rasterize(svg(body));
        // Must stop the test on success, because the lines below read the error.
        ASSERT_FALSE(image);
        EXPECT_EQ(image.error().message().zh, "SVG包含当前离线栅格化不支持的资源、文本、效果或引用结构");
        EXPECT_EQ(image.error().message().en,
                  "SVG contains resources, text, effects, or references unsupported by offline rasterization");
    }
}

TEST(SvgRasterizer, RecognisesSvgTextAndStopsWhenCancelled) {
    // A byte order mark and blank lines may precede the tag.
    EXPECT_TRUE(looks_like_svg_text(bytes_of("\xEF\xBB\xBF\n\n<svg")));
    EXPECT_FALSE(looks_like_svg_text(bytes_of("")));
    EXPECT_FALSE(looks_like_svg_text(bytes_of(" \t\n")));
    // The vertical tab is not among XML's white-space characters (space, tab, carriage return,
    // line feed), so it is not skipped.
    EXPECT_FALSE(looks_like_svg_text(bytes_of("\v<svg")));
    core::CancelSource cancel;
    // Cancelled before the call, on a drawing that would otherwise succeed, so the message can
    // only come from the token.
    cancel.cancel_and_drop();
    const auto result = rasterize(svg(""), std::nullopt, cancel);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message().en, "SVG rasterization canceled");
}

}  // namespace
}  // namespace brivanta::image
