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

#include "image/decode/entries.hpp"
#include "image/image_file_loading.hpp"

namespace brivanta::pin_window {

namespace {

constexpr qsizetype kMaxClipboardPngBytes = 256LL * 1024 * 1024;

constexpr std::array<std::string_view, 23> kImageExtensions{
    "avif", "jpg", "jpeg", "jfif", "png", "apng", "gif", "webp", "tif", "tiff", "tga", "dds",
    "bmp",  "ico", "hdr",  "exr",  "pbm", "pam",  "ppm", "pgm",  "pnm", "ff",  "qoi"};

std::span<const std::uint8_t> bytes_of(const QByteArray& data) {
    return {reinterpret_cast<const std::uint8_t*>(data.constData()), static_cast<std::size_t>(data.size())};
}

core::Result<image::BgraImage> decode_clipboard_image(std::span<const std::uint8_t> bytes) {
    auto decoded = image::decode_image_bytes(bytes);
    if (!decoded) return std::unexpected(std::move(decoded).error());
    return std::move(decoded->pixels);
}

std::optional<std::filesystem::path> first_local_image(const QMimeData& data) {
    for (const QUrl& url : data.urls()) {
        if (!url.isLocalFile()) continue;
        std::error_code error;
        const auto canonical = std::filesystem::canonical(url.toLocalFile().toStdString(), error);
        if (error || !std::filesystem::is_regular_file(canonical, error)) continue;
        auto extension = canonical.extension().string();
        if (extension.empty()) continue;
        if (is_pinnable_image_extension(std::string_view(extension).substr(1))) return canonical;
    }
    return std::nullopt;
}

} // namespace

bool is_pinnable_image_extension(std::string_view extension) {
    std::string lower(extension);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::find(kImageExtensions.begin(), kImageExtensions.end(), lower) != kImageExtensions.end();
}

core::Result<ClipboardPinContent> pin_from_clipboard() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (data == nullptr) return core::Error::not_found({"剪贴板没有图片或文本", "Clipboard has no image or text"});
    if (data->hasFormat(QStringLiteral("image/png"))) {
        const QByteArray png = data->data(QStringLiteral("image/png"));
        if (png.size() > kMaxClipboardPngBytes) {
            return core::Error::budget({"剪贴板图片超过 256 MiB", "The clipboard image exceeds 256 MiB"});
        }
        clipboard::ClipboardPlacement placement;
        auto png_bytes = bytes_of(png);
        const QString record_type = QStringLiteral("application/x-brivanta-pin-placement");
        if (data->hasFormat(record_type)) {
            const QByteArray record = data->data(record_type);
            if (auto placed = clipboard::read_placement_record(bytes_of(record), png_bytes)) {
                placement = placed->placement;
                png_bytes = png_bytes.first(static_cast<std::size_t>(placed->png_bytes));
            }
        }
        BRIVANTA_TRY(auto image, decode_clipboard_image(png_bytes));
        return ClipboardPinImage{std::move(image), placement};
    }
    for (const QString& format : data->formats()) {
        if (!format.startsWith(QStringLiteral("image/"))) continue;
        auto image = decode_clipboard_image(bytes_of(data->data(format)));
        if (image) return ClipboardPinImage{std::move(*image), {}};
    }
    if (data->hasUrls()) {
        const auto file = first_local_image(*data);
        if (!file) {
            return core::Error::not_found({"剪贴板文件中没有可直接读取的本地图片",
                                           "Clipboard files contain no available local image"});
        }
        auto image = image::load_image_file(*file);
        if (!image) {
            const auto& message = image.error().message();
            return core::Error::io({"无法打开图片 " + file->string() + "：" + message.zh,
                                    "Can't open image " + file->string() + ": " + message.en});
        }
        return ClipboardPinImage{std::move(*image), {}};
    }
    if (data->hasText()) {
        const std::string text = data->text().toStdString();
        if (text.find_first_not_of(" \t\r\n") != std::string::npos) return ClipboardPinText{text};
    }
    return core::Error::not_found({"剪贴板没有图片或文本", "Clipboard has no image or text"});
}

} // namespace brivanta::pin_window
