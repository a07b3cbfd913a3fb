// What a clipboard pin finds on the clipboard, read through the offscreen platform's own
// in-process clipboard.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include <fstream>

#include "clipboard/placement.hpp"
#include "image/image_file_loading.hpp"
#include "image/png/writer.hpp"
#include "pin_window/pin_clipboard.hpp"
#include "support/offscreen_qt.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::pin_window {
namespace {

// The 3 by 2 size must agree with what the placement test hands to placement_record and expects as
// the width. The returned QByteArray copies the bytes, so it outlives the local vector.
QByteArray small_png() {
    std::vector<std::uint8_t> pixels(3 * 2 * 4, 200);
    std::vector<std::uint8_t> png;
    EXPECT_TRUE(image::encode_png_image(3, 2, pixels, png, image::PngPreset::UltraFast));
    return QByteArray(reinterpret_cast<const char*>(png.data()), static_cast<qsizetype>(png.size()));
}

// QGuiApplication::clipboard() needs a running application, so Qt is started before a test offers
// anything.
class PinClipboardTest : public ::testing::Test {
protected:
    void SetUp() override { testing::start_offscreen_qt(); }

    static void offer(std::function<void(QMimeData&)> fill) {
        // The clipboard takes ownership of the object in setMimeData, so it is not deleted here;
        // each offer replaces the one before.
        auto* data = new QMimeData;
        fill(*data);
        QGuiApplication::clipboard()->setMimeData(data);
    }

    static std::string refusal() {
        auto content = pin_from_clipboard();
        // An ASSERT would not compile in a function that returns a value. On unexpected success
        // the empty string makes the caller's comparison fail as well.
        EXPECT_FALSE(content);
        return content ? std::string() : content.error().message().zh;
    }

    testing::TempDataDir folder_;
};

TEST_F(PinClipboardTest, AnEmptyPngReadsAsNothingRead) {
    offer([](QMimeData& data) { data.setData("image/png", QByteArray()); });
    EXPECT_EQ(refusal(), "无法读取剪贴板 PNG 图片，或图片超过 256 MB 上限");
}

TEST_F(PinClipboardTest, AnUndecodablePngSaysSo) {
    // The explicit length counts the \x89 escape as one byte: 1 + 14 = 15. The text after the
    // prefix is left unchecked.
    offer([](QMimeData& data) { data.setData("image/png", QByteArray("\x89PNG not really", 15)); });
    EXPECT_TRUE(refusal().starts_with("无法解码剪贴板图片："));
}

// The loader's message names the file already; the clipboard pin passes it on as it is.
TEST_F(PinClipboardTest, AFileThatIsNoImageGivesTheLoadersOwnMessage) {
    // A directory with an image's name comes first in the list, so the expected message about the
    // second entry shows that the directory was passed over.
    const auto folder = folder_.path() / "folder.png";
    std::filesystem::create_directories(folder);
    const auto broken = folder_.path() / "broken.png";
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // anything loads it.
    std::ofstream(broken) << "not a png";
    offer([&](QMimeData& data) {
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(folder.string())),
                      QUrl::fromLocalFile(QString::fromStdString(broken.string()))});
    });
    // The message names the file, so the expected one is built from the resolved path; a symlink
    // in the temporary folder's path would otherwise change the text.
    const auto loaded = image::load_image_file(std::filesystem::canonical(broken));
    ASSERT_FALSE(loaded);
    EXPECT_EQ(refusal(), loaded.error().message().zh);
}

TEST_F(PinClipboardTest, TheOlderScreenPositionRecordPlacesTheImage) {
    const QByteArray png = small_png();
    const std::span<const std::uint8_t> png_bytes(reinterpret_cast<const std::uint8_t*>(png.constData()),
                                                  static_cast<std::size_t>(png.size()));
    // The digest as the JSON record writes it, back into bytes.
    const auto json = clipboard::placement_record(clipboard::ExactPlacement{}, png_bytes, 3, 2);
    // The key with its quotes, colon and opening quote is 14 characters long; the 64 hex digits of
    // the digest follow.
    const auto hex = json.substr(json.find("\"png_sha256\":\"") + 14, 64);
    QByteArray record("LMTPOS01", 8);
    // Both coordinates go in lowest byte first: -5 becomes FB FF FF FF and 40 becomes 28 00 00 00.
    for (const std::uint32_t word : {static_cast<std::uint32_t>(-5), 40u}) {
        for (int i = 0; i < 4; ++i) record.append(static_cast<char>(word >> (8 * i)));
    }
    const auto length = static_cast<std::uint64_t>(png.size());
    for (int i = 0; i < 8; ++i) record.append(static_cast<char>(length >> (8 * i)));
    // Two hex digits make one byte, so the digest adds 32 and the record ends at 8 + 8 + 8 + 32 =
    // 56 bytes.
    for (std::size_t i = 0; i < 64; i += 2) record.append(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    offer([&](QMimeData& data) {
        data.setData("image/png", png);
        data.setData("application/x-brivanta-screen-position-v1", record);
    });
    auto content = pin_from_clipboard();
    ASSERT_TRUE(content) << content.error().message().zh;
    const auto& image = std::get<ClipboardPinImage>(*content);
    EXPECT_EQ(image.image.width, 3u);
    // The record carries no scale, so the 1.0 is what reading this older form has to supply.
    EXPECT_EQ(image.placement, (clipboard::ClipboardPlacement{clipboard::ExactPlacement{-5, 40, 1.0F}}));
}

TEST_F(PinClipboardTest, BlankTextIsNothingToPin) {
    offer([](QMimeData& data) { data.setText(" \n\t "); });
    EXPECT_EQ(refusal(), "剪贴板没有图片或文本");
}

} // namespace
} // namespace brivanta::pin_window
