/*
 * Checks that a search for a long-clip command looks inside nested batches and reports false for
 * lists without one, including empty ones.
 */
#include <gtest/gtest.h>

#include "annotation/document.hpp"
#include "annotation/history.hpp"

namespace brivanta::annotation {
namespace {

HistoryCommand batch(std::vector<HistoryCommand> commands) { return {BatchCommand{std::move(commands)}}; }

TEST(CommandsContainLongClip, SearchesBatchesAtAnyDepth) {
    const HistoryCommand order{OrderCommand{}};
    const HistoryCommand clip{LongClipCommand{}};
    struct Case {
        const char* name;
        std::vector<HistoryCommand> commands;
        bool want;
    };
    // In the deep case an order command precedes the clip, so the search must continue past
    // members that do not match as well as descend.
    const Case cases[] = {
        {"empty", {}, false},
        {"top level", {order, clip}, true},
        {"three batches deep", {order, batch({order, batch({batch({order, clip})})})}, true},
        {"batches without one", {batch({order, batch({})}), order}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(commands_contain_long_clip(c.commands), c.want);
    }
}

}  // namespace
}  // namespace brivanta::annotation
