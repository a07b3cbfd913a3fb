#include "viewer/viewer_worker.hpp"

#include <chrono>
#include <fstream>

#include <gtest/gtest.h>

#include "image/decode_corpus.hpp"
#include "image/gif_fixture.hpp"
#include "support/temp_data_dir.hpp"
#include "viewer/page_fixture.hpp"

namespace brivanta::viewer {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

void write_bytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The next delivery of the worker, waited for up to a generous bound.
ViewerDelivery next_delivery(ViewerWorker& worker, std::vector<ViewerDelivery>& pending) {
    while (pending.empty()) {
        if (!worker.wait_for_delivery(20s)) ADD_FAILURE() << "no delivery";
        for (auto& d : worker.take_deliveries()) pending.push_back(std::move(d));
    }
    ViewerDelivery first = std::move(pending.front());
    pending.erase(pending.begin());
    return first;
}

// The next frame the worker delivers, passing over the playback's state changes (the last one
// seen is kept in `state`).
PixelsDelivery next_frame(ViewerWorker& worker, std::vector<ViewerDelivery>& pending, AnimationState* state = nullptr) {
    for (;;) {
        ViewerDelivery d = next_delivery(worker, pending);
        if (auto* frame = std::get_if<PixelsDelivery>(&d)) return std::move(*frame);
        const auto& changed = std::get<AnimationStateDelivery>(d);
        if (state) *state = changed.state;
    }
}

TEST(ViewerWorker, LoadsTheFileWithItsFolderInNaturalOrderAndTurnsIt) {
    testing::TempDataDir dir;
    const auto picture = image::testing::pattern_image(3, 2, true);
    for (const char* name : {"img10.png", "img2.png", "img1.png"}) image::testing::write_png_file(dir.path() / name, picture);
    write_bytes(dir.path() / "notes.txt", {'x'});

    ViewerWorker worker;
    worker.submit(LoadRequest{4, {.path = dir.path() / "img2.png", .list_folder = true}});
    std::vector<ViewerDelivery> pending;
    const auto loaded = std::get<LoadDelivery>(next_delivery(worker, pending));
    EXPECT_EQ(loaded.generation, 4u);
    ASSERT_TRUE(loaded.image->folder);
    const auto& folder = *loaded.image->folder;
    ASSERT_EQ(folder.paths.size(), 3u);
    EXPECT_EQ(folder.paths[0].filename(), "img1.png");
    EXPECT_EQ(folder.paths[1].filename(), "img2.png");
    EXPECT_EQ(folder.paths[2].filename(), "img10.png");
    EXPECT_EQ(folder.current, 1u);
    EXPECT_EQ(loaded.image->decoded.pixels.pixels, picture.pixels);

    worker.submit(RotateRequest{4, 3});
    const auto rotated = std::get<PixelsDelivery>(next_delivery(worker, pending));
    EXPECT_EQ(rotated.turns, 3);
    ASSERT_EQ(rotated.pixels->width, 2u);
    ASSERT_EQ(rotated.pixels->height, 3u);
    // Three clockwise turns put the top-right source pixel (2, 0) at the top left.
    EXPECT_TRUE(std::equal(rotated.pixels->pixels.begin(), rotated.pixels->pixels.begin() + 4, picture.pixels.begin() + 8));
}

TEST(ViewerWorker, OpensTheAskedPageOfAMultipageFile) {
    testing::TempDataDir dir;
    write_bytes(dir.path() / "scan.tif", page_fixture::multipage_tiff(5, 6, 4));
    ViewerWorker worker;
    worker.submit(LoadRequest{1, {.path = dir.path() / "scan.tif", .page = 2}});
    std::vector<ViewerDelivery> pending;
    const auto loaded = std::get<LoadDelivery>(next_delivery(worker, pending));
    ASSERT_TRUE(loaded.image->pages);
    EXPECT_EQ(loaded.image->pages->count(), 5u);
    EXPECT_EQ(loaded.image->page_index, 2u);
    EXPECT_EQ(loaded.image->decoded.width, 8u);
    EXPECT_EQ(loaded.image->decoded.pixels.pixels[6], page_fixture::page_red(2));
}

TEST(ViewerWorker, PlaysAnAnimationFrameByFrameAndStopsWithTheWindow) {
    using image::gif_fixture::animated_gif;
    image::gif_fixture::GifFile file(animated_gif(4, 3, image::gif_fixture::four_frames(), 0));
    auto worker = std::make_unique<ViewerWorker>();
    worker->submit(LoadRequest{9, {.path = file.path}});
    std::vector<ViewerDelivery> pending;
    const auto loaded = std::get<LoadDelivery>(next_delivery(*worker, pending));
    EXPECT_TRUE(loaded.animated);
    std::vector<std::uint64_t> frames;
    while (frames.size() < 6) {
        const auto frame = next_frame(*worker, pending);
        ASSERT_TRUE(frame.frame);
        EXPECT_EQ(frame.frame->delay_centiseconds, 10);
        frames.push_back(frame.frame->frame_index);
    }
    EXPECT_EQ(frames, (std::vector<std::uint64_t>{0, 1, 2, 3, 0, 1})); // it loops for ever

    // Paused, a step shows the next frame only; a restart plays from the first frame again. A
    // frame made as the pause arrived may still come: the last one delivered is the one shown.
    worker->submit(PlayRequest{9, PlayControl::Pause});
    std::uint64_t shown = frames.back();
    AnimationState state = AnimationState::Playing;
    const auto take = [&](ViewerDelivery& d) {
        if (auto* frame = std::get_if<PixelsDelivery>(&d)) shown = frame->frame->frame_index;
        else state = std::get<AnimationStateDelivery>(d).state;
    };
    for (auto& d : pending) take(d);
    pending.clear();
    while (worker->wait_for_delivery(500ms))
        for (auto& d : worker->take_deliveries()) take(d);
    EXPECT_EQ(state, AnimationState::Paused);
    worker->submit(PlayRequest{9, PlayControl::Step});
    const auto stepped = next_frame(*worker, pending);
    EXPECT_EQ(stepped.frame->frame_index, (shown + 1) % 4);
    EXPECT_EQ(stepped.frame->state, AnimationState::Paused);
    EXPECT_FALSE(worker->wait_for_delivery(300ms)); // and stays there
    worker->submit(PlayRequest{9, PlayControl::Restart});
    const auto restarted = next_frame(*worker, pending, &state);
    EXPECT_EQ(restarted.frame->frame_index, 0u);
    EXPECT_EQ(state, AnimationState::Playing);
    worker.reset(); // joins the thread mid-animation
}

TEST(ViewerWorker, AFrameThatWaitsForTheUserHoldsUntilContinueAndAPlayOnceAnimationEnds) {
    using image::gif_fixture::GifFrame;
    // Red waits for the user with no delay of its own, green follows; no loop block: played once.
    const std::vector<GifFrame> frames{{0, 0, 4, 3, std::vector<GifPixelType>(12, 0), 1, NO_TRANSPARENT_COLOR, 0, true},
                                       {0, 0, 4, 3, std::vector<GifPixelType>(12, 1), 1, NO_TRANSPARENT_COLOR, 1}};
    image::gif_fixture::GifFile file(image::gif_fixture::animated_gif(4, 3, frames, std::nullopt));
    ViewerWorker worker;
    worker.submit(LoadRequest{3, {.path = file.path}});
    std::vector<ViewerDelivery> pending;
    ASSERT_TRUE(std::get<LoadDelivery>(next_delivery(worker, pending)).animated);
    const auto first = next_frame(worker, pending);
    EXPECT_EQ(first.frame->frame_index, 0u);
    EXPECT_TRUE(first.frame->user_input);
    EXPECT_EQ(first.frame->state, AnimationState::WaitingForInput);
    EXPECT_FALSE(worker.wait_for_delivery(300ms)); // never due by time

    // Play keeps it waiting; Continue shows the next frame at once.
    worker.submit(PlayRequest{3, PlayControl::Play});
    AnimationState state = AnimationState::Loading;
    const auto played = next_delivery(worker, pending);
    EXPECT_EQ(std::get<AnimationStateDelivery>(played).state, AnimationState::WaitingForInput);
    worker.submit(PlayRequest{3, PlayControl::Continue});
    const auto second = next_frame(worker, pending, &state);
    EXPECT_EQ(second.frame->frame_index, 1u);
    EXPECT_FALSE(second.frame->user_input);
    EXPECT_EQ(second.frame->state, AnimationState::Playing);
    EXPECT_EQ(std::get<AnimationStateDelivery>(next_delivery(worker, pending)).state, AnimationState::Ended);
    // Continue on a frame that does not wait does nothing.
    worker.submit(PlayRequest{3, PlayControl::Continue});
    EXPECT_FALSE(worker.wait_for_delivery(300ms));
}

TEST(ViewerWorker, ReportsAFileItCannotOpen) {
    testing::TempDataDir dir;
    write_bytes(dir.path() / "broken.png", {0x89, 'P', 'N', 'G', 1, 2, 3});
    ViewerWorker worker;
    worker.submit(LoadRequest{2, {.path = dir.path() / "broken.png"}});
    std::vector<ViewerDelivery> pending;
    const auto failed = std::get<FailureDelivery>(next_delivery(worker, pending));
    EXPECT_EQ(failed.generation, 2u);
    EXPECT_FALSE(failed.message.en.empty());
}

// A folder of `count` pictures 300 × 200 (larger than a thumbnail), loaded at its first entry.
std::vector<fs::path> load_folder(ViewerWorker& worker, const fs::path& dir, int count, std::vector<ViewerDelivery>& pending) {
    std::vector<fs::path> paths;
    for (int i = 0; i < count; ++i) {
        paths.push_back(dir / ("p" + std::to_string(100 + i) + ".png"));
        image::testing::write_png_file(paths.back(), image::testing::pattern_image(300, 200, true));
    }
    worker.submit(LoadRequest{1, {.path = paths[0], .list_folder = true}});
    const auto loaded = std::get<LoadDelivery>(next_delivery(worker, pending));
    // The shown image comes with its own thumbnail.
    EXPECT_TRUE(loaded.thumbnail && loaded.thumbnail->width == 256 && loaded.thumbnail->height == 170);
    return paths;
}

ThumbnailRequest batch_of(const std::vector<fs::path>& paths, std::uint64_t revision) {
    ThumbnailRequest batch{1, revision, {}, 0};
    for (std::size_t i = 0; i < paths.size(); ++i) batch.entries.emplace_back(i, paths[i]);
    return batch;
}

TEST(ViewerWorker, ABatchMakesAtMostThirteenThumbnailsForItsOwnRevisionOnly) {
    testing::TempDataDir dir;
    ViewerWorker worker;
    std::vector<ViewerDelivery> pending;
    const auto paths = load_folder(worker, dir.path(), 20, pending);
    worker.submit(batch_of(paths, 1));
    worker.submit(batch_of(paths, 2)); // supersedes the first before or while it runs
    worker.submit(ThumbnailRequest{7, 3, {{0, paths[0]}}, 0}); // of another load: ignored
    std::vector<std::uint64_t> indexes;
    while (indexes.size() < 13 && worker.wait_for_delivery(20s))
        for (auto& d : worker.take_deliveries()) {
            const auto& thumbnail = std::get<ThumbnailDelivery>(d);
            EXPECT_EQ(thumbnail.revision, 2u);
            EXPECT_EQ(thumbnail.image->width, 256u);
            indexes.push_back(thumbnail.index);
        }
    EXPECT_EQ(indexes, (std::vector<std::uint64_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_FALSE(worker.wait_for_delivery(300ms));
}

TEST(ViewerWorker, ARegionRequestStopsTheThumbnailBatch) {
    testing::TempDataDir dir;
    ViewerWorker worker;
    std::vector<ViewerDelivery> pending;
    const auto paths = load_folder(worker, dir.path(), 13, pending);
    worker.submit(batch_of(paths, 1));
    worker.submit(RegionRequest{1, {0, 0, 10, 10}, 10, 10, 0});
    // Whatever the batch made before is dropped with it; the region is answered (no preview
    // here, so with no pixels) and nothing of the batch follows.
    const auto region = std::get<RegionDelivery>(next_delivery(worker, pending));
    EXPECT_EQ(region.pixels, nullptr);
    EXPECT_FALSE(worker.wait_for_delivery(300ms));
    for (auto& d : worker.take_deliveries()) ADD_FAILURE() << "late delivery " << d.index();
}

}  // namespace
}  // namespace brivanta::viewer
