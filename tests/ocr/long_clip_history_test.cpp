/*
 * Checks that a history entry counts as a long clip edit when it is one or holds one at any depth
 * of nested batches.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ocr/long_clip_history.hpp"

namespace brivanta::ocr {
namespace {

using namespace annotation;

HistoryCommand batch_of(std::vector<HistoryCommand> commands) { return {BatchCommand{std::move(commands)}}; }

TEST(LongClipHistory, FoundAtAnyDepthOfBatches) {
    const HistoryCommand clip{LongClipCommand{}};
    const HistoryCommand insert{InsertCommand{}};
    const HistoryCommand replace{ReplaceCommand{}};
    const HistoryCommand remove{RemoveCommand{}};
    EXPECT_TRUE(history_entry_has_long_clip_edit(clip));
    // The clip is the second item of the inner batch, itself the second of the outer, so looking
    // at first items or one level only would miss it.
    EXPECT_TRUE(history_entry_has_long_clip_edit(batch_of({insert, batch_of({replace, clip})})));
    EXPECT_FALSE(history_entry_has_long_clip_edit(batch_of({})));
    for (const auto& command : {insert, replace, remove, batch_of({insert, batch_of({remove})})}) {
        EXPECT_FALSE(history_entry_has_long_clip_edit(command));
    }
}

}  // namespace
}  // namespace brivanta::ocr
