/*
 * Tests the reader that lists a TIFF's directories as pages and decodes one page at a time to
 * upright BGRA. `build_pages` makes the input; the tests open it with `open_tiff_pages` and hand
 * the resulting document to `read_tiff_page`, which picks a page by index. A broken header or
 * directory chain fails the opening itself, while a fault within one page is kept as that page's
 * reason, so its neighbours stay readable. Expected pixels follow from the position formula in
 * `build_pages`.
 */
#include "image/tiff/pages.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "image/tiff_fixture.hpp"

namespace brivanta::image {
namespace {

using namespace tiff_fixture;

// One uncompressed RGB or RGBA page in a single strip, with tags that `changes` replace (a change
// of type 0 removes the tag). Stored pixel (x, y) has red 10·x + y, green 100 + y, blue 200, alpha 50.
struct Page {
    std::uint32_t width = 3;
    std::uint32_t height = 2;
    std::uint32_t samples = 3;
    // Changes go behind the default tags, so a changed directory may be out of ascending tag
    // order. A change to tag 273 needs a non-zero value, since 0 is the placeholder that gets
    // overwritten with the real pixel offset.
    std::vector<Entry> changes;
};

// Works in two passes: the first settles how many entries each directory has, which alone decides
// where the data behind them starts; the second fills in the offsets. That moves nothing, as an
// entry takes 12 bytes whatever its value.
std::vector<std::uint8_t> build_pages(const std::vector<Page>& pages) {
    std::vector<Directory> dirs;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const Page& p = pages[i];
        std::vector<Entry> entries = {{256, 4, 1, p.width}, {257, 4, 1, p.height}, {258, 3, p.samples, 0},
                                      {259, 3, 1, 1},       {262, 3, 1, 2},        {273, 4, 1, 0},
                                      {277, 3, 1, p.samples}, {279, 4, 1, p.width * p.height * p.samples}};
        if (p.samples == 4) entries.push_back({338, 3, 1, 2});
        for (const Entry& change : p.changes) {
            // Erasing first makes a change a replacement, so no directory built here holds a tag
            // twice.
            std::erase_if(entries, [&](const Entry& e) { return e.tag == change.tag; });
            if (change.type != 0) entries.push_back(change);
        }
        dirs.push_back({entries, i + 1 < pages.size() ? static_cast<int>(i + 1) : -1});
    }
    // Behind the directories: per page, its BitsPerSample array (8 bytes) and its pixels.
    std::uint32_t at = directory_offset(dirs, dirs.size());
    std::vector<std::pair<std::uint32_t, std::uint32_t>> places;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        places.emplace_back(at, at + 8);
        at += 8 + pages[i].width * pages[i].height * pages[i].samples;
        for (Entry& e : dirs[i].entries) {
            // BitsPerSample holds 2-byte values and an entry has room for 4 bytes: 3 samples need
            // 6 bytes and so an offset, while one or two fit inline as packed eights.
            if (e.tag == 258 && e.count * 2 > 4) e.value = places[i].first;
            if (e.tag == 258 && e.count * 2 <= 4) e.value = 0x0008'0008;
            if (e.tag == 273 && e.value == 0) e.value = places[i].second;
        }
    }
    // `build_tiff` adds the size of the directories itself, so the tail is the data area alone.
    std::vector<std::uint8_t> out = build_tiff(dirs, at - directory_offset(dirs, dirs.size()));
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // Four values are written for any sample count, filling the 8 reserved bytes; the tag's
        // count says how many of them apply.
        for (std::uint32_t s = 0; s < 4; ++s) put16(out, places[i].first + 2 * s, 8);
        std::size_t p = places[i].second;
        for (std::uint32_t y = 0; y < pages[i].height; ++y)
            for (std::uint32_t x = 0; x < pages[i].width; ++x) {
                const std::uint8_t samples[4] = {static_cast<std::uint8_t>(10 * x + y), static_cast<std::uint8_t>(100 + y), 200, 50};
                for (std::uint32_t s = 0; s < pages[i].samples; ++s) out[p++] = samples[s];
            }
    }
    return out;
}

std::string reason_of(const TiffPages& document, std::size_t index) {
    const auto& reason = document.pages[index].reason;
    return reason ? reason->en : std::string("none");
}

TEST(TiffPages, ReadsUprightBgraInTheOrientationsPlace) {
    // Orientation 6 turns the 3 × 2 page clockwise: output (ox, oy) shows stored (oy, H − 1 − ox).
    const auto bytes = build_pages({{3, 2, 3, {{274, 3, 1, 6}}}});
    const auto document = open_tiff_pages(bytes, {});
    ASSERT_TRUE(document) << document.error().message().en;
    const auto image = read_tiff_page(*document, 0, 1u << 20, 0, {});
    ASSERT_TRUE(image) << image.error().message().en;
    ASSERT_EQ(image->width, 2u);
    ASSERT_EQ(image->height, 3u);
    EXPECT_EQ(image->orientation, ImageOrientation::Rotate90Clockwise);
    for (std::uint32_t oy = 0; oy < 3; ++oy)
        for (std::uint32_t ox = 0; ox < 2; ++ox) {
            // H is 2, hence 1 − ox. Output (0, 0) shows stored (0, 1) with red 1 and green 101; a
            // counter-clockwise turn would show stored (2, 0) with red 20.
            const std::uint32_t x = oy, y = 1 - ox;
            const std::uint8_t* pixel = image->pixels.pixels.data() + (oy * 2 + ox) * 4;
            EXPECT_EQ(pixel[2], 10 * x + y) << ox << "," << oy;
            EXPECT_EQ(pixel[1], 100 + y);
            EXPECT_EQ(pixel[0], 200);
            EXPECT_EQ(pixel[3], 255);
        }
}

TEST(TiffPages, ListsUnsupportedPagesWithTheirReasons) {
    // The sound first and last pages show that bad ones between them do not end the listing. Type
    // 0 drops ExtraSamples, 17 bytes miss the 3 × 2 × 3 = 18 of the strip, and one row per strip
    // calls for two offsets and counts where the page has one of each.
    const auto bytes = build_pages({
        {},
        {3, 2, 3, {{259, 3, 1, 5}}},
        {3, 2, 4, {{338, 0, 0, 0}}},
        {3, 2, 4, {{338, 3, 1, 1}}},
        {3, 2, 3, {{278, 4, 1, 0}}},
        {3, 2, 3, {{279, 4, 1, 17}}},
        {3, 2, 3, {{278, 4, 1, 1}}},
        {3, 2, 4, {}},
    });
    const auto document = open_tiff_pages(bytes, {});
    ASSERT_TRUE(document) << document.error().message().en;
    const std::vector<std::string> want = {
        "none",
        "TIFF pages support uncompressed strips only",
        "TIFF RGBA must explicitly declare unassociated alpha",
        "TIFF RGBA supports unassociated alpha only",
        "TIFF RowsPerStrip must be positive",
        "TIFF strip byte count does not match its rows",
        "Unsupported TIFF tag type or element count", // two strips declared as one
        "none",
    };
    ASSERT_EQ(document->pages.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(reason_of(*document, i), want[i]) << i;
    // Reading an unsupported page fails with the reason the listing gave.
    EXPECT_EQ(read_tiff_page(*document, 1, 1u << 20, 0, {}).error().message().en,
              "TIFF pages support uncompressed strips only");
    // The output takes 3 × 2 pixels × 4 bytes = 24, so a budget of 24 just suffices and the 23
    // tried below does not.
    const auto rgba = read_tiff_page(*document, 7, 24, 0, {});
    ASSERT_TRUE(rgba) << rgba.error().message().en;
    EXPECT_EQ(rgba->pixels.pixels[3], 50) << "alpha kept straight";
    EXPECT_EQ(read_tiff_page(*document, 7, 23, 0, {}).error().message().en,
              "TIFF page exceeds the current output budget");
    EXPECT_EQ(read_tiff_page(*document, 8, 24, 0, {}).error().message().en, "TIFF page index is out of range");
}

TEST(TiffPages, RefusesBrokenChains) {
    std::vector<Directory> cycle{{{}, 1}, {{}, 0}};
    EXPECT_EQ(open_tiff_pages(build_tiff(cycle), {}).error().message().en,
              "TIFF main IFD chain cycles or exceeds 128 pages");
    // One directory over the limit. They carry no tags at all, yet the error is the chain's: the
    // chain is judged ahead of what the pages hold.
    std::vector<Directory> many(129);
    for (std::size_t i = 0; i + 1 < many.size(); ++i) many[i].next = static_cast<int>(i + 1);
    EXPECT_EQ(open_tiff_pages(build_tiff(many), {}).error().message().en,
              "TIFF main IFD chain cycles or exceeds 128 pages");
    auto big = build_tiff({{}});
    // The low byte of the version number, turning 42 into BigTIFF's 43; the rest stays a classic
    // header.
    big[2] = 43;
    EXPECT_EQ(open_tiff_pages(big, {}).error().message().en, "TIFF pages do not support BigTIFF yet");
    const auto duplicate = build_pages({{3, 2, 3, {{256, 4, 1, 3}}}});
    // Built with `build_tiff` directly because `build_pages` would replace the first width. The
    // repeated tag spoils only the page, so the opening still succeeds.
    auto with_duplicate = build_tiff({{{{256, 4, 1, 3}, {256, 4, 1, 3}, {257, 4, 1, 2}}}});
    const auto listed = open_tiff_pages(with_duplicate, {});
    ASSERT_TRUE(listed);
    EXPECT_EQ(reason_of(*listed, 0), "TIFF page contains duplicate tags");
    core::CancelSource cancel;
    cancel.cancel_and_drop();
    EXPECT_EQ(open_tiff_pages(duplicate, cancel).error().message().en, "TIFF reading canceled");
}

}  // namespace
}  // namespace brivanta::image
