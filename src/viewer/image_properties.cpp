/*
 * Builds the label and value rows of the properties panel from whatever facts are at hand. A fixed
 * group of rows is made first, with "Unknown" standing in for missing facts, and the list ends
 * there when no image is shown. With an image, the date, metadata, animation and page rows follow,
 * and two rows on the current display are inserted near the top at the end. Row positions
 * therefore matter: that insertion counts on the first four rows staying in place.
 */
#include "viewer/image_properties.hpp"

#include <algorithm>

#include <fmt/format.h>

namespace brivanta::viewer {

namespace {

// The EXIF tag numbers of DateTimeOriginal, looked up in the Exif directory, and DateTime, looked
// up in IFD0.
constexpr std::uint16_t kDateTimeOriginal = 36867;
constexpr std::uint16_t kDateTime = 306;

const core::BilingualText kUnknown{"未知", "Unknown"};

core::BilingualText same(std::string text) { return core::BilingualText::untranslated(std::move(text)); }

core::BilingualText pixels_text(std::uint32_t width, std::uint32_t height) {
    return same(fmt::format("{} × {} px", width, height));
}

// The enum value is a position in the table, not the EXIF code, so the entries must stay in the
// enum's order. Position 1, for example, gives "6 · 90° clockwise".
core::BilingualText orientation_text(image::ImageOrientation orientation) {
    struct Entry {
        int exif;
        const char* zh;
        const char* en;
    };
    static constexpr Entry kTable[] = {
        {1, "无变换或未指定", "Normal or unspecified"}, {6, "顺时针90°", "90° clockwise"},
        {3, "旋转180°", "Rotate 180°"},                {8, "逆时针90°", "90° counterclockwise"},
        {2, "水平镜像", "Mirror horizontal"},          {4, "垂直镜像", "Mirror vertical"},
        {5, "主对角线镜像", "Transpose"},              {7, "副对角线镜像", "Transverse"},
    };
    const auto code = static_cast<std::size_t>(orientation);
    // A value past the table's end becomes "Unknown" instead of reading outside it.
    if (code >= std::size(kTable)) return kUnknown;
    const Entry& e = kTable[code];
    return {fmt::format("{} · {}", e.exif, e.zh), fmt::format("{} · {}", e.exif, e.en)};
}

// Also indexed by enum value: a new colour type needs its name at the matching position, and one
// without a name shows as unknown.
core::BilingualText input_format_text(image::SourceColorType type) {
    static constexpr const char* kNames[] = {"L8",  "La8",  "Rgb8",  "Rgba8",  "L16",
                                             "La16", "Rgb16", "Rgba16", "Rgb32F", "Rgba32F"};
    const auto code = static_cast<std::size_t>(type);
    return code < std::size(kNames) ? same(kNames[code]) : kUnknown;
}

// The kind of a paged file is used first, even when no image is present; the decoded image's own
// source format is the fallback.
core::BilingualText header_format(const PropertySource& source) {
    if (source.pages) {
        switch (source.pages->kind) {
        case PageKind::Ico: return same("ICO");
        case PageKind::Cur: return same("CUR");
        case PageKind::Tiff: return same("TIFF");
        }
    }
    if (!source.image) return kUnknown;
    return image::source_format_name(source.image->source_format);
}

void add_page_rows(std::vector<PropertyRow>& rows, const ShownPages& pages) {
    const bool tiff = pages.kind == PageKind::Tiff;
    const bool cursor = pages.kind == PageKind::Cur;
    rows.push_back({tiff ? core::BilingualText{"页数", "Pages"}
                         : cursor ? core::BilingualText{"光标尺寸项", "Cursor sizes"}
                                  : core::BilingualText{"图标尺寸项", "Icon sizes"},
                    same(fmt::format("{}", pages.count))});
    // An index outside the count gives no selected row, which also covers a count of 0. Otherwise
    // the index is shown from 1: index 0 of 3 reads "1 / 3".
    if (pages.index >= pages.count) return;
    rows.push_back({tiff ? core::BilingualText{"所选页", "Selected page"}
                         : cursor ? core::BilingualText{"所选尺寸项", "Selected cursor size"}
                                  : core::BilingualText{"所选尺寸项", "Selected icon size"},
                    same(fmt::format("{} / {} · {} × {} px", pages.index + 1, pages.count, pages.width, pages.height))});
}

void add_animation_rows(std::vector<PropertyRow>& rows, const std::optional<ShownAnimation>& animation) {
    // Until a first frame is known the same five rows appear with placeholders, so the panel keeps
    // its row count when playback starts.
    if (!animation) {
        rows.push_back({{"动画当前帧", "Animation frame"}, kUnknown});
        rows.push_back({{"当前循环", "Current loop"}, kUnknown});
        rows.push_back({{"播放状态", "Playback"}, {"加载中", "Loading"}});
        rows.push_back({{"源帧延时", "Source frame delay"}, kUnknown});
        rows.push_back({{"播放帧延时", "Playback frame delay"}, kUnknown});
        return;
    }
    rows.push_back({{"动画当前帧", "Animation frame"}, same(fmt::format("{}", animation->frame_index + 1))});
    rows.push_back({{"当前循环", "Current loop"}, same(fmt::format("{}", animation->loop_index + 1))});
    rows.push_back({{"播放状态", "Playback"}, animation_panel_label(animation->state)});
    rows.push_back({{"源帧延时", "Source frame delay"},
                    {fmt::format("{} 百分秒", animation->delay_centiseconds), fmt::format("{} cs", animation->delay_centiseconds)}});
    // One hundredth of a second is 10 ms, so a delay of 7 shows as "70.000 ms". A frame that waits
    // for the user but also has a delay shows that delay.
    rows.push_back({{"播放帧延时", "Playback frame delay"},
                    animation->user_input && animation->delay_centiseconds == 0
                        ? core::BilingualText{"等待输入", "Wait for input"}
                        : same(fmt::format("{:.3f} ms", animation->delay_centiseconds * 10.0))});
}

}  // namespace

// The units are binary and the exact byte count is kept beside them: 1536 gives "1.50 KiB (1536
// B)", and 1,048,576 is the first size shown in MiB.
std::string file_size_text(std::uint64_t bytes) {
    if (bytes < 1024) return fmt::format("{} B", bytes);
    if (bytes < 1'048'576) return fmt::format("{:.2f} KiB ({} B)", static_cast<double>(bytes) / 1024, bytes);
    return fmt::format("{:.2f} MiB ({} B)", static_cast<double>(bytes) / 1'048'576, bytes);
}

std::optional<std::string> exif_date_text(const image::DecodedImage& image) {
    if (!image.metadata || !image.metadata->exif_summary) return std::nullopt;
    const image::ExifSummary& summary = *image.metadata->exif_summary;
    // Field type 2 is EXIF's ASCII text. Another type, an absent tag or an empty value counts as
    // no date, so the caller can go on to its next choice.
    const auto text_of = [](const std::vector<image::ExifField>& fields, std::uint16_t tag) -> std::optional<std::string> {
        const auto found = std::ranges::find(fields, tag, &image::ExifField::tag);
        if (found == fields.end() || found->type != 2 || found->value.empty()) return std::nullopt;
        std::string text(found->value.begin(), found->value.end());
        // EXIF text ends with a NUL, and some writers pad after it; everything from the first NUL
        // on is cut, and a value that held nothing else is treated as missing.
        text.erase(std::find(text.begin(), text.end(), '\0'), text.end());
        if (text.empty()) return std::nullopt;
        return text;
    };
    if (auto original = text_of(summary.exif, kDateTimeOriginal)) return original;
    return text_of(summary.ifd0, kDateTime);
}

std::vector<PropertyRow> build_property_rows(const PropertySource& source) {
    const image::DecodedImage* image = source.image;
    std::vector<PropertyRow> rows;
    rows.push_back({{"路径", "Path"}, source.path ? same(source.path->string()) : kUnknown});
    rows.push_back({{"文件头格式", "Header format"}, header_format(source)});
    // A zero width or height means the encoded size was not recorded, so the pair is shown as
    // unknown rather than as "0 × n".
    rows.push_back({{"编码尺寸", "Encoded dimensions"},
                    image && image->encoded_width && image->encoded_height
                        ? pixels_text(image->encoded_width, image->encoded_height)
                        : kUnknown});
    rows.push_back({{"归一显示尺寸", "Normalized dimensions"}, image ? pixels_text(image->width, image->height) : kUnknown});
    rows.push_back({{"来源体积", "Source size"}, source.file_size ? same(file_size_text(*source.file_size)) : kUnknown});
    rows.push_back({{"来源方向（归一）", "Source orientation (normalized)"},
                    image ? orientation_text(image->orientation) : kUnknown});
    rows.push_back({{"转换前的解码像素", "Decoded input pixels"},
                    image ? input_format_text(image->source_color_type) : kUnknown});
    rows.push_back({{"解码显示像素", "Decoded pixels"},
                    image ? core::BilingualText{"BGRA8（每通道8位）", "BGRA8 (8-bit channels)"} : kUnknown});
    // Stays null when either the image or its metadata is missing, so the rows below test one
    // pointer for both cases.
    const auto* facts = image && image->metadata ? image->metadata.get() : nullptr;
    rows.push_back({{"源位深", "Source bit depth"},
                    facts ? core::BilingualText{fmt::format("每通道{}位", facts->color.significant_bits),
                                                fmt::format("{}-bit channels", facts->color.significant_bits)}
                          : kUnknown});
    rows.push_back({{"ICC读取", "ICC read status"},
                    facts && facts->icc ? core::BilingualText{"已提取", "Extracted"} : core::BilingualText{"未检查", "Not inspected"}});
    rows.push_back({{"EXIF读取", "EXIF read status"},
                    facts && facts->exif_summary ? core::BilingualText{"已提取", "Extracted"}
                                                 : core::BilingualText{"未检查", "Not inspected"}});
    rows.push_back({{"总帧数", "Total frames"}, kUnknown});
    rows.push_back({{"总页数", "Total pages"}, kUnknown});
    // Everything after this point reads the image without testing it again.
    if (!image) return rows;

    // The date the picture was taken, which the user looks for first in a photo's facts.
    if (auto date = exif_date_text(*image)) rows.push_back({{"拍摄时间", "Date taken"}, same(*date)});
    rows.push_back({{"另存元数据", "Saved metadata"},
                    {"默认重新编码并移除元数据；有已验证的来源信息时，图片处理可保留颜色或颜色及已支持EXIF",
                     "Metadata is stripped by default; verified source details enable keeping color or color and "
                     "supported EXIF"}});
    // A GIF gets its animation rows even before a frame has been reported; they then show the
    // loading placeholders.
    if (source.animation || image->source_format == image::ImageSourceFormat::Gif)
        add_animation_rows(rows, source.animation);
    if (source.pages) add_page_rows(rows, *source.pages);

    // An odd number of quarter turns swaps the sides: 800 × 600 with 1 turn is displayed as 600 ×
    // 800.
    const bool across = source.turns % 2 == 1;
    const std::uint32_t shown_w = across ? image->height : image->width;
    const std::uint32_t shown_h = across ? image->width : image->height;
    // Position 4 is just after the normalized dimensions. The iterator is taken only now because
    // earlier push_back calls could have reallocated the vector and invalidated it.
    const auto after_normalized = rows.begin() + 4;
    rows.insert(after_normalized, {{{"当前显示尺寸", "Current display dimensions"}, pixels_text(shown_w, shown_h)},
                                   {{"查看旋转", "Viewing rotation"}, same(fmt::format("{}°", 90 * (source.turns % 4)))}});
    return rows;
}

}  // namespace brivanta::viewer
