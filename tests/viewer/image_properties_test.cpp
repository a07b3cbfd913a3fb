/*
 * Checks the label and value rows that build_property_rows makes from whatever facts it is given:
 * a path, a decoded image, a file size, turns and pages. The inputs are plain structures filled in
 * by hand, so no file is read or decoded here. Rows are mostly looked up by their English label,
 * which makes those labels part of what the tests pin down.
 */
#include "viewer/image_properties.hpp"

#include <memory>

#include <gtest/gtest.h>

namespace brivanta::viewer {
namespace {

// Returns the first match. The marker for a missing row differs from "Unknown", so a test can tell
// a row left out from a row without a known value.
std::string value_of(const std::vector<PropertyRow>& rows, std::string_view label) {
    for (const PropertyRow& row : rows)
        if (row.label.en == label) return row.value.en;
    return "<absent>";
}

image::ExifField ascii_field(std::uint16_t tag, std::string text) {
    // Type 2 is EXIF ASCII, whose count includes the closing zero: a 19-character date gives 20.
    image::ExifField field{tag, 2, static_cast<std::uint32_t>(text.size() + 1), {}};
    field.value.assign(text.begin(), text.end());
    field.value.push_back(0);
    return field;
}

image::DecodedImage photo(std::vector<image::ExifField> ifd0, std::vector<image::ExifField> exif) {
    image::DecodedImage decoded;
    decoded.width = 4000;
    decoded.height = 3000;
    // The encoded sides are the normalized ones swapped, as a quarter turn requires. The two size
    // rows can therefore not be mixed up unnoticed.
    decoded.encoded_width = 3000;
    decoded.encoded_height = 4000;
    decoded.orientation = image::ImageOrientation::Rotate90Clockwise;
    decoded.source_color_type = image::SourceColorType::Rgb16;
    decoded.source_format = image::ImageSourceFormat::Jpeg;
    auto facts = std::make_shared<image::ExportSourceFacts>();
    auto summary = std::make_shared<image::ExifSummary>();
    summary->ifd0 = std::move(ifd0);
    summary->exif = std::move(exif);
    facts->exif_summary = summary;
    decoded.metadata = facts;
    return decoded;
}

TEST(ImageProperties, WithoutAnImageEveryFactIsUnknown) {
    const auto rows = build_property_rows({.path = std::filesystem::path("/pictures/a.png")});
    // The count is pinned as well, since the loop below would not notice a row that went missing.
    ASSERT_EQ(rows.size(), 13u);
    for (const PropertyRow& row : rows) {
        if (row.label.en == "Path") EXPECT_EQ(row.value.en, "/pictures/a.png");
        else if (row.label.en == "ICC read status" || row.label.en == "EXIF read status") EXPECT_EQ(row.value.en, "Not inspected");
        else EXPECT_EQ(row.value.en, "Unknown") << row.label.en;
    }
}

TEST(ImageProperties, AShownPhotoListsItsSizesTurnsOrientationAndDate) {
    const auto decoded = photo({ascii_field(306, "2020:01:01 00:00:00")}, {ascii_field(36867, "2024:05:17 14:03:59")});
    const auto rows = build_property_rows({.path = std::filesystem::path("/p/x.jpg"), .image = &decoded, .file_size = 1'048'576, .turns = 1});
    // These two rows are checked by position too, so the order of the list matters here.
    EXPECT_EQ(rows[4].label.en, "Current display dimensions");
    EXPECT_EQ(rows[5].label.en, "Viewing rotation");
    EXPECT_EQ(value_of(rows, "Header format"), "JPEG");
    EXPECT_EQ(value_of(rows, "Encoded dimensions"), "3000 × 4000 px");
    EXPECT_EQ(value_of(rows, "Normalized dimensions"), "4000 × 3000 px");
    EXPECT_EQ(value_of(rows, "Current display dimensions"), "3000 × 4000 px");  // one turn swaps the sides
    EXPECT_EQ(value_of(rows, "Viewing rotation"), "90°");
    EXPECT_EQ(value_of(rows, "Source size"), "1.00 MiB (1048576 B)");
    EXPECT_EQ(value_of(rows, "Source orientation (normalized)"), "6 · 90° clockwise");
    EXPECT_EQ(value_of(rows, "Decoded input pixels"), "Rgb16");
    // The original date wins over the file's own date; without it the file's date is shown.
    EXPECT_EQ(value_of(rows, "Date taken"), "2024:05:17 14:03:59");
    const auto edited = photo({ascii_field(306, "2020:01:01 00:00:00")}, {});
    EXPECT_EQ(value_of(build_property_rows({.image = &edited}), "Date taken"), "2020:01:01 00:00:00");
    // With neither date the row is left out instead of reading "Unknown".
    const auto plain = photo({}, {});
    EXPECT_EQ(value_of(build_property_rows({.image = &plain}), "Date taken"), "<absent>");
}

TEST(ImageProperties, FileSizesAndPagesReadAsTheirUnits) {
    struct Case {
        std::uint64_t bytes;
        const char* text;
    };
    // 1023 is the last size shown in plain bytes. From 1024 on the larger unit comes first and the
    // exact count follows, as in 1536 / 1024 = 1.50.
    for (const Case c : {Case{1023, "1023 B"}, {1024, "1.00 KiB (1024 B)"}, {1536, "1.50 KiB (1536 B)"},
                         {1'048'576, "1.00 MiB (1048576 B)"}})
        EXPECT_EQ(file_size_text(c.bytes), c.text);

    image::DecodedImage page;
    page.width = 640;
    page.height = 480;
    page.source_format = image::ImageSourceFormat::Tiff;
    // The page index counts from 0 and the text from 1, so index 2 of 5 reads "3 / 5".
    const auto third = build_property_rows({.image = &page, .pages = ShownPages{PageKind::Tiff, 5, 2, 640, 480}});
    EXPECT_EQ(value_of(third, "Header format"), "TIFF");
    EXPECT_EQ(value_of(third, "Pages"), "5");
    EXPECT_EQ(value_of(third, "Selected page"), "3 / 5 · 640 × 480 px");
    // Index 4 lies past the two sizes: the count row stays and the selection row is dropped. The
    // labels also change with the kind, from pages to icon sizes.
    const auto beyond = build_property_rows({.image = &page, .pages = ShownPages{PageKind::Ico, 2, 4, 16, 16}});
    EXPECT_EQ(value_of(beyond, "Icon sizes"), "2");
    EXPECT_EQ(value_of(beyond, "Selected icon size"), "<absent>");
}

}  // namespace
}  // namespace brivanta::viewer
