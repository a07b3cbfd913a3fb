/*
 * Exercises the bookkeeping of files a session has published, using real files in a temporary
 * directory because the functions compare facts kept earlier with what is on disk. A
 * RecordingOutputState is filled by adopting an output and then remembering a GIF made from it;
 * finding, refreshing and taking work on that state. Copies are covered by separate records that
 * carry the mix they were made with. The request tests need no files: they match an answer to a
 * pending request by job handle and by content.
 */
#include <gtest/gtest.h>

#include "recording_window/recording_output_records.hpp"
#include "support/file_text.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::recording_window {
namespace {

// dir must stay the first member: members are initialised in declaration order and the three paths
// are built from dir.path(). Each file gets some text, since an empty one would be refused.
struct Take {
    testing::TempDataDir dir;
    std::filesystem::path source = dir.path() / "take.mp4";
    std::filesystem::path gif = dir.path() / "take.gif";
    std::filesystem::path copy = dir.path() / "copy.mp4";
    Take() {
        testing::write_file(source, "recorded pictures");
        testing::write_file(gif, "GIF89a frames");
        testing::write_file(copy, "mixed copy");
    }
};

TEST(RecordingOutputRecords, TakingAFileRefusesARelativeMissingOrEmptyOne) {
    Take take;
    testing::write_file(take.dir.path() / "empty.mp4", "");
    EXPECT_FALSE(take_published_file("take.mp4"));
    EXPECT_FALSE(take_published_file(take.dir.path() / "missing.mp4"));
    const auto empty = take_published_file(take.dir.path() / "empty.mp4");
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error().message().zh, "本会话发布文件为空，未取得所有权");
    // A failed adoption still keeps the mix the session was written with.
    RecordingOutputState state;
    EXPECT_FALSE(adopt_session_output(state, take.dir.path() / "missing.mp4", {150, 75}));
    EXPECT_FALSE(state.session_output);
    EXPECT_EQ(state.mix, (RecordingMix{150, 75}));
}

TEST(RecordingOutputRecords, ACopyIsReusedOnlyWhileItsMixAndFileAreUnchanged) {
    Take take;
    const CopyJobResult job{take.source, take.source, {100, 200}};
    auto record = make_copy_record(job, take.copy);
    ASSERT_TRUE(record) << record.error().message().en;
    EXPECT_TRUE(copy_record_reusable(*record, take.source, take.source, {100, 200}));
    // The extra "." makes a different path text for the same file, and the record must still be
    // found reusable.
    EXPECT_TRUE(copy_record_reusable(*record, take.dir.path() / "." / "take.mp4", take.source, {100, 200}));
    // One changed mix number, 225 for 200, is enough to lose the match, and so is an absent path
    // in either position.
    EXPECT_FALSE(copy_record_matches(*record, take.source, take.source, {100, 225}));
    EXPECT_FALSE(copy_record_matches(*record, std::nullopt, take.source, {100, 200}));
    EXPECT_FALSE(copy_record_matches(*record, take.source, std::nullopt, {100, 200}));
    // Matching compares the record with the inputs, while reuse also needs the copy on disk. With
    // the copy gone the first stays true and the second turns false.
    std::filesystem::remove(take.copy);
    EXPECT_TRUE(copy_record_matches(*record, take.source, take.source, {100, 200}));
    EXPECT_FALSE(copy_record_reusable(*record, take.source, take.source, {100, 200}));
}

TEST(RecordingOutputRecords, AGifOfTheSessionIsFoundUntilItIsEditedAndDiscardedOnlyWhenUnchanged) {
    Take take;
    RecordingOutputState state;
    ASSERT_TRUE(adopt_session_output(state, take.source, {100, 200}));
    ASSERT_TRUE(remember_session_gif(state, take.source, take.gif));
    EXPECT_EQ(find_session_gif(state, take.source), take.gif);
    EXPECT_FALSE(find_session_gif(state, take.dir.path() / "other.mp4"));
    // The new text has 28 bytes against 13, so the edit changes the size and not just the write
    // time.
    testing::write_file(take.gif, "GIF89a frames edited by hand");
    EXPECT_FALSE(find_session_gif(state, take.source));
    // Re-record: the edited GIF stays on disk, the unchanged recording goes.
    EXPECT_FALSE(take_session_gif(state));
    EXPECT_FALSE(take_session_output(state));
    // Both entries are cleared whether the file was deleted or kept, and both calls gave the same
    // false result, so the disk checks below are what tell the outcomes apart.
    EXPECT_FALSE(state.session_gif);
    EXPECT_FALSE(state.session_output);
    EXPECT_TRUE(std::filesystem::exists(take.gif));
    EXPECT_FALSE(std::filesystem::exists(take.source));
}

TEST(RecordingOutputRecords, SavingOverTheSessionOutputRefreshesItsFactsAndMix) {
    Take take;
    RecordingOutputState state;
    ASSERT_TRUE(adopt_session_output(state, take.source, {100, 200}));
    // This is a copy, taken before the refresh replaces the facts held in the state.
    const auto before = state.session_output->facts;
    // Saved elsewhere: nothing changes.
    ASSERT_TRUE(refresh_outputs_after_save(state, before, take.dir.path() / "elsewhere.mp4", {50, 300}));
    EXPECT_EQ(state.mix, (RecordingMix{100, 200}));
    // The file is rewritten before the refresh, which reads the new facts from disk: 34 bytes
    // instead of 17.
    testing::write_file(take.source, "recorded pictures with the new mix");
    ASSERT_TRUE(refresh_outputs_after_save(state, before, take.source, {50, 300}));
    EXPECT_EQ(state.mix, (RecordingMix{50, 300}));
    EXPECT_EQ(state.session_output->facts.size, std::string("recorded pictures with the new mix").size());
    auto unchanged = owned_output_unchanged(*state.session_output);
    ASSERT_TRUE(unchanged);
    EXPECT_TRUE(*unchanged);
    std::filesystem::remove(take.source);
    const auto gone = refresh_outputs_after_save(state, state.session_output->facts, take.source, {50, 300});
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error().message().zh, "刚保存的成品已不存在");
}

TEST(RecordingOutputRecords, OnlyTheAnswerOfThePendingRequestClearsIt) {
    // Both jobs have the same default content, so only the identity of the handle can tell them
    // apart.
    const auto earlier = std::make_shared<const OutputJob>();
    const auto current = std::make_shared<const OutputJob>();
    const OutputFileFacts replaced{{1, 2, 3, 4}, 10, 20};
    struct Case {
        OutputRequestKind pending;
        OutputJobHandle answering;
        OutputRequestKind answer;
        bool taken;
    };
    // Paths are compared by meaning, so "/out/./a.mp4" answers "/out/a.mp4". A save also has to
    // agree on its facts: the same path with empty facts does not answer a request that carries
    // them.
    const Case cases[] = {
        {ClipboardCopy{}, current, ClipboardCopy{}, true},
        {ClipboardCopy{}, earlier, ClipboardCopy{}, false},
        {ClipboardCopy{}, current, VolumeWriteBack{}, false},
        {SaveTo{"/out/a.mp4", {}}, current, SaveTo{"/out/./a.mp4", {}}, true},
        {SaveTo{"/out/a.mp4", {}}, current, SaveTo{"/out/b.mp4", {}}, false},
        {SaveTo{"/out/a.mp4", replaced}, current, SaveTo{"/out/a.mp4", {}}, false},
        {SaveTo{"/out/a.mp4", replaced}, current, SaveTo{"/out/a.mp4", replaced}, true},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Each case needs a fresh pending request, because a match empties the optional.
        std::optional<PendingOutputRequest> pending = PendingOutputRequest{current, cases[i].pending};
        EXPECT_EQ(take_matching_output_request(pending, cases[i].answering, cases[i].answer), cases[i].taken) << i;
        // A refused answer has to leave the request waiting, or the right answer could no longer
        // be matched.
        EXPECT_EQ(pending.has_value(), !cases[i].taken) << i;
    }
    OutputJobHandle slot = current;
    EXPECT_FALSE(take_if_same_job(slot, earlier));
    EXPECT_EQ(slot, current);
    EXPECT_TRUE(take_if_same_job(slot, current));
    EXPECT_FALSE(slot);
}

TEST(RecordingOutputRecords, ANewGifPathIsReservedInTheRecordingsFolder) {
    testing::TempDataDir dir;
    auto path = reserve_recording_output(dir.path());
    ASSERT_TRUE(path) << path.error().message().en;
    EXPECT_EQ(path->extension(), ".gif");
    // Reserving leaves no file at the returned path.
    EXPECT_FALSE(std::filesystem::exists(*path));
}

}  // namespace
}  // namespace brivanta::recording_window
