/*
 * Tests how pin content is published to a workspace on disk, claimed back, updated without a new
 * snapshot and trimmed to a size limit. The publication tests register a pin, publish through its
 * id, then read the stored record from disk or release the lease and claim the pin to see what a
 * later opening gets. Registration leaves the pin leased, so a claim works only after that lease
 * is released. The refusal tests reuse one pin and also check that nothing was left behind. The
 * trimming tests work on records in memory and need no files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "pin/workspace/document_trimming.hpp"
#include "pin/workspace/pin_lease.hpp"
#include "pin/workspace/pin_records.hpp"
#include "pin/workspace/snapshot_publication.hpp"
#include "pin/workspace/workspace_rows.hpp"
#include "pin/workspace/workspace_store.hpp"
#include "workspace_fixtures.hpp"

namespace brivanta::pin {
namespace {

using testing::WorkspaceFixture;

// Pixels that differ everywhere, so a decoded image that is turned or cut shows it.
image::BgraImage gradient(std::uint32_t width, std::uint32_t height) {
    image::BgraImage image;
    image.width = width;
    image.height = height;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            // One byte per channel, with alpha fixed at 255. The cast keeps the low 8 bits, so at
            // x = 29, y = 19 the third value 203 + 57 = 260 is stored as 4.
            for (const std::uint32_t v : {x, y, x * 7 + y * 3, 255U}) image.pixels.push_back(static_cast<std::uint8_t>(v));
        }
    }
    return image;
}

// Empty for success, so it can both be compared with an expected message and be streamed into a
// failed assertion.
std::string error_text(const auto& result) { return result ? "" : result.error().message().zh; }

// A workspace with one registered pin and the lease that registration took. The fixture is
// declared first and so destroyed last, after the lease held in pin is gone.
struct Registered {
    WorkspaceFixture fixture;
    std::optional<RegisteredPin> pin;
    Registered() {
        auto registered = register_pin_record(fixture.root, {}, testing::placement_at(0), WindowSizing::general);
        // A constructor cannot use the ASSERT macros, because they return from the enclosing
        // function; hence EXPECT.
        EXPECT_TRUE(registered);
        pin = std::move(*registered);
    }
    const std::string& id() const { return pin->record.id; }
    // Loads the workspace from disk on each call, so a test sees what was really saved and not the
    // record cached at registration. It returns a copy because the loaded workspace is a
    // temporary.
    PinRecord stored() const { return *find_pin_record(*open_and_load_pin_workspace(fixture.root), id()); }
};

// A screenshot pin of a 30 x 20 original turned once: its document and processed snapshot are
// 20 x 30, and its processing history says so.
struct TurnedScreenshot {
    image::BgraImage original = gradient(30, 20);
    image::BgraImage snapshot = gradient(20, 30);
    SnapshotUpdate update{.state = WireState{}, .placement = testing::placement_at(5)};
    ScreenshotPinInput input;
    TurnedScreenshot() {
        // The turn is recorded here and again in the processing history's current parameters; the
        // two must agree or publication is refused.
        update.state.turns = 1;
        input.document.width = 20;
        input.document.height = 30;
        WireProcessingHistory history;
        history.original_width = 30;
        history.original_height = 20;
        history.width = 20;
        history.height = 30;
        history.current.turns = 1;
        // Two undo steps, one with default adjustments and one with brightness 20, give the round
        // trip something to lose.
        history.history = WireProcessingStacks{.undo = {{}, {.brightness = 20}}, .redo = {}};
        input.processing_history = history;
        input.style = WirePresentationStyle{};
        // Points into this same object. A copied or moved TurnedScreenshot would still point at
        // the source's image, so tests build it in place and edit it by reference.
        input.original = &original;
    }
};

TEST(ScreenshotPinPublication, PublishesOriginalAndDocumentsThatTheClaimOpens) {
    Registered pin;
    const TurnedScreenshot shot;
    auto published =
        publish_screenshot_pin_snapshot(pin.fixture.root, pin.id(), shot.snapshot, shot.update, WindowSizing::general, shot.input);
    ASSERT_TRUE(published) << error_text(published);
    ASSERT_TRUE(published->original_file);
    const PinRecord stored = pin.stored();
    EXPECT_EQ(stored.original_file, published->original_file);
    EXPECT_EQ(stored.raster_document, shot.input.document);
    EXPECT_EQ(stored.processing_history, shot.input.processing_history);
    // The image file holds the turned snapshot, 20 x 30, while the original file keeps the 30 x 20
    // pixels.
    EXPECT_EQ(read_png_size(pin.fixture.root / "pins" / *stored.image_file).value(), (PixelSize{20, 30}));

    // The registration's lease would otherwise still hold the pin when the claim asks for it.
    release_pin_lease(std::move(pin.pin->lease));
    auto claimed = claim_pin_record(pin.fixture.root, pin.id());
    ASSERT_TRUE(claimed) << error_text(claimed);
    EXPECT_EQ(claimed->base_image.pixels, shot.original.pixels);  // the original, not the turned snapshot
    EXPECT_EQ(claimed->base_path.filename(), *stored.original_file);
    // The document describes no capture source, so the claim has none to rebuild.
    EXPECT_EQ(claimed->capture_source, nullptr);
    release_pin_lease(std::move(claimed->lease));

    // A bitmap afterwards is the whole content again.
    ASSERT_TRUE(publish_pin_bitmap_snapshot(pin.fixture.root, pin.id(), gradient(4, 4), shot.update));
    const PinRecord plain = pin.stored();
    EXPECT_FALSE(plain.original_file || plain.raster_document || plain.processing_history || plain.presentation_style);
}

TEST(ScreenshotPinPublication, RefusesInputsThatDisagreeBeforeWritingAnything) {
    Registered pin;
    // Builds a fresh valid shot for each edit, so edits do not add up; the pin is shared, so each
    // refusal must leave it usable for the next.
    const auto refused = [&](auto edit) {
        TurnedScreenshot shot;
        edit(shot);
        auto published = publish_screenshot_pin_snapshot(pin.fixture.root, pin.id(), shot.snapshot, shot.update,
                                                         WindowSizing::general, shot.input);
        return error_text(published);
    };
    EXPECT_EQ(refused([](auto& s) { s.input.style->shadow_opacity = 1.5f; }), "截图贴图外观必须是规范化参数");
    // Two turns bring the 30 x 20 original back to 30 x 20, which does not fit the 20 x 30
    // document. The history's single turn now disagrees as well, but the original's mismatch is
    // reported first.
    EXPECT_EQ(refused([](auto& s) { s.update.state.turns = 2; }), "截图贴图原图与处理参数、文档尺寸不匹配");
    // Inverting does not alter the size, so only the comparison of the history's current
    // parameters with the pin state can refuse this.
    EXPECT_EQ(refused([](auto& s) { s.input.processing_history->current.invert = true; }),
              "贴图处理历史的当前参数或处理后尺寸与宿主不一致");
    EXPECT_EQ(refused([](auto& s) { s.update.state.zoom = 9; }), "贴图窗口位置、缩放或图像处理参数无效");
    // The description of a capture source without its pixels.
    EXPECT_EQ(refused([](auto& s) {
                  // Makes state, document and original agree at 30 x 20 without a processing
                  // history, so the described source with no pixels behind it is what gets
                  // reported. The snapshot stays 20 x 30, which shows that the source is checked
                  // before the snapshot's size.
                  s.update.state.turns = 0;
                  s.input.processing_history.reset();
                  s.input.document.width = 30;
                  s.input.document.height = 20;
                  s.input.document.history = WireHistory{};
                  CaptureSourceMetadata source;
                  source.version = 1;
                  source.width = 30;
                  source.height = 20;
                  source.content = {0, 0, 30, 20};
                  source.planes = {{0, 0, 30, 20}};
                  s.input.document.capture_source = source;
              }),
              "工作区截图来源与CPU资源不匹配");
    // None of the refusals above may have named an image in the record.
    EXPECT_FALSE(pin.stored().image_file);
    const auto pins = pin.fixture.root / "pins";
    // Either outcome is fine: the directory was never created, or it exists and holds no file.
    EXPECT_TRUE(!std::filesystem::exists(pins) || std::filesystem::is_empty(pins));
}

TEST(ScreenshotPinPublication, CaptureSourceTravelsThroughTheOriginal) {
    Registered pin;
    const image::BgraImage frame = gradient(24, 16);
    // A single plane covers the whole 24 x 16 frame.
    std::vector<SamplingPlane> planes{{ui::RenderImage::from_image(frame), SourceRect{0, 0, 24, 16}}};
    const auto source = build_pin_capture_source(-30, 5, 24, 16, std::nullopt, std::move(planes)).value();
    ScreenshotPinInput input;
    input.document.width = 24;
    input.document.height = 16;
    input.document.history = WireHistory{};
    // The description is derived from the source itself, so document and pixels agree by
    // construction.
    input.document.capture_source = describe_capture_source(*source, SourceRect{0, 0, 24, 16}, std::nullopt).value();
    input.original = &frame;
    // A raw pointer without ownership; the shared pointer above must outlive every publication
    // that uses this input.
    input.source = source.get();
    const SnapshotUpdate update{.state = {}, .placement = testing::placement_at(0)};

    SnapshotUpdate turned = update;
    // A flip keeps the size at 24 x 16, so it is refused only because a pin with a complete
    // capture source may not carry processing parameters.
    turned.state.flip_x = true;
    EXPECT_EQ(error_text(publish_screenshot_pin_snapshot(pin.fixture.root, pin.id(), frame, turned,
                                                         WindowSizing::exact_capture, input)),
              "截图完整来源不能发布旧处理参数或截断两栈");
    // One row short of the 24 x 16 content, with everything else valid.
    EXPECT_EQ(error_text(publish_screenshot_pin_snapshot(pin.fixture.root, pin.id(), gradient(24, 15), update,
                                                         WindowSizing::exact_capture, input)),
              "截图可见兼容帧与固定内容范围不匹配");
    ASSERT_TRUE(publish_screenshot_pin_snapshot(pin.fixture.root, pin.id(), frame, update, WindowSizing::exact_capture, input));
    // The pin was registered with general sizing, so the publication must have changed this.
    EXPECT_EQ(pin.stored().window_sizing, WindowSizing::exact_capture);

    release_pin_lease(std::move(pin.pin->lease));
    auto claimed = claim_pin_record(pin.fixture.root, pin.id());
    ASSERT_TRUE(claimed) << error_text(claimed);
    ASSERT_NE(claimed->capture_source, nullptr);
    // The claim is given only the workspace root and the pin id, so a matching source has to come
    // from the stored files.
    EXPECT_TRUE(capture_source_matches(*input.document.capture_source, *claimed->capture_source));
    EXPECT_EQ(claimed->base_image.pixels, frame.pixels);
}

// A capture pin's input: its frame, the capture source and a document carrying it.
struct CaptureShot {
    image::BgraImage frame = gradient(24, 16);
    std::shared_ptr<const PinCaptureSource> source;
    ScreenshotPinInput input;
    SnapshotUpdate update{.state = {}, .placement = testing::placement_at(0)};
    CaptureShot() {
        std::vector<SamplingPlane> planes{{ui::RenderImage::from_image(frame), SourceRect{0, 0, 24, 16}}};
        // Kept as a member so that the pixels behind input.source live as long as the input that
        // points to them.
        source = build_pin_capture_source(-30, 5, 24, 16, std::nullopt, std::move(planes)).value();
        input.document.width = 24;
        input.document.height = 16;
        input.document.history = WireHistory{};
        input.document.capture_source = describe_capture_source(*source, SourceRect{0, 0, 24, 16}, std::nullopt).value();
        // Points at this object's own frame, so a CaptureShot must be used where it was built and
        // not copied.
        input.original = &frame;
        input.source = source.get();
    }
};

// A save of the same content keeps the archive the record already names (the same file, not
// rewritten) and still publishes a new snapshot; the record opens with it afterwards.
TEST(ScreenshotPinPublication, AnArchiveTheRecordStillNamesIsKept) {
    Registered pin;
    CaptureShot shot;
    auto first = publish_screenshot_pin_snapshot(pin.fixture.root, pin.id(), shot.frame, shot.update,
                                                 WindowSizing::exact_capture, shot.input);
    ASSERT_TRUE(first && first->original_file) << error_text(first);
    const auto archive = pin.fixture.root / "pins" / *first->original_file;
    // Taken between the two saves; an equal name alone would not show that the archive was left
    // unwritten.
    const auto written = std::filesystem::last_write_time(archive);

    // Tells the publisher which archive already holds this content. The name is a hint that counts
    // only while the record still names that file and the file exists, as the next test shows.
    shot.input.published_original = first->original_file;
    auto second = publish_screenshot_pin_snapshot(pin.fixture.root, pin.id(), shot.frame, shot.update,
                                                  WindowSizing::exact_capture, shot.input);
    ASSERT_TRUE(second) << error_text(second);
    EXPECT_EQ(second->original_file, first->original_file);
    // The snapshot gets a new file name even though its pixels are the same.
    EXPECT_NE(second->image_file, first->image_file);
    EXPECT_EQ(std::filesystem::last_write_time(archive), written);
    EXPECT_EQ(pin.stored().original_file, first->original_file);
    EXPECT_EQ(pin.stored().image_file, second->image_file);

    release_pin_lease(std::move(pin.pin->lease));
    // The record now combines the first save's archive with the second save's snapshot, and must
    // still open as a whole.
    auto claimed = claim_pin_record(pin.fixture.root, pin.id());
    ASSERT_TRUE(claimed) << error_text(claimed);
    ASSERT_NE(claimed->capture_source, nullptr);
    EXPECT_EQ(claimed->base_image.pixels, shot.frame.pixels);
}

// An archive the record no longer names (swept when the bitmap replaced it), or whose file went
// away, is written anew rather than leaving the record without its original.
TEST(ScreenshotPinPublication, AnArchiveNoLongerInPlaceIsWrittenAnew) {
    struct Case {
        const char* what;
        // Runs between the two saves and makes the archive name from the first one stale.
        std::function<void(Registered&, const std::string& archive)> between;
    };
    const Case cases[] = {
        {"a plain bitmap replaced the record's content",
         [](Registered& pin, const std::string&) {
             // A fatal assertion in a lambda leaves only the lambda, so the test itself would
             // carry on to the second save.
             ASSERT_TRUE(publish_pin_bitmap_snapshot(pin.fixture.root, pin.id(), gradient(24, 16),
                                                     {.state = {}, .placement = testing::placement_at(0)}));
         }},
        {"the file was removed behind the workspace's back",
         [](Registered& pin, const std::string& archive) {
             // The record goes on naming the archive here, so comparing names is not enough; the
             // publisher has to look for the file.
             std::filesystem::remove(pin.fixture.root / "pins" / archive);
         }},
    };
    for (const auto& c : cases) {
        Registered pin;
        CaptureShot shot;
        auto first = publish_screenshot_pin_snapshot(pin.fixture.root, pin.id(), shot.frame, shot.update,
                                                     WindowSizing::exact_capture, shot.input);
        ASSERT_TRUE(first && first->original_file) << c.what;
        c.between(pin, *first->original_file);
        // Passed on although it is stale by now, as by a caller that does not know what happened
        // in between.
        shot.input.published_original = first->original_file;
        auto second = publish_screenshot_pin_snapshot(pin.fixture.root, pin.id(), shot.frame, shot.update,
                                                      WindowSizing::exact_capture, shot.input);
        ASSERT_TRUE(second && second->original_file) << c.what << ": " << error_text(second);
        // Looks for the file rather than for a particular name, because either a new name or the
        // old one written again would do.
        EXPECT_TRUE(std::filesystem::is_regular_file(pin.fixture.root / "pins" / *second->original_file)) << c.what;
        release_pin_lease(std::move(pin.pin->lease));
        auto claimed = claim_pin_record(pin.fixture.root, pin.id());
        ASSERT_TRUE(claimed) << c.what << ": " << error_text(claimed);
        EXPECT_EQ(claimed->base_image.pixels, shot.frame.pixels) << c.what;
    }
}

// A save over the stored snapshot changes the record's window values and status only; a record
// without its snapshot in place, or with other image adjustments stored, is left for a
// publication, with nothing written.
TEST(PinUpdateKeepingSnapshot, StoresTheWindowOverTheSnapshotOrLeavesItToAPublication) {
    struct Case {
        const char* what;
        std::function<void(Registered&, const std::string& snapshot)> before;
        // The value the call is expected to return: true when the update was stored, false when a
        // publication is needed.
        bool kept;
    };
    const Case cases[] = {
        {"the snapshot in place", [](Registered&, const std::string&) {}, true},
        {"the snapshot's file removed",
         [](Registered& pin, const std::string& snapshot) { std::filesystem::remove(pin.fixture.root / "pins" / snapshot); },
         false},
        {"other adjustments stored",
         [](Registered& pin, const std::string&) {
             // Changes the stored adjustments without a new snapshot. The update below carries
             // default adjustments, so it no longer agrees with the record and is left alone.
             WireState brighter;
             brighter.brightness = 12;
             ASSERT_TRUE(save_pin_placement(pin.fixture.root, pin.id(), brighter, testing::placement_at(0),
                                            SizingChoice::keep));
         },
         false},
    };
    for (const auto& c : cases) {
        Registered pin;
        auto published = publish_pin_bitmap_snapshot(pin.fixture.root, pin.id(), gradient(24, 16),
                                                     {.state = {}, .placement = testing::placement_at(0)});
        ASSERT_TRUE(published) << c.what << ": " << error_text(published);
        c.before(pin, published->image_file);
        // Read after the case's own change, so any later difference can only come from the call
        // under test.
        const auto before = pin.stored();
        const auto revision = open_and_load_pin_workspace(pin.fixture.root)->revision;

        WireState state;
        // Zoom belongs to the window values, so changing it does not count as another image
        // adjustment and the snapshot can stay.
        state.zoom = 2.0F;
        auto kept = store_pin_update_keeping_snapshot(
            pin.fixture.root, pin.id(), {.state = state, .placement = testing::placement_at(7), .closed = true},
            SizingChoice::general);
        // Leaving the work to a publication is not an error: the result is a success that holds
        // false.
        ASSERT_TRUE(kept) << c.what << ": " << error_text(kept);
        EXPECT_EQ(*kept, c.kept) << c.what;
        const auto after = pin.stored();
        // Holds in both outcomes, because this call never replaces the snapshot.
        EXPECT_EQ(after.image_file, before.image_file) << c.what;
        if (c.kept) {
            EXPECT_EQ(after.status, kPinStatusClosed) << c.what;
            EXPECT_EQ(after.placement, testing::placement_at(7)) << c.what;
            EXPECT_EQ(after.state.zoom, 2.0F) << c.what;
        } else {
            EXPECT_EQ(after, before) << c.what;
            // The unchanged revision shows that the workspace was not saved again, not merely that
            // this record came out equal.
            EXPECT_EQ(open_and_load_pin_workspace(pin.fixture.root)->revision, revision) << c.what;
        }
    }
}

TEST(PinClaim, ARecordWhoseFilesNoLongerFitItsDocumentIsRefusedAndLeftFree) {
    Registered pin;
    TurnedScreenshot shot;
    ASSERT_TRUE(publish_screenshot_pin_snapshot(pin.fixture.root, pin.id(), shot.snapshot, shot.update,
                                                WindowSizing::general, shot.input));
    // Turning the pin back without its processing history is refused by the save's validation.
    WireState upright = shot.update.state;
    // Without a turn the 20 x 30 document implies a 20 x 30 original, while the history records 30
    // x 20.
    upright.turns = 0;
    EXPECT_EQ(error_text(save_pin_placement(pin.fixture.root, pin.id(), upright, shot.update.placement, SizingChoice::keep)),
              "贴图处理历史的版本或源图尺寸与宿主不一致");
    // An original replaced behind the workspace's back (the turned snapshot in its place).
    const PinRecord stored = pin.stored();
    // The original file now holds 20 x 30 pixels. Turned once they give 30 x 20, which does not
    // fit the 20 x 30 document, so the claim is refused.
    std::filesystem::copy_file(pin.fixture.root / "pins" / *stored.image_file, pin.fixture.root / "pins" / *stored.original_file,
                               std::filesystem::copy_options::overwrite_existing);
    release_pin_lease(std::move(pin.pin->lease));
    EXPECT_EQ(error_text(claim_pin_record(pin.fixture.root, pin.id())), "截图贴图原图与处理参数、文档尺寸不匹配");
    // A failed claim must not keep the pin leased, or it could not be opened again once its files
    // are put right.
    EXPECT_FALSE(is_pin_in_use(pin.fixture.root, pin.id()));
}

TEST(TextPinPublication, TextDocumentMustMatchTheSnapshotWithoutAdjustments) {
    Registered pin;
    const image::BgraImage snapshot = gradient(40, 30);
    WireTextDocument text;
    text.width = 40;
    text.height = 30;
    text.history = WireTextHistory{};
    const SnapshotUpdate update{.state = {}, .placement = testing::placement_at(0)};
    // One message covers both a size mismatch and image adjustments, so each case below breaks
    // just one of the two.
    constexpr std::string_view kMismatch = "纯文字来源与贴图快照尺寸或图像处理状态不匹配";

    WireTextDocument wider = text;
    wider.width = 41;
    EXPECT_EQ(error_text(publish_pin_snapshot(pin.fixture.root, pin.id(), snapshot, update, WindowSizing::general, wider)),
              kMismatch);
    SnapshotUpdate brighter = update;
    // The sizes match again here; the adjustment alone is refused.
    brighter.state.brightness = 10;
    EXPECT_EQ(error_text(publish_pin_snapshot(pin.fixture.root, pin.id(), snapshot, brighter, WindowSizing::general, text)),
              kMismatch);
    // One pixel over the side limit. At 65,536 pixels in all it is far below the 32 million limit,
    // so only the side can be the reason, and no text document is involved.
    EXPECT_EQ(error_text(publish_pin_snapshot(pin.fixture.root, pin.id(), gradient(65536, 1), update,
                                              WindowSizing::general, std::nullopt)),
              "贴图快照超过 65535 单边或 3200 万像素限制");

    // The same pin accepts a valid publication after the three refusals.
    auto published = publish_pin_snapshot(pin.fixture.root, pin.id(), snapshot, update, WindowSizing::general, text);
    ASSERT_TRUE(published) << error_text(published);
    EXPECT_EQ(pin.stored().text_document, text);
}

// A record whose raster history holds `steps` undo steps of 200 KB each, beside a processing
// history of 5 undo and 2 redo steps.
PinRecord heavy_record(std::size_t steps) {
    // Only the id and the two documents are filled in, since trimming needs neither files nor a
    // saved workspace.
    PinRecord record;
    record.id = "pin-heavy";
    WireRasterDocument document;
    document.width = 30;
    document.height = 20;
    WireHistory history;
    for (std::size_t i = 0; i < steps; ++i) {
        WireObject note;
        note.tool = "text";
        note.text = std::string(200'000, static_cast<char>('a' + i));
        // Ids start at 1 and rise with age order, oldest first, so a test can tell from the ids
        // which steps were dropped.
        history.undo.push_back({WireInsertCommand{.index = 0, .object = {.id = i + 1, .annotation = note}}});
    }
    document.history = history;
    record.raster_document = document;
    WireProcessingHistory processing;
    // Default adjustments take up little room, so dropping them alone cannot bring four 200 KB
    // steps under the limit.
    processing.history = WireProcessingStacks{.undo = std::vector<WireAdjustments>(5), .redo = std::vector<WireAdjustments>(2)};
    record.processing_history = processing;
    return record;
}

TEST(PinDocumentTrim, ProcessingStepsGoBeforeAnnotationSteps) {
    PinWorkspace workspace;
    // Four steps hold 800,000 bytes of text against a limit of 524,288. Three would still hold
    // 600,000, so a second step must go, which leaves 400,000.
    workspace.pins.push_back(heavy_record(4));
    ASSERT_TRUE(trim_pin_documents_to_size(workspace, "pin-heavy"));
    const PinRecord& trimmed = workspace.pins[0];
    EXPECT_TRUE(trimmed.processing_history->history->undo.empty());
    EXPECT_TRUE(trimmed.processing_history->history->redo.empty());
    // Two 200 KB steps fit under 512 KiB; the oldest two went.
    const auto& undo = trimmed.raster_document->history->undo;
    ASSERT_EQ(undo.size(), 2u);
    // Steps 1 and 2 were removed from the front, so the oldest one left has id 3.
    EXPECT_EQ(std::get<WireInsertCommand>(undo[0].kind).object.id, 3u);
    EXPECT_LE(pin_documents_json(trimmed).size(), kMaxPinDocumentsBytes);

    PinWorkspace light;
    light.pins.push_back(heavy_record(1));
    ASSERT_TRUE(trim_pin_documents_to_size(light, "pin-heavy"));
    // One step of 200,000 bytes fits from the start, so even the steps that would go first are
    // kept.
    EXPECT_EQ(light.pins[0].processing_history->history->undo.size(), 5u);  // nothing to drop

    PinWorkspace unfit;
    unfit.pins.push_back(heavy_record(0));
    WireObject huge;
    huge.text = std::string(600'000, 'z');
    // The text sits in a current object, not in the history. Trimming drops only history steps, so
    // 600,000 bytes stay above the limit and the call fails rather than lose visible content.
    unfit.pins[0].raster_document->objects.push_back(huge);
    EXPECT_EQ(error_text(trim_pin_documents_to_size(unfit, "pin-heavy")), "单张图片贴图文档超过大小限制");
    // An unknown id is an error of its own, not a trim with nothing to do.
    EXPECT_EQ(error_text(trim_pin_documents_to_size(unfit, "pin-other")), "当前贴图记录不存在");
}

}  // namespace
}  // namespace brivanta::pin
