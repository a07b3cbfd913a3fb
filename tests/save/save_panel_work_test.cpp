/*
 * Drives the logic behind the save panel without a window. Opening a panel queues two jobs, one
 * that encodes the image to learn its size and one for the thumbnail. submit checks the fields,
 * asks first if the target exists, and otherwise queues a write of the bytes already encoded. The
 * fixture supplies the panel's hooks for background work, posted calls and the final outcome, and
 * each hook just stores what it gets, so a test can look at the state between two steps. The last
 * two tests cover the numbering of copies and the thumbnail scaling.
 */
#include "save/save_panel_work.hpp"

#include <deque>

#include <gtest/gtest.h>

#include "save/save_thumbnail.hpp"
#include "settings/ui_language.hpp"
#include "support/file_text.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::save {
namespace {

using testing::read_file;
using testing::write_file;

// Background jobs wait in a queue until the test runs them, so every interleaving is chosen here.
class SavePanelWorkTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings::resolve_ui_language(settings::UiLanguage::english);
        auto image = std::make_shared<image::BgraImage>();
        image->width = 4;
        image->height = 3;
        image->pixels.assign(4 * 3 * 4, 200);
        image_ = image;
    }

    // Reads the stored rules from data_ each time, so a second panel in the same test starts from
    // what the first one saved. The hooks capture the fixture, which must outlive the panel.
    std::shared_ptr<SavePanelWork> open(std::optional<std::filesystem::path> source = std::nullopt) {
        SavePanelWork::Setup setup;
        setup.places = {data_.path(), "/home/user/Pictures/Lumetra"};
        setup.image = image_;
        setup.source_path = std::move(source);
        const auto loaded = load_save_file(setup.places);
        setup.rules = loaded.rules;
        setup.baseline = loaded.baseline;
        // A job does its slow part when called and returns a second function, the part meant for
        // the UI thread.
        setup.background = [this](std::function<std::function<void()>()> job) { jobs_.push_back(std::move(job)); };
        setup.post = [this](std::function<void()> fn) { posted_.push_back(std::move(fn)); };
        setup.on_finish = [this](std::optional<SaveOutcome> outcome) { outcomes_.push_back(std::move(outcome)); };
        return SavePanelWork::create(std::move(setup));
    }
    // Runs the oldest job and then its continuation, as the UI thread would.
    void run_one() {
        // The queue must not be empty. The job is taken out before it runs because its
        // continuation may queue another, as a restarted estimate does.
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        job()();
    }
    // Also runs jobs queued by earlier continuations. Posted functions come last, so a job queued
    // by one of them waits for the next call.
    void run_all() {
        while (!jobs_.empty()) run_one();
        while (!posted_.empty()) {
            auto fn = std::move(posted_.front());
            posted_.pop_front();
            fn();
        }
    }
    // The template differs from the default, so a test can tell whether it was stored. The typed
    // name decides the file: "a" gives a.png, not shot_4.png. The final false says no text is
    // being composed.
    PanelFields fields(const std::string& name) const {
        return {out_.path().string(), "shot_{width}", "yyyyMMdd", name, false};
    }

    testing::TempDataDir data_;
    testing::TempDataDir out_;
    std::shared_ptr<const image::BgraImage> image_;
    std::deque<std::function<std::function<void()>()>> jobs_;
    std::deque<std::function<void()>> posted_;
    // One entry per call of on_finish; an empty one means the panel closed without saving.
    std::vector<std::optional<SaveOutcome>> outcomes_;
};

TEST_F(SavePanelWorkTest, SavingBeforeTheEncodingIsReadyWritesNothing) {
    auto panel = open();
    panel->submit(fields("a"));
    EXPECT_EQ(panel->status().en, "The image is still encoding; please wait before saving.");
    EXPECT_TRUE(panel->estimate_pending());
    run_all();
    EXPECT_FALSE(panel->estimate_pending());
    ASSERT_TRUE(panel->encoded_bytes());
    // The refused save is not kept for later: the encoding has finished by now, and still no file
    // appears until submit is called again.
    EXPECT_FALSE(std::filesystem::exists(out_.path() / "a.png"));
    panel->submit(fields("a"));
    run_all();
    ASSERT_EQ(outcomes_.size(), 1u);
    ASSERT_TRUE(outcomes_[0]);
    EXPECT_EQ(outcomes_[0]->path, out_.path() / "a.png");
    EXPECT_FALSE(outcomes_[0]->warning);
    // The very bytes of the estimate are what was written.
    const auto& bytes = *panel->encoded_bytes();
    EXPECT_EQ(read_file(out_.path() / "a.png"), std::string(bytes.begin(), bytes.end()));
}

TEST_F(SavePanelWorkTest, ChangesDuringAnEncodingCauseExactlyOneMoreRun) {
    auto panel = open();
    ASSERT_EQ(jobs_.size(), 2u);  // the estimate and the thumbnail
    // rules() gives access to the panel's own rules, and restart_estimate has to follow for a
    // change to reach the encoding.
    panel->rules().encoding.format = image::ImageFormat::Jpeg;
    panel->restart_estimate();
    panel->rules().encoding.format = image::ImageFormat::Bmp;
    panel->restart_estimate();
    EXPECT_EQ(jobs_.size(), 2u);  // nothing new while one runs
    run_one();                    // the stale estimate: dropped, one new run starts
    EXPECT_TRUE(panel->estimate_pending());
    EXPECT_FALSE(panel->encoded_bytes());
    run_all();
    EXPECT_FALSE(panel->estimate_pending());
    ASSERT_TRUE(panel->encoded_bytes());
    // A BMP file begins with "B", so the last of the two changes won and JPEG was skipped.
    EXPECT_EQ(panel->encoded_bytes()->at(0), 'B');
    // Opening counts as generation 1 and the two restarts make it 3, although just two encodings
    // ran.
    EXPECT_EQ(panel->estimate_generation(), 3u);
    ASSERT_TRUE(panel->thumbnail());
    EXPECT_EQ(panel->thumbnail()->width, 4u);
}

TEST_F(SavePanelWorkTest, AnExistingFileAsksThenKeepsBothUnderTheNextFreeNumber) {
    auto panel = open();
    run_all();
    write_file(out_.path() / "a.png", "old");
    write_file(out_.path() / "a (2).png", "old 2");
    panel->submit(fields("a"));
    EXPECT_EQ(panel->status().en, "A file with this name exists; choose to replace it or keep both.");
    EXPECT_EQ(panel->pending_overwrite(), out_.path() / "a.png");
    // a.png and a (2).png are both taken, so the copy becomes a (3).png and neither old file is
    // touched.
    panel->keep_both();
    run_all();
    ASSERT_EQ(outcomes_.size(), 1u);
    EXPECT_EQ(outcomes_[0]->path, out_.path() / "a (3).png");
    EXPECT_EQ(read_file(out_.path() / "a.png"), "old");
}

TEST_F(SavePanelWorkTest, ReplacingOverwritesOnlyWhenAsked) {
    auto panel = open();
    run_all();
    write_file(out_.path() / "a.png", "old");
    panel->submit(fields("a.jpg"));  // an image extension is replaced by the format's
    panel->replace_existing();
    // The write is still waiting in the queue here, which makes the saving state visible before
    // run_all finishes it.
    EXPECT_TRUE(panel->saving());
    EXPECT_FALSE(panel->fields_enabled());
    EXPECT_FALSE(panel->request_close());  // refused while saving
    run_all();
    ASSERT_EQ(outcomes_.size(), 1u);
    EXPECT_NE(read_file(out_.path() / "a.png"), "old");
    panel->cancel();  // a second finish finds no callback
    run_all();
    EXPECT_EQ(outcomes_.size(), 1u);
}

TEST_F(SavePanelWorkTest, TheSourceFileIsNeverTheTarget) {
    auto panel = open(out_.path() / "Photo.PNG");
    run_all();
    // "photo" becomes photo.png and is still matched with Photo.PNG, so letter case is ignored. No
    // such file was created, so the check rests on the path and not on what is on disk.
    panel->submit(fields("photo"));
    EXPECT_EQ(panel->status().en, "Use a new file name to keep the original image");
    EXPECT_TRUE(jobs_.empty());
}

TEST_F(SavePanelWorkTest, AFailedWriteKeepsThePanelOpenAndASecondSaveWorks) {
    auto panel = open();
    run_all();
    write_file(out_.path() / "blocker", "a file where the folder should be");
    auto blocked = fields("a");
    // A folder cannot be made below a regular file, so this write fails whatever rights the user
    // has.
    blocked.folder = (out_.path() / "blocker" / "sub").string();
    panel->submit(blocked);
    run_all();
    EXPECT_TRUE(panel->status().en.starts_with("Save failed: ")) << panel->status().en;
    EXPECT_TRUE(panel->fields_enabled());
    // A failed write does not count as a finish, so the callback is still unused for the second
    // save.
    EXPECT_TRUE(outcomes_.empty());
    panel->submit(fields("a"));
    run_all();
    ASSERT_EQ(outcomes_.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(out_.path() / "a.png"));
}

TEST_F(SavePanelWorkTest, RememberStoresTheRulesOtherwiseOnlyTheFolder) {
    const settings::SettingsPlaces places{data_.path(), "/home/user/Pictures/Lumetra"};
    auto panel = open();
    run_all();
    panel->submit(fields("a"));
    run_all();
    auto stored = load_save_file(places);
    // The folder is recorded even without remember, while the stored template stays at its
    // default.
    EXPECT_EQ(stored.recent_folders, std::vector<std::filesystem::path>{out_.path()});
    EXPECT_EQ(stored.rules.filename_template, default_file_name_template());

    auto remembering = open();
    run_all();
    remembering->remember() = true;
    remembering->submit(fields("b"));
    run_all();
    stored = load_save_file(places);
    EXPECT_EQ(stored.rules.filename_template, "shot_{width}");
    EXPECT_EQ(stored.rules.directory, out_.path());
}

TEST_F(SavePanelWorkTest, InvalidInputIsShownAndNothingStarts) {
    auto panel = open();
    run_all();
    auto bad = fields("a");
    bad.name_template = "{nope}";
    panel->submit(bad);
    EXPECT_EQ(panel->status().en, "Supported: {date}, {date:format}, {time}, {width}, {height}");
    panel->submit(fields("CON"));
    EXPECT_EQ(panel->status().en, "The file name can't be a reserved Windows device name or end with a dot or space");
    // While composing is set, submit starts nothing, even though the other fields are valid.
    auto composing = fields("a");
    composing.composing = true;
    panel->submit(composing);
    EXPECT_TRUE(jobs_.empty());
    // Closing is allowed because no save is running, and it reports the empty outcome checked
    // below.
    EXPECT_TRUE(panel->request_close());
    run_all();
    ASSERT_EQ(outcomes_.size(), 1u);
    EXPECT_FALSE(outcomes_[0]);
}

TEST(KeepBothPath, NumbersFromTwoAndRefusesOddNames) {
    testing::TempDataDir dir;
    // a.png does not exist here and the answer is still number 2: the function looks for a free
    // copy name and does not ask whether the original is there.
    EXPECT_EQ(*keep_both_path(dir.path() / "a.png"), dir.path() / "a (2).png");
    EXPECT_EQ(keep_both_path(dir.path() / "noext").error().message().en, "Invalid file extension");
    // Fills 2 to 10000, the whole range tried, so the next call has no number left.
    for (int n = 2; n <= 10000; ++n) write_file(dir.path() / ("a (" + std::to_string(n) + ").png"), "");
    EXPECT_EQ(keep_both_path(dir.path() / "a.png").error().message().en,
              "Too many files with this name; change the file name");
}

TEST(SaveThumbnail, FitsIn960By600WithoutEnlarging) {
    image::BgraImage large;
    large.width = 4000;
    large.height = 3000;
    large.pixels.assign(std::size_t{4000} * 3000 * 4, 90);
    // The smaller ratio wins: 960 / 4000 = 0.24 and 600 / 3000 = 0.2, so both sides shrink by 0.2
    // to 800 × 600.
    const auto thumbnail = make_save_thumbnail(large);
    EXPECT_EQ(thumbnail.width, 800u);
    EXPECT_EQ(thumbnail.height, 600u);
    EXPECT_EQ(thumbnail.pixels[1234], 90);
    image::BgraImage small;
    small.width = 100;
    small.height = 50;
    small.pixels.assign(100 * 50 * 4, 1);
    EXPECT_EQ(make_save_thumbnail(small).width, 100u);
    // A 4 × 1 ramp halved: each destination samples between two sources at its centre.
    image::BgraImage ramp;
    ramp.width = 2000;
    ramp.height = 1;
    ramp.pixels.resize(2000 * 4);
    // Sets the first byte of each pixel to 0 or 100 in turn, so neighbouring sources differ and a
    // blend of two can be told from a plain copy.
    for (std::uint32_t x = 0; x < 2000; ++x) ramp.pixels[x * 4] = static_cast<std::uint8_t>(x % 2 ? 100 : 0);
    const auto half = make_save_thumbnail(ramp);
    ASSERT_EQ(half.width, 960u);
    // Destination 0 samples at (0.5) × 2000 / 960 − 0.5 = 0.5417: 0 × 0.4583 + 100 × 0.5417.
    EXPECT_EQ(half.pixels[0], 54);
}

}  // namespace
}  // namespace brivanta::save
