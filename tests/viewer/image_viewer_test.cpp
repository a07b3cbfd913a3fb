/*
 * Drives a whole ImageViewer with real files in a temporary folder, through keys, actions and
 * direct calls, and checks what it presents. Loading, turning, renaming and recycling finish in
 * the background, and their results reach the viewer when the test polls it. A test therefore
 * acts, polls until the expected state or a limit is reached, and then looks at navigation and
 * presentation. Each load carries a generation number, by which late results and outdated requests
 * are told apart from current ones.
 */
#include "viewer/image_viewer.hpp"

#include <chrono>
#include <fstream>
#include <map>

#include <fmt/format.h>

#include <gtest/gtest.h>

#include "image/decode_corpus.hpp"
#include "support/temp_data_dir.hpp"
#include "viewer/page_fixture.hpp"

namespace brivanta::viewer {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Builds a first press with at most the control modifier set. Tests that need a held key set the
// repeat flag themselves.
ui::KeyDownEvent key(std::string name, bool control = false) {
    ui::KeyDownEvent event;
    event.key = std::move(name);
    event.modifiers.control = control;
    return event;
}

// Polls until the viewer shows a file (or failed), as the window's poll does.
void settle(ImageViewer& viewer) {
    // Returns at once when a file is already showing, so it also works after a key that changes
    // nothing. Otherwise 400 rounds of up to 50 ms limit the wait to about 20 s. Running out is
    // not reported here; the caller's own checks then fail.
    for (int i = 0; i < 400 && !std::holds_alternative<ViewerShowing>(viewer.mode()) &&
                    !std::holds_alternative<ViewerFailed>(viewer.mode());
         ++i) {
        (void)viewer.wait_for_worker(50ms);
        (void)viewer.poll();
    }
}

// Polls until the shown pixels are turned `turns` times.
void settle_turns(ImageViewer& viewer, std::uint8_t turns) {
    // Waits on the turns of the presented pixels, because the mode alone does not tell whether a
    // requested turn has arrived.
    for (int i = 0; i < 400 && viewer.presentation().turns != turns; ++i) {
        (void)viewer.wait_for_worker(50ms);
        (void)viewer.poll();
    }
}

// The names separate natural order (b1, b2, b10) from plain text order, which would put b10 before
// b2. Tests declare the folder before the viewer, so the viewer is destroyed first and the files
// outlive it.
struct Folder {
    testing::TempDataDir dir;
    Folder() {
        // Three sizes, so each file is told apart by what is shown.
        image::testing::write_png_file(dir.path() / "b1.png", image::testing::pattern_image(30, 20, true));
        image::testing::write_png_file(dir.path() / "b2.png", image::testing::pattern_image(40, 10, true));
        image::testing::write_png_file(dir.path() / "b10.png", image::testing::pattern_image(50, 60, true));
    }
};

TEST(ImageViewer, StepsThroughTheFolderAndFitsEachImage) {
    Folder folder;
    ImageViewer viewer(folder.dir.path() / "Trash");
    // The area fixes the expected view below: a 40 × 10 image at zoom 1 is centred at (800 - 40) /
    // 2 = 380 and (600 - 10) / 2 = 295.
    viewer.set_area({0, 0, 800, 600});
    viewer.open_path(folder.dir.path() / "b2.png", true);
    settle(viewer);
    EXPECT_EQ(viewer.navigation().position_text(), "2 / 3");
    EXPECT_EQ(viewer.presentation().pixels->width, 40u);
    EXPECT_EQ(viewer.prefetch_target(), folder.dir.path() / "b10.png");
    // Never enlarged: centred at 100 %.
    EXPECT_EQ(viewer.presentation().view, (ImageViewTransform{380, 295, 1}));

    struct Step {
        const char* key;
        const char* position;
        std::uint32_t width;
    };
    // The second "right" is pressed on the last file: the key counts as handled, but the position
    // stays, with no wrap to the first.
    for (const Step s : {Step{"right", "3 / 3", 50}, {"right", "3 / 3", 50}, {"home", "1 / 3", 30}, {"end", "3 / 3", 50},
                         {"left", "2 / 3", 40}}) {
        EXPECT_EQ(viewer.handle_key(key(s.key)), KeyOutcome::Handled);
        settle(viewer);
        EXPECT_EQ(viewer.navigation().position_text(), s.position) << s.key;
        EXPECT_EQ(viewer.presentation().pixels->width, s.width) << s.key;
    }
    // With no panel open and nothing loading, escape asks the window to close.
    EXPECT_EQ(viewer.handle_key(key("escape")), KeyOutcome::Close);
}

TEST(ImageViewer, KeysRotateZoomAndShowTheProperties) {
    Folder folder;
    ImageViewer viewer(folder.dir.path() / "Trash");
    viewer.set_area({0, 0, 800, 600});
    viewer.open_path(folder.dir.path() / "b1.png", true);
    settle(viewer);
    ASSERT_EQ(viewer.handle_key(key("bracketright")), KeyOutcome::Handled);
    settle_turns(viewer, 1);
    EXPECT_EQ(viewer.presentation().pixels->width, 20u);
    EXPECT_EQ(viewer.presentation().pixels->height, 30u);
    // Turns count modulo 4: from 1, two turns to the left go through 0 to 3. Waiting for 3 skips
    // whatever is shown in between.
    viewer.handle_key(key("bracketleft"));
    viewer.handle_key(key("bracketleft"));
    settle_turns(viewer, 3);
    EXPECT_EQ(viewer.presentation().pixels->width, 20u);

    // The small image was fitted at zoom 1.0, so one step gives 1.2. Zooming by hand also ends the
    // fit to the window.
    viewer.handle_key(key("equal"));
    EXPECT_FLOAT_EQ(viewer.presentation().view.zoom, 1.2f);
    EXPECT_FALSE(viewer.presentation().fit_to_window);
    viewer.handle_key(key("0", true));
    EXPECT_FLOAT_EQ(viewer.presentation().view.zoom, 1.0f);

    EXPECT_FALSE(viewer.presentation().properties_open);
    viewer.handle_key(key("i"));
    EXPECT_TRUE(viewer.presentation().properties_open);
    const auto rows = viewer.property_rows();
    const auto shown = std::ranges::find(rows, std::string("Current display dimensions"),
                                         [](const PropertyRow& r) { return r.label.en; });
    ASSERT_NE(shown, rows.end());
    // The 30 × 20 file is at three turns, so the panel reports swapped sides.
    EXPECT_EQ(shown->value.en, "20 × 30 px");
    // A held key must not toggle the panel over and over. The repeat is ignored and the panel
    // stays open for the escape below.
    ui::KeyDownEvent held = key("i");
    held.is_repeat = true;
    EXPECT_EQ(viewer.handle_key(held), KeyOutcome::Ignored);
    EXPECT_EQ(viewer.handle_key(key("escape")), KeyOutcome::Handled); // closes the panel first
    EXPECT_FALSE(viewer.presentation().properties_open);
}

TEST(ImageViewer, EscapeCancelsALoadWhoseLateResultIsThenDropped) {
    Folder folder;
    ImageViewer viewer(folder.dir.path() / "Trash");
    viewer.open_path(folder.dir.path() / "b1.png", true);
    // The test has not polled yet, so the load still counts as pending when escape arrives.
    ASSERT_TRUE(std::holds_alternative<ViewerLoading>(viewer.mode()));
    EXPECT_EQ(viewer.handle_key(key("escape")), KeyOutcome::Handled);
    ASSERT_TRUE(std::holds_alternative<ViewerFailed>(viewer.mode()));
    EXPECT_EQ(std::get<ViewerFailed>(viewer.mode()).message.en, "Loading canceled");
    // Whatever the worker still delivers for it is of the old generation.
    for (int i = 0; i < 10; ++i) {
        (void)viewer.wait_for_worker(50ms);
        (void)viewer.poll();
    }
    // A late result that was accepted would have switched the mode to showing and set an image.
    EXPECT_TRUE(std::holds_alternative<ViewerFailed>(viewer.mode()));
    EXPECT_FALSE(viewer.presentation().image);
    // The load is already canceled, so the second escape has nothing left to stop and closes.
    EXPECT_EQ(viewer.handle_key(key("escape")), KeyOutcome::Close);
}

TEST(ImageViewer, TurnsThePagesOfAMultipageFile) {
    testing::TempDataDir dir;
    const auto bytes = page_fixture::multipage_tiff(5, 10, 8);
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the viewer opens it.
    std::ofstream(dir.path() / "scan.tif", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ImageViewer viewer(dir.path() / "Trash");
    viewer.open_path(dir.path() / "scan.tif", true);
    settle(viewer);
    for (int i = 0; i < 2; ++i) {
        // Each press starts a load of its own and is settled before the next, so the steps go from
        // page 0 to 1 to 2.
        ASSERT_EQ(viewer.handle_key(key("pagedown", true)), KeyOutcome::Handled);
        settle(viewer);
    }
    EXPECT_EQ(viewer.presentation().image->page_index, 2u);
    // Page widths grow by one from 10, so index 2 is 12 wide. The status counts from 1 and says "3
    // / 5".
    EXPECT_EQ(viewer.presentation().pixels->width, 12u);
    EXPECT_NE(viewer.status_text().find("3 / 5"), std::string::npos);

    // The toolbar's page buttons: a press made for an older load does nothing, the last page opens.
    viewer.open_page(4, viewer.navigation().generation - 1);
    // An accepted request would have left the showing mode for a load.
    EXPECT_TRUE(std::holds_alternative<ViewerShowing>(viewer.mode()));
    viewer.open_page(4, viewer.navigation().generation);
    settle(viewer);
    EXPECT_EQ(viewer.presentation().image->page_index, 4u);
}

TEST(ImageViewer, DeleteMovesTheShownFileToTheTrashAndShowsTheNextOne) {
    Folder folder;
    // The trash lies inside the viewed folder, yet it does not count as an entry: the position at
    // the end is "2 / 2".
    const fs::path trash = folder.dir.path() / "Trash";
    ImageViewer viewer(trash);
    viewer.open_path(folder.dir.path() / "b2.png", true);
    settle(viewer);
    // Delete asks the window to confirm; the confirmation moves the file.
    ASSERT_EQ(viewer.handle_key(key("delete")), KeyOutcome::ConfirmRecycle);
    // Asking alone must leave the file in place.
    EXPECT_TRUE(fs::exists(folder.dir.path() / "b2.png"));
    viewer.recycle_shown_file();
    // This loop does not poll, so it shows that the move itself happens without the viewer being
    // polled. It gives up after about 4 s.
    for (int i = 0; i < 400 && !fs::exists(trash / "files" / "b2.png"); ++i) std::this_thread::sleep_for(10ms);
    // The result arrives at the next poll, which opens the neighbour.
    for (int i = 0; i < 400 && viewer.navigation().path != folder.dir.path() / "b10.png"; ++i) {
        (void)viewer.poll();
        std::this_thread::sleep_for(10ms);
    }
    settle(viewer);
    EXPECT_TRUE(fs::exists(trash / "files" / "b2.png"));
    EXPECT_TRUE(fs::exists(trash / "info" / "b2.png.trashinfo"));
    EXPECT_FALSE(fs::exists(folder.dir.path() / "b2.png"));
    // With b2 gone the folder holds b1 and b10, and the viewer went forward to b10, which is 50
    // wide.
    EXPECT_EQ(viewer.navigation().position_text(), "2 / 2");
    EXPECT_EQ(viewer.presentation().pixels->width, 50u);
}

// The CRC of a PNG chunk, bit by bit from its definition (polynomial 0xEDB88320).
std::uint32_t chunk_crc(const std::vector<std::uint8_t>& bytes) {
    // PNG starts the CRC with all bits set and inverts the result at the end.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const std::uint8_t byte : bytes) {
        crc ^= byte;
        // The subtraction yields a mask: all ones if the lowest bit is set, otherwise zero. The
        // polynomial is thus mixed in only for a set bit, without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG whose eXIf chunk records the original date: little-endian TIFF structure, IFD0 holding
// only the pointer to the Exif IFD, which holds DateTimeOriginal.
std::vector<std::uint8_t> photo_with_date(const image::BgraImage& pixels, const std::string& date) {
    // The header gives the byte order "II", the number 42 and the offset 8 of IFD0. Offsets in
    // this block count from its first byte.
    std::vector<std::uint8_t> exif = {'I', 'I', 42, 0, 8, 0, 0, 0};
    const auto u16 = [&exif](std::uint32_t v) { exif.insert(exif.end(), {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)}); };
    // The low half goes first, as little-endian order requires.
    const auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
    // Entry count (2), one entry (12) and the next-IFD offset (4) make 18 bytes, so the Exif IFD
    // that this entry points to starts at 8 + 18 = 26.
    u16(1), u16(34665), u16(4), u32(1), u32(26), u32(0);                          // IFD0 at 8, 18 bytes
    // Again 18 bytes, so the text starts at 26 + 18 = 44. It is longer than the 4-byte value field
    // and is therefore stored by offset. Its count includes the closing zero.
    u16(1), u16(36867), u16(2), u32(static_cast<std::uint32_t>(date.size() + 1)), u32(44), u32(0); // Exif IFD at 26
    exif.insert(exif.end(), date.begin(), date.end());
    exif.push_back(0);
    std::vector<std::uint8_t> png = image::testing::png_file(pixels);
    std::vector<std::uint8_t> chunk = {0, 0, 0, 0, 'e', 'X', 'I', 'f'};
    // PNG numbers are big-endian, unlike the EXIF block inside. The length replaces the four
    // leading zeros and counts the data alone: a 19-character date gives 44 + 20 = 64.
    for (int b = 0; b < 4; ++b) chunk[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(exif.size() >> (24 - 8 * b));
    chunk.insert(chunk.end(), exif.begin(), exif.end());
    // The CRC covers the chunk type and data but not the length, so the first 4 bytes are skipped.
    const std::uint32_t crc = chunk_crc(std::vector<std::uint8_t>(chunk.begin() + 4, chunk.end()));
    for (int b = 0; b < 4; ++b) chunk.push_back(static_cast<std::uint8_t>(crc >> (24 - 8 * b)));
    // The signature takes 8 bytes and the IHDR chunk 25 (length 4, type 4, data 13, CRC 4), which
    // puts the insertion point at 33.
    png.insert(png.begin() + 33, chunk.begin(), chunk.end()); // after the signature and IHDR
    return png;
}

TEST(ImageViewer, ThePropertiesOfAPhotoShowItsSizeAndTheDateItWasTaken) {
    testing::TempDataDir dir;
    const auto bytes = photo_with_date(image::testing::pattern_image(64, 48, true), "2024:05:17 14:03:59");
    std::ofstream(dir.path() / "photo.png", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ImageViewer viewer(dir.path() / "Trash");
    viewer.open_path(dir.path() / "photo.png", true);
    settle(viewer);
    ASSERT_TRUE(std::holds_alternative<ViewerShowing>(viewer.mode()));
    viewer.handle_key(key("i"));
    std::map<std::string, std::string> rows;
    // Rows are collected by label. A missing row later reads as an empty string and fails its
    // comparison.
    for (const PropertyRow& row : viewer.property_rows()) rows[row.label.en] = row.value.en;
    EXPECT_EQ(rows["Normalized dimensions"], "64 × 48 px");
    // From 1024 bytes on the size would be shown in KiB, and the plain "B" text expected next
    // would no longer match.
    ASSERT_LT(bytes.size(), 1024u);
    EXPECT_EQ(rows["Source size"], fmt::format("{} B", bytes.size()));
    EXPECT_EQ(rows["Date taken"], "2024:05:17 14:03:59");
}

TEST(ImageViewer, RenamesTheShownFileAndShowsItUnderItsNewName) {
    Folder folder;
    ImageViewer viewer(folder.dir.path() / "Trash");
    viewer.open_path(folder.dir.path() / "b2.png", true);
    settle(viewer);
    // Waits for the new path first and only then settles, because the old file may still be
    // showing while the rename runs, and settling would return at once.
    const auto wait_for_path = [&](const fs::path& path) {
        for (int i = 0; i < 400 && viewer.navigation().path != path; ++i) {
            (void)viewer.poll();
            std::this_thread::sleep_for(10ms);
        }
        settle(viewer);
    };
    viewer.rename_shown_file("b3.png");
    wait_for_path(folder.dir.path() / "b3.png");
    EXPECT_TRUE(fs::exists(folder.dir.path() / "b3.png"));
    EXPECT_FALSE(fs::exists(folder.dir.path() / "b2.png"));
    EXPECT_EQ(viewer.navigation().position_text(), "2 / 3"); // b1, b3, b10 in natural order
    ASSERT_TRUE(viewer.presentation().notice);
    EXPECT_EQ(viewer.presentation().notice->en, "Renamed");

    // A name another file holds is refused, and the status says why.
    viewer.rename_shown_file("b1.png");
    // The path does not change when a rename is refused, so the wait watches for the pending
    // notice to be replaced.
    for (int i = 0; i < 400 && viewer.presentation().notice && viewer.presentation().notice->en == "Renaming…"; ++i) {
        (void)viewer.poll();
        std::this_thread::sleep_for(10ms);
    }
    // The refusal leaves the shown file, its pixels and the file that holds the name as they were.
    EXPECT_EQ(viewer.navigation().path, folder.dir.path() / "b3.png");
    EXPECT_EQ(viewer.presentation().pixels->width, 40u);
    ASSERT_TRUE(viewer.presentation().notice);
    EXPECT_NE(viewer.presentation().notice->en, "Renamed");
    EXPECT_TRUE(fs::exists(folder.dir.path() / "b1.png"));
}

TEST(ImageViewer, ActionsCloseTheMoreMenuEvenWhenRefusedAndRunOnlyWhenAllowed) {
    Folder folder;
    ImageViewer viewer(folder.dir.path() / "Trash");
    viewer.set_area({0, 0, 800, 600});
    viewer.open_path(folder.dir.path() / "b1.png", true);
    settle(viewer);

    ASSERT_EQ(viewer.run_action(ViewerAction::More), KeyOutcome::Handled);
    EXPECT_TRUE(viewer.presentation().more_menu_open);
    // The first entry: Previous is refused, and still the menu closes.
    EXPECT_FALSE(is_action_enabled(viewer.action_facts(), ViewerAction::Previous));
    // A refused action also returns Handled, so the outcome cannot reveal the refusal. The
    // unchanged position does.
    EXPECT_EQ(viewer.run_action(ViewerAction::Previous), KeyOutcome::Handled);
    EXPECT_FALSE(viewer.presentation().more_menu_open);
    EXPECT_EQ(viewer.navigation().position_text(), "1 / 3");

    // A dialog of the window refuses every action, More too.
    EXPECT_EQ(viewer.run_action(ViewerAction::More, true), KeyOutcome::Handled);
    EXPECT_FALSE(viewer.presentation().more_menu_open);
    // Crop would return CropFile if it were allowed, as the table below shows; Handled means that
    // the dialog blocked it.
    EXPECT_EQ(viewer.run_action(ViewerAction::Crop, true), KeyOutcome::Handled);

    struct Case {
        ViewerAction action;
        KeyOutcome want;
    };
    // The viewer does not carry out these actions itself: it returns an outcome that tells the
    // window what to do.
    for (const Case c : {Case{ViewerAction::Open, KeyOutcome::ChooseImage}, Case{ViewerAction::Crop, KeyOutcome::CropFile},
                         Case{ViewerAction::Tools, KeyOutcome::ToolsFile},
                         Case{ViewerAction::Copy, KeyOutcome::CopyImage}, Case{ViewerAction::CopyFile, KeyOutcome::CopyFile},
                         Case{ViewerAction::Reveal, KeyOutcome::Reveal}, Case{ViewerAction::DragFile, KeyOutcome::DragFile},
                         Case{ViewerAction::Recycle, KeyOutcome::ConfirmRecycle}})
        EXPECT_EQ(viewer.run_action(c.action), c.want) << static_cast<int>(c.action);
    EXPECT_EQ(viewer.run_action(ViewerAction::DragFile, false, true), KeyOutcome::Handled) << "a drag already runs";

    // Zoom to 100 % and back to the fit: the pixels are centred at 1 × either way for this small
    // image, so zoom out first to tell the fit apart.
    viewer.zoom_view(0.5f, 400, 300);
    EXPECT_FALSE(viewer.presentation().fit_to_window);
    viewer.run_action(ViewerAction::ActualSize);
    EXPECT_EQ(viewer.presentation().view.zoom, 1.0f);
    // Zoom is 1.0 before and after this, so the flag is what shows that the fit is back.
    viewer.run_action(ViewerAction::Fit);
    EXPECT_TRUE(viewer.presentation().fit_to_window);

    (void)viewer.run_action(ViewerAction::Next);
    settle(viewer);
    EXPECT_EQ(viewer.navigation().position_text(), "2 / 3");
}

TEST(ImageViewer, TheRecentPanelListsShownFilesAndItsKeysOpenOne) {
    Folder folder;
    ImageViewer viewer(folder.dir.path() / "Trash");
    viewer.set_area({0, 0, 800, 600});
    viewer.open_path(folder.dir.path() / "b1.png", true);
    settle(viewer);
    (void)viewer.handle_key(key("right"));
    settle(viewer);
    // The newest entry comes first: b2, then b1.
    ASSERT_EQ(viewer.recent().entries().size(), 2u);
    EXPECT_EQ(viewer.recent().entries().front().filename(), "b2.png");

    ASSERT_EQ(viewer.handle_key(key("r", true)), KeyOutcome::Handled);
    ASSERT_TRUE(viewer.recent().is_open());
    // While it is open the arrows move its selection instead of stepping the folder.
    EXPECT_EQ(viewer.handle_key(key("down")), KeyOutcome::Handled);
    // One step down from the top entry selects b1.
    EXPECT_EQ(viewer.recent().selected(), 1u);
    EXPECT_EQ(viewer.handle_key(key("enter")), KeyOutcome::Handled);
    EXPECT_FALSE(viewer.recent().is_open());
    settle(viewer);
    EXPECT_EQ(viewer.navigation().path->filename(), "b1.png");
    // Opening a listed file moves it to the front without adding a second entry.
    EXPECT_EQ(viewer.recent().entries().front().filename(), "b1.png");
    EXPECT_EQ(viewer.recent().entries().size(), 2u);
}

TEST(ImageViewer, AnSvgIsRasterisedAgainAtTheAskedSizeOnlyWhileItIsTheSameFile) {
    testing::TempDataDir dir;
    const fs::path svg = dir.path() / "shape.svg";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is opened.
    std::ofstream(svg) << R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="50">)"
                       << R"(<rect x="0" y="0" width="100" height="50" fill="#2040e0"/></svg>)";
    ImageViewer viewer(dir.path() / "Trash");
    viewer.set_area({0, 0, 800, 600});
    viewer.open_path(svg, true);
    settle(viewer);
    ASSERT_TRUE(viewer.presentation().image);
    ASSERT_EQ(viewer.presentation().image->decoded.source_format, image::ImageSourceFormat::Svg);
    EXPECT_TRUE(viewer.svg_size_offered());
    // A request for a new size must name the path, identity and generation of the shown file, so
    // they are noted before asking.
    const auto identity = viewer.presentation().image->identity;
    const std::uint64_t generation = viewer.navigation().generation;

    // A stale generation or another identity is refused.
    EXPECT_FALSE(viewer.rasterize_svg_at({300, 120}, svg, identity, generation + 1));
    auto other = identity;
    // The path and generation stay right here; a different inode alone stands for another file
    // under the same name.
    ++other.inode;
    EXPECT_FALSE(viewer.rasterize_svg_at({300, 120}, svg, other, generation));

    // The two refusals did not start a new load, so the generation noted earlier is still
    // accepted.
    ASSERT_TRUE(viewer.rasterize_svg_at({300, 120}, svg, identity, generation));
    settle(viewer);
    ASSERT_TRUE(viewer.presentation().pixels);
    EXPECT_EQ(viewer.presentation().pixels->width, 300u);
    EXPECT_EQ(viewer.presentation().pixels->height, 120u);
    // The drawing fills the height and is centred: the corners of the wider canvas stay clear.
    EXPECT_EQ(viewer.presentation().pixels->pixels[3], 0);
    // Row 60, column 150 of the 300 wide canvas. The 100 × 50 drawing grows to 240 × 120, leaving
    // 30 clear columns on each side, so the centre lies well inside it.
    const std::size_t centre = (60 * 300 + 150) * 4;
    EXPECT_EQ(viewer.presentation().pixels->pixels[centre + 3], 255);
    // Bytes run blue, green, red, alpha, so offset 2 is the red part of the fill.
    EXPECT_EQ(viewer.presentation().pixels->pixels[centre + 2], 0x20);
}

}  // namespace
}  // namespace brivanta::viewer
