/*
 * Checks what can be done with a finished take: describing its file to the clipboard and copying
 * it to another path. The clipboard test works on a path string alone. The save test records
 * generated frames into a temporary directory, stops the session, waits for its output and
 * compares the saved copy with that output byte for byte.
 */
#include <gtest/gtest.h>

#include <thread>

#include "recording_window/take_actions.hpp"
#include "support/file_text.hpp"
#include "support/media_probe.hpp"
#include "support/moving_bars_frames.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::recording_window {
namespace {

std::string text_of(const platform::ClipboardItem& item) { return {item.bytes.begin(), item.bytes.end()}; }

TEST(TakeActions, TheClipboardHoldsTheFileAsAFileList) {
    // The space and the "#" show the two encodings apart: a URI needs %20 and %23, since a bare
    // "#" would start a fragment, while the plain text entry keeps the path as it is.
    const auto items = take_clipboard_items("/tmp/takes/Recording 1 #2.mp4");
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0].mime_type, "text/uri-list");
    EXPECT_EQ(text_of(items[0]), "file:///tmp/takes/Recording%201%20%232.mp4\r\n");
    EXPECT_EQ(items[1].mime_type, "x-special/gnome-copied-files");
    EXPECT_EQ(text_of(items[1]), "copy\nfile:///tmp/takes/Recording%201%20%232.mp4");
    EXPECT_EQ(text_of(items[2]), "/tmp/takes/Recording 1 #2.mp4");
}

TEST(TakeActions, SaveAsWritesACompleteCopyThatReplacesTheTarget) {
    testing::TempDataDir dir;
    auto session = recording::create_recording_session(
        {{0, 0, 64, 48}, 30, false, false, {}, true, {}, dir.path() / "take.mp4"},
        [](const core::DesktopRect&, std::uint32_t w, std::uint32_t h) -> core::Result<std::unique_ptr<recording::FrameSource>> {
            return std::make_unique<testing::MovingBarsFrames>(w, h);
        });
    ASSERT_TRUE(session);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    (*session)->request_stop();
    // The output path comes from the result of the wait, so the copy starts only after the session
    // has reported its end.
    auto take = (*session)->wait();
    ASSERT_TRUE(take) << take.error().message().en;
    const auto target = dir.path() / "kept" / "copy.mp4";
    std::filesystem::create_directories(target.parent_path());
    // An existing file of other content makes the comparison below prove replacement and not mere
    // creation.
    testing::write_file(target, "older file");
    ASSERT_TRUE(save_take_as(take->output, target));
    EXPECT_EQ(testing::read_file(target), testing::read_file(take->output));
    const auto streams = testing::probe_streams(target);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].codec_name, "h264");
    EXPECT_EQ(streams[0].width, 64);
    // Nothing is left beside it, and a missing take writes nothing.
    EXPECT_EQ(testing::entries_except(target.parent_path(), "copy.mp4"), std::vector<std::string>{});
    EXPECT_FALSE(save_take_as(dir.path() / "gone.mp4", dir.path() / "kept" / "other.mp4"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "kept" / "other.mp4"));
}

}  // namespace
}  // namespace brivanta::recording_window
