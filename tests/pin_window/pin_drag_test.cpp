// Drag-out files and the pins of dropped files: which files the sweep removes, and where the
// dropped files open.
#include <gtest/gtest.h>

#include <fstream>

#include "pin_window/pin_drag.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::pin_window {
namespace {

// Checks the file and placement side of pin dragging without opening a window. The sweep runs over
// a temporary folder of entries with set ages, names and kinds; writing a drag-out file is checked
// against what lands on disk; the places of dropped files are plain arithmetic on paths and a
// start point. The cases share no state.
TEST(PinDragOut, SweepRemovesOnlyOldDragOutFiles) {
    testing::TempDataDir folder;
    const auto dir = folder.path();
    const auto now = std::filesystem::file_time_type::clock::now();
    const auto make = [&](const std::string& name, std::chrono::hours age) {
        std::ofstream(dir / name) << "x";
        std::filesystem::last_write_time(dir / name, now - age);
    };
    make("pin-drag-1-1.png", std::chrono::hours(30));   // old: goes
    make("pin-drag-1-2.png", std::chrono::hours(2));    // recent: stays
    make("pin-drag-1-3.jpg", std::chrono::hours(30));   // another name: stays
    make("other-1.png", std::chrono::hours(30));        // another name: stays
    std::filesystem::create_directory(dir / "pin-drag-dir.png");
    std::filesystem::last_write_time(dir / "pin-drag-dir.png", now - std::chrono::hours(30));
    make("target.txt", std::chrono::hours(30));
    // The link points to a file 30 hours old, so a sweep that followed links would take it for an
    // old drag-out file.
    std::filesystem::create_symlink(dir / "target.txt", dir / "pin-drag-link.png");

    sweep_pin_drag_out_files(dir, now - std::chrono::hours(24));

    EXPECT_FALSE(std::filesystem::exists(dir / "pin-drag-1-1.png"));
    for (const char* kept : {"pin-drag-1-2.png", "pin-drag-1-3.jpg", "other-1.png", "pin-drag-dir.png", "target.txt"}) {
        EXPECT_TRUE(std::filesystem::exists(dir / kept)) << kept;
    }
    // exists() would follow the link and report on its target; is_symlink looks at the link
    // itself.
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "pin-drag-link.png"));
}

TEST(PinDragOut, FileIsNamedForTheProcessInTheDragOutFolder) {
    testing::TempDataDir folder;
    image::BgraImage image;
    image.width = 2;
    image.height = 1;
    // Two pixels of four bytes each, as the 2 × 1 size requires.
    image.pixels = {1, 2, 3, 255, 4, 5, 6, 255};
    auto file = write_pin_drag_out_file(folder.path(), image);
    ASSERT_TRUE(file) << file.error().message().en;
    EXPECT_EQ(file->path.parent_path(), std::filesystem::canonical(folder.path() / "drag-out"));
    const std::string name = file->path.filename().string();
    // The closing dash ends the process id, so 12 does not pass for 123.
    EXPECT_TRUE(name.starts_with("pin-drag-" + std::to_string(::getpid()) + "-")) << name;
    EXPECT_TRUE(name.ends_with(".png")) << name;
    EXPECT_EQ(file->png.size(), std::filesystem::file_size(file->path));
}

TEST(PinDrop, TenFilesOpenEightPinsInACascade) {
    std::vector<std::filesystem::path> paths;
    // Only names: the test creates none of these files.
    for (int i = 0; i < 10; ++i) paths.emplace_back("/tmp/f" + std::to_string(i) + ".png");
    const auto places = dropped_pin_places(paths, 300, -40);
    ASSERT_EQ(places.size(), 8u);
    for (std::size_t i = 0; i < places.size(); ++i) {
        EXPECT_EQ(places[i].path, paths[i]);
        // Steps start at one, so the first pin opens at (324, -16) and the eighth at (492, 152).
        EXPECT_EQ(places[i].x, 300 + 24 * static_cast<std::int32_t>(i + 1));
        EXPECT_EQ(places[i].y, -40 + 24 * static_cast<std::int32_t>(i + 1));
    }
    EXPECT_TRUE(dropped_pin_places({}, 0, 0).empty());
}

} // namespace
} // namespace brivanta::pin_window
