#include <signal.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "clipboard/clipboard_write.hpp"
#include "clipboard/placement.hpp"
#include "platform/clipboard_sequence.hpp"
#include "platform/process.hpp"
#include "support/file_text.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::clipboard {
namespace {

namespace fs = std::filesystem;

std::string command_output(const std::string& command) {
    std::string out;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    std::array<char, 65536> buffer{};
    while (const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), got);
    ::pclose(pipe);
    return out;
}

std::string paste(const std::string& target) {
    return command_output("xclip -selection clipboard -t '" + target + "' -o 2>/dev/null");
}

std::span<const std::uint8_t> bytes_of(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The clipboard owner as the copier peer runs it.
platform::ClipboardOwnerProgram copier_owner() {
    return {testing::test_peer_path("clipboard_copier"), {std::string(platform::kClipboardOwnerArgument)}};
}

// Puts `text` on the clipboard through xclip and waits until a paste reads it.
void copy_with_xclip(const std::string& text) {
    // xclip stays behind as the owner: its output goes nowhere, or reading it would never end.
    command_output("printf '" + text + "' | xclip -selection clipboard -i >/dev/null 2>&1");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (paste("UTF8_STRING") != text && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// TARGETS once the owner that was told `type` answers with it (its start takes a moment).
std::string targets_listing(const std::string& type) {
    std::string targets;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
        targets = paste("TARGETS");
    } while (targets.find(type) == std::string::npos && std::chrono::steady_clock::now() < deadline);
    return targets;
}

platform::Process start_copier(const fs::path& png, std::string_view mode) {
    std::vector<std::string> arguments = {png.string(), std::string(mode)};
    platform::SpawnOptions options;
    options.program = testing::test_peer_path("clipboard_copier");
    options.arguments = arguments;
    auto copier = platform::Process::spawn(options);
    EXPECT_TRUE(copier);
    return std::move(*copier);
}

// The copying process exits right after the copy; the content stays on the clipboard, listed under
// every format, and a paste returns the very PNG and bitmap that were copied with the placement
// record. So too after the capture window's copy action, which returns before the bitmap is
// handed over: the process's end waits for it.
TEST(ClipboardDisplay, ContentOutlivesTheCopyingProcess) {
    testing::TempDataDir dir;
    auto watch = platform::ClipboardSequence::watch();
    ASSERT_TRUE(watch) << watch.error().message().en;
    for (int run = 0; run < 6; ++run) {
        const std::string_view mode = run % 2 == 0 ? "payloads" : "capture";
        SCOPED_TRACE(::testing::Message() << run << " " << mode);
        const auto png_path = dir.path() / ("copy" + std::to_string(run) + ".png");
        auto copier = start_copier(png_path, mode);
        const auto exit = copier.wait(30'000);
        ASSERT_TRUE(exit && *exit);
        ASSERT_EQ(**exit, 0);
        const std::string targets = paste("TARGETS");
        for (const char* type : {"TARGETS", "TIMESTAMP", "image/png", "image/bmp",
                                 "application/x-brivanta-pin-placement"}) {
            EXPECT_NE(targets.find(type), std::string::npos) << type << " in " << targets;
        }
        const std::string copied = testing::read_file(png_path);
        ASSERT_FALSE(copied.empty());
        EXPECT_TRUE(paste("image/png") == copied);
        const std::string bmp = paste("image/bmp");
        EXPECT_EQ(bmp.size(), 14u + 124u + 320u * 200u * 4u);
        EXPECT_TRUE(bmp == testing::read_file(png_path.string() + ".bmp"));
        const auto placed = read_placement_record(bytes_of(paste("application/x-brivanta-pin-placement")),
                                                  bytes_of(copied));
        ASSERT_TRUE(placed);
        EXPECT_EQ(std::get<ExactPlacement>(placed->placement), (ExactPlacement{100, 200, 1.0F}));
        // Every copy took the selection once more.
        const auto changes = watch->current();
        ASSERT_TRUE(changes);
        EXPECT_GE(*changes, static_cast<std::uint64_t>(run + 1));
    }
}

// kill -9 of the copying process right after its copy loses nothing: the owner is not its child.
TEST(ClipboardDisplay, KillingTheCopierKeepsThePaste) {
    testing::TempDataDir dir;
    const auto png_path = dir.path() / "held.png";
    auto copier = start_copier(png_path, "hold");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(png_path.string() + ".copied") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(png_path.string() + ".copied"));
    ASSERT_TRUE(copier.kill(SIGKILL));
    const auto exit = copier.wait(10'000);
    ASSERT_TRUE(exit && *exit);
    EXPECT_EQ(**exit, 128 + SIGKILL);
    EXPECT_TRUE(paste("image/png") == testing::read_file(png_path));
}

// Another program taking the selection is counted, and the owner gives way to it.
TEST(ClipboardDisplay, AnotherOwnerReplacesTheCopy) {
    testing::TempDataDir dir;
    auto copier = start_copier(dir.path() / "a.png", "payloads");
    ASSERT_TRUE(copier.wait(30'000));
    auto watch = platform::ClipboardSequence::watch();
    ASSERT_TRUE(watch);
    const auto before = watch->current();
    ASSERT_TRUE(before);
    // xclip stays behind as the new owner: its output goes nowhere, or reading it would never end.
    command_output("printf 'other text' | xclip -selection clipboard -i >/dev/null 2>&1");
    // xclip takes the selection from its background child, after the command has returned.
    std::uint64_t after = *before;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (after == *before && std::chrono::steady_clock::now() < deadline) {
        const auto now = watch->current();
        ASSERT_TRUE(now);
        after = *now;
        if (after == *before) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_GT(after, *before);
    EXPECT_EQ(paste("UTF8_STRING"), "other text");
}

// An owner told the types before the content exists holds the clipboard from then on: TARGETS
// lists the new types (no longer the copy before), a reader of the data waits, and it gets the
// content once it is handed over, or a refusal when the copy fails instead.
TEST(ClipboardDisplay, AnnouncedTypesAreListedBeforeTheContentIsReady) {
    for (const bool handed_over : {true, false}) {
        SCOPED_TRACE(handed_over);
        copy_with_xclip("the copy before");
        auto launch = platform::ClipboardOwnerLaunch::start(copier_owner());
        ASSERT_TRUE(launch) << launch.error().message().en;
        const std::string_view types[] = {kPngType, kBmpType};
        ASSERT_TRUE(launch->announce(types));
        const std::string targets = targets_listing("image/png");
        EXPECT_NE(targets.find("image/bmp"), std::string::npos) << targets;
        EXPECT_EQ(targets.find("UTF8_STRING"), std::string::npos) << targets;

        auto reader = std::async(std::launch::async, [] { return paste("image/png"); });
        // Neither an answer from the copy before nor a refusal: the reader waits for this copy.
        EXPECT_EQ(reader.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
        if (handed_over) {
            const std::vector<platform::ClipboardItem> items{{std::string(kPngType), {'p', 'n', 'g', 1, 2}},
                                                             {std::string(kBmpType), {'b', 'm'}}};
            ASSERT_TRUE(launch->hand_over(items));
            EXPECT_EQ(reader.get(), std::string("png\x01\x02"));
            EXPECT_EQ(paste("image/bmp"), "bm");
        } else {
            // The copy failed: the launch is dropped and the owner is left without content.
            { const auto dropped = std::move(*launch); }
            EXPECT_EQ(reader.get(), "");
            EXPECT_EQ(paste("TARGETS").find("image/png"), std::string::npos);
        }
    }
}

// The PNG is served as soon as its part is handed over, while a reader of the bitmap waits for
// the part that follows; when the copy fails before it, that reader is refused and the clipboard
// is given up.
TEST(ClipboardDisplay, ThePngIsServedBeforeTheBitmapComes) {
    for (const bool bitmap_follows : {true, false}) {
        SCOPED_TRACE(bitmap_follows);
        copy_with_xclip("the copy before");
        auto launch = platform::ClipboardOwnerLaunch::start(copier_owner());
        ASSERT_TRUE(launch) << launch.error().message().en;
        const std::string_view types[] = {kPngType, kBmpType};
        ASSERT_TRUE(launch->announce(types));
        targets_listing("image/png");
        auto bitmap_reader = std::async(std::launch::async, [] { return paste("image/bmp"); });
        const std::vector<platform::ClipboardItem> png{{std::string(kPngType), {'p', 'n', 'g', 0, 7}}};
        ASSERT_TRUE(launch->hand_over_part(png));
        EXPECT_EQ(paste("image/png"), std::string("png\x00\x07", 5));
        EXPECT_EQ(bitmap_reader.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
        if (bitmap_follows) {
            const std::vector<platform::ClipboardItem> bmp{{std::string(kBmpType), {'b', 'm', 9}}};
            ASSERT_TRUE(launch->hand_over(bmp));
            EXPECT_EQ(bitmap_reader.get(), "bm\x09");
            EXPECT_EQ(paste("image/png"), std::string("png\x00\x07", 5));
        } else {
            { const auto dropped = std::move(*launch); }
            EXPECT_EQ(bitmap_reader.get(), "");
            EXPECT_EQ(paste("TARGETS").find("image/png"), std::string::npos);
        }
    }
}

// A part naming a type that was not announced, or one already handed over, is refused: the owner
// gives the clipboard up rather than serve content other than the copy's.
TEST(ClipboardDisplay, APartOutsideTheAnnouncedTypesEndsTheOwner) {
    for (const char* const second : {"text/plain", "image/png"}) {
        SCOPED_TRACE(second);
        copy_with_xclip("the copy before");
        auto launch = platform::ClipboardOwnerLaunch::start(copier_owner());
        ASSERT_TRUE(launch) << launch.error().message().en;
        const std::string_view types[] = {kPngType, kBmpType};
        ASSERT_TRUE(launch->announce(types));
        targets_listing("image/png");
        const std::vector<platform::ClipboardItem> png{{std::string(kPngType), {'p'}}};
        ASSERT_TRUE(launch->hand_over_part(png));
        EXPECT_EQ(paste("image/png"), "p");
        const std::vector<platform::ClipboardItem> odd{{second, {'x'}}};
        EXPECT_FALSE(launch->hand_over(odd));
        EXPECT_EQ(paste("TARGETS").find("image/png"), std::string::npos);
    }
}

// A capture copy puts on the clipboard the very PNG of the payloads and a bitmap holding the
// source's pixels byte for byte, rows top-down (an image whose rows and channels all differ).
TEST(ClipboardDisplay, ACaptureCopyReadsBackExactly) {
    const ClipboardKeeper keeper{.resident = nullptr, .owner = copier_owner()};
    image::BgraImage image;
    image.width = 5;
    image.height = 3;
    for (std::uint32_t y = 0; y < image.height; ++y) {
        for (std::uint32_t x = 0; x < image.width; ++x) {
            const std::uint8_t pixel[] = {static_cast<std::uint8_t>(10 * x + y), static_cast<std::uint8_t>(200 - 30 * y),
                                          static_cast<std::uint8_t>(x * y + 7), static_cast<std::uint8_t>(40 + 50 * x)};
            image.pixels.insert(image.pixels.end(), std::begin(pixel), std::end(pixel));
        }
    }
    const auto expected = build_clipboard_image_payloads(image, std::monostate{}, {}, std::nullopt);
    ASSERT_TRUE(expected);
    ASSERT_TRUE(copy_image_to_clipboard(image, keeper));
    const std::string png = paste("image/png");
    EXPECT_TRUE(png == std::string(expected->png.begin(), expected->png.end()));
    const std::string bmp = paste("image/bmp");
    ASSERT_EQ(bmp.size(), 14u + 124u + image.pixels.size());
    EXPECT_TRUE(bmp.substr(138) == std::string(image.pixels.begin(), image.pixels.end()));
    EXPECT_TRUE(bmp == std::string(expected->bmp.begin(), expected->bmp.end()));
}

// A copy with a place carries it as an exact placement with its scale; a text copy answers the
// text targets.
TEST(ClipboardDisplay, CopiesAtAPointAndText) {
    const ClipboardKeeper keeper{.resident = nullptr, .owner = copier_owner()};
    image::BgraImage image;
    image.width = 3;
    image.height = 2;
    image.pixels.assign(24, 90);
    ASSERT_TRUE(copy_capture_to_clipboard(image, keeper, ExactPlacement{7, -3, 0.5F}));
    const std::string png = paste("image/png");
    const auto placed = read_placement_record(bytes_of(paste("application/x-brivanta-pin-placement")), bytes_of(png));
    ASSERT_TRUE(placed);
    EXPECT_EQ(std::get<ExactPlacement>(placed->placement), (ExactPlacement{7, -3, 0.5F}));

    ASSERT_TRUE(copy_text_to_clipboard("剪贴板 text", keeper));
    EXPECT_EQ(paste("UTF8_STRING"), "剪贴板 text");
    EXPECT_EQ(paste("text/plain"), "剪贴板 text");
    EXPECT_EQ(paste("TARGETS").find("image/png"), std::string::npos);
}

}  // namespace
}  // namespace brivanta::clipboard
