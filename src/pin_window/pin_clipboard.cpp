/*
 * Turns the current clipboard into one value to pin: a decoded picture with its placement, or a
 * text. pin_from_clipboard tries the sources in order and stops at the first that settles the
 * matter, which may be an error: a PNG that can't be decoded or a file list without a usable
 * picture ends the search, while other image types that fail to decode are passed over. Clipboard
 * bytes travel as spans that own nothing, so the QByteArray behind each has to outlive its
 * decoding.
 */
#include "pin_window/pin_clipboard.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <span>

#include "clipboard/clipboard_write.hpp"
#include "image/decode/entries.hpp"
#include "image/image_file_loading.hpp"

namespace brivanta::pin_window {

namespace {

constexpr qsizetype kMaxClipboardPngBytes = 256LL * 1024 * 1024;

// Lower case and without the dot, as the lookup compares them. The array size has to equal the
// number of entries: spare slots would hold empty views, and an empty extension would then match.
constexpr std::array<std::string_view, 23> kImageExtensions{
    "avif", "jpg", "jpeg", "jfif", "png", "apng", "gif", "webp", "tif", "tiff", "tga", "dds",
    "bmp",  "ico", "hdr",  "exr",  "pbm", "pam",  "ppm", "pgm",  "pnm", "ff",  "qoi"};

std::span<const std::uint8_t> bytes_of(const QByteArray& data) {
    return {reinterpret_cast<const std::uint8_t*>(data.constData()), static_cast<std::size_t>(data.size())};
}

QString mime_type(std::string_view type) { return QString::fromUtf8(type.data(), static_cast<qsizetype>(type.size())); }

struct ClipboardPlacedPng {
    std::span<const std::uint8_t> png;
    clipboard::ClipboardPlacement placement;
};

core::Result<image::BgraImage> decode_clipboard_image(std::span<const std::uint8_t> bytes) {
    auto decoded = image::decode_image_bytes(bytes);
    if (!decoded) {
        const auto& reason = decoded.error().message();
        return core::Error::bad_input({"无法解码剪贴板图片：" + reason.zh, "Can't decode the clipboard image: " + reason.en});
    }
    return std::move(decoded->pixels);
}

// The PNG with the placement a capture copy put beside it: the pin-placement record, else the
// older screen-position record. A record that does not fit this very PNG is ignored.
ClipboardPlacedPng place_clipboard_png(const QMimeData& data, std::span<const std::uint8_t> png) {
    std::optional<clipboard::PlacedImage> placed;
    if (const QString type = mime_type(clipboard::kPlacementType); data.hasFormat(type)) {
        const QByteArray record = data.data(type);
        placed = clipboard::read_placement_record(bytes_of(record), png);
    }
    if (const QString type = mime_type(clipboard::kScreenPositionType); !placed && data.hasFormat(type)) {
        const QByteArray record = data.data(type);
        placed = clipboard::read_screen_position_record(bytes_of(record), png);
    }
    if (!placed) return {png, {}};
    // The span is cut to the length the record gives, so bytes after the PNG don't reach the
    // decoder: a block of 1000 bytes with png_bytes 960 yields the first 960.
    return {png.first(static_cast<std::size_t>(placed->png_bytes)), placed->placement};
}

std::optional<std::filesystem::path> first_local_image(const QMimeData& data) {
    for (const QUrl& url : data.urls()) {
        if (!url.isLocalFile()) continue;
        std::error_code error;
        // Resolves symbolic links, so the extension tested below is the target's: a link a.png to
        // notes.txt is skipped. A path that can't be resolved sets the error code and the next URL
        // is tried.
        const auto canonical = std::filesystem::canonical(url.toLocalFile().toStdString(), error);
        if (error || !std::filesystem::is_regular_file(canonical, error)) continue;
        auto extension = canonical.extension().string();
        // substr(1) below drops the dot and would throw on an empty string.
        if (extension.empty()) continue;
        if (is_pinnable_image_extension(std::string_view(extension).substr(1))) return canonical;
    }
    return std::nullopt;
}

} // namespace

bool is_pinnable_image_extension(std::string_view extension) {
    std::string lower(extension);
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // bytes of non-ASCII names can have as plain char.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::find(kImageExtensions.begin(), kImageExtensions.end(), lower) != kImageExtensions.end();
}

core::Result<ClipboardPinContent> pin_from_clipboard() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (data == nullptr) return core::Error::not_found({"剪贴板没有图片或文本", "Clipboard has no image or text"});
    if (data->hasFormat(mime_type(clipboard::kPngType))) {
        // Has to stay alive until the decoding below is done, since the placed span points into
        // it.
        const QByteArray png = data->data(mime_type(clipboard::kPngType));
        // An empty PNG reads as nothing read, as a block beyond the limit does.
        if (png.isEmpty() || png.size() > kMaxClipboardPngBytes) {
            return core::Error::budget({"无法读取剪贴板 PNG 图片，或图片超过 256 MB 上限",
                                        "Can't read the clipboard PNG, or it exceeds the 256 MB limit"});
        }
        const auto placed = place_clipboard_png(*data, bytes_of(png));
        BRIVANTA_TRY(auto image, decode_clipboard_image(placed.png));
        return ClipboardPinImage{std::move(image), placed.placement};
    }
    for (const QString& format : data->formats()) {
        if (!format.startsWith(QStringLiteral("image/"))) continue;
        auto image = decode_clipboard_image(bytes_of(data->data(format)));
        if (image) return ClipboardPinImage{std::move(*image), {}};
    }
    // Once the clipboard carries URLs, its text is not tried any more: a list without a local
    // picture gives an error rather than a pin of the file names.
    if (data->hasUrls()) {
        const auto file = first_local_image(*data);
        if (!file) {
            return core::Error::not_found({"剪贴板文件中没有可直接读取的本地图片",
                                           "Clipboard files contain no available local image"});
        }
        // The loader's message already names the file.
        BRIVANTA_TRY(auto image, image::load_image_file(*file));
        return ClipboardPinImage{std::move(image), {}};
    }
    if (data->hasText()) {
        const std::string text = data->text().toStdString();
        // Text of nothing but spaces, tabs and line ends counts as no text; other text is passed
        // on whole, its outer white space included.
        if (text.find_first_not_of(" \t\r\n") != std::string::npos) return ClipboardPinText{text};
    }
    return core::Error::not_found({"剪贴板没有图片或文本", "Clipboard has no image or text"});
}

} // namespace brivanta::pin_window
