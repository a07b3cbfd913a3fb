/*
 * Checks which edit histories a vector text document may carry, at three stages. A live state is
 * normalized, which drops batches without a net effect; a single raw command is checked in memory;
 * and a stored document is checked in its written form. The stages differ on purpose: what
 * normalizing removes quietly is an error once it is found in a stored document. Small builders
 * make the commands and a state whose entries, undo steps and id clock agree.
 */
#include <gtest/gtest.h>

#include <string>

#include "annotation/document_fixtures.hpp"
#include "annotation/history_rebuild.hpp"
#include "pin/document_snapshot.hpp"
#include "pin/text_pin/vector_text_document.hpp"

namespace brivanta::pin {
namespace {

using annotation::HistoryCommand;

// The arguments alone decide the entry, so an insert and a remove built from the same values
// cancel each other out.
annotation::DocumentEntry entry(annotation::ObjectId id, float x) {
    annotation::DocumentEntry e;
    e.object = annotation::testing::rectangle(x);
    e.id = id;
    return e;
}

HistoryCommand insert(annotation::ObjectId id, float x, std::uint64_t index) {
    return {annotation::InsertCommand{entry(id, x), index}};
}
HistoryCommand remove(annotation::ObjectId id, float x, std::uint64_t index) {
    return {annotation::RemoveCommand{entry(id, x), index}};
}
HistoryCommand batch(std::vector<HistoryCommand> commands) { return {annotation::BatchCommand{std::move(commands)}}; }

// Rectangle 2 stands on the canvas; rectangle 1 was drawn and rubbed out inside one step.
annotation::DocumentHistoryState with_undo(std::vector<HistoryCommand> undo) {
    // The three parts have to fit together: replaying the undo steps must leave rectangle 2 alone
    // at x 30. The clock stands at 2, the highest id handed out, whether or not that object still
    // exists.
    annotation::DocumentHistoryState state;
    state.entries = {entry(2, 30)};
    state.undo_stack = std::move(undo);
    state.id_clock = 2;
    return state;
}

std::string outcome(const core::Result<void>& result) { return result ? "" : result.error().message().zh; }

TEST(VectorTextDocument, BatchesThatAddUpToNothingAreDroppedBeforeWriting) {
    // A step that is nothing but a net-zero batch goes away with it.
    auto only_net_zero = normalize_snapshot_history(with_undo({insert(2, 30, 0), batch({insert(1, 5, 0), remove(1, 5, 0)})}));
    ASSERT_TRUE(only_net_zero) << only_net_zero.error().message().zh;
    ASSERT_EQ(only_net_zero->undo_stack.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<annotation::InsertCommand>(only_net_zero->undo_stack[0].kind));

    // Inside a batch with a real change, only the real change stays.
    auto mixed = normalize_snapshot_history(with_undo({batch({batch({insert(1, 5, 0), remove(1, 5, 0)}), insert(2, 30, 0)})}));
    ASSERT_TRUE(mixed) << mixed.error().message().zh;
    ASSERT_EQ(mixed->undo_stack.size(), 1u);
    // The outer batch stays a batch although only one command is left in it; it is not flattened
    // into a plain insert.
    const auto& kept = std::get<annotation::BatchCommand>(mixed->undo_stack[0].kind);
    ASSERT_EQ(kept.commands.size(), 1u);
    const auto* inserted = std::get_if<annotation::InsertCommand>(&kept.commands[0].kind);
    ASSERT_NE(inserted, nullptr);
    EXPECT_EQ(inserted->entry.id, 2u);
    // Dropping steps must not break the replay: the shortened history still has to rebuild the
    // document.
    EXPECT_TRUE(annotation::rebuild_document_from_history(*mixed));

    // The same on the redo side: rectangle 2 drawn, the net-zero step, both undone.
    annotation::DocumentHistoryState redo_side;
    // The step undone last is at the back and is redone first, so rectangle 2 comes before the
    // net-zero batch. The entries stay empty because both steps are undone, while the clock keeps
    // its 2.
    redo_side.redo_stack = {batch({insert(1, 5, 0), remove(1, 5, 0)}), insert(2, 30, 0)};
    redo_side.id_clock = 2;
    auto redone = normalize_snapshot_history(redo_side);
    ASSERT_TRUE(redone) << redone.error().message().zh;
    ASSERT_EQ(redone->redo_stack.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<annotation::InsertCommand>(redone->redo_stack[0].kind));
}

TEST(VectorTextDocument, AStoredNetZeroBatchOrBadFontIsRefusedWhenRead) {
    const std::array<std::uint32_t, 4> whole{0, 0, 700, 300};
    auto net_zero = stored_document_from_state(with_undo({insert(2, 30, 0), batch({insert(1, 5, 0), remove(1, 5, 0)})}), 700, 300,
                                               whole, std::nullopt);
    // The conversion itself lets the net-zero batch through, so the refusal below comes from the
    // document check alone.
    ASSERT_TRUE(net_zero) << net_zero.error().message().zh;
    EXPECT_EQ(outcome(check_vector_text_document(*net_zero)), "矢量文字原始历史包含净零批次");

    auto sound = stored_document_from_state(with_undo({insert(2, 30, 0)}), 700, 300, whole, std::nullopt);
    ASSERT_TRUE(sound) << sound.error().message().zh;
    EXPECT_EQ(outcome(check_vector_text_document(*sound)), "");

    // Each variant below starts as a copy of the accepted document and gets one defect, so the
    // refusal can only come from that.
    auto tabbed = *sound;
    tabbed.objects[0].style.font_name = "Ari\tal";
    EXPECT_EQ(outcome(check_vector_text_document(tabbed)), "矢量文字文档字体名称含控制字符");
    auto tabbed_step = *sound;
    // Font names inside history steps are checked like those of the objects. U+0085 takes two
    // bytes in UTF-8, so this control character is not found by looking for single bytes below
    // 0x20.
    std::get<WireInsertCommand>(tabbed_step.history->undo[0].kind).object.annotation.style.font_name = "Ari\u0085l";
    EXPECT_EQ(outcome(check_vector_text_document(tabbed_step)), "矢量文字文档字体名称含控制字符");

    auto masked_step = *sound;
    masked_step.history->undo.insert(masked_step.history->undo.begin(), WireCommand{WireCropMaskCommand{}});
    EXPECT_EQ(outcome(check_vector_text_document(masked_step)), "矢量文字历史不能包含裁剪遮罩");
}

TEST(VectorTextDocument, RawStepsAreCheckedBeforeWriting) {
    // Wraps one insert in the given number of batches; nested(0) would be the bare insert.
    const auto nested = [](std::size_t levels) {
        HistoryCommand command = insert(1, 5, 0);
        for (std::size_t i = 0; i < levels; ++i) command = batch({std::move(command)});
        return command;
    };
    const annotation::AnnotationObject same = annotation::testing::rectangle(4);
    struct Case {
        const char* name;
        HistoryCommand command;
        std::string refusal;
    };
    // Eight levels of batches are the deepest accepted nesting. Commands that would change
    // nothing, such as an equal replace or an empty batch, are refused rather than ignored.
    const std::vector<Case> cases = {
        {"an insert", insert(1, 5, 0), ""},
        {"eight batch levels", nested(8), ""},
        {"nine batch levels", nested(9), "矢量文字原始命令过深或过多"},
        {"a crop mask", {annotation::CropMaskCommand{}}, "矢量文字历史不能包含裁剪遮罩"},
        {"a long clip", {annotation::LongClipCommand{}}, "矢量文字历史不能包含长图剪辑"},
        {"an equal replace", {annotation::ReplaceCommand{same, same, 0}}, "矢量文字原始历史包含等值替换"},
        {"an empty clear", {annotation::ClearCommand{}}, "矢量文字原始历史包含空清空命令"},
        {"an empty batch", batch({}), "矢量文字原始历史包含空批次"},
        {"equal order", {annotation::OrderCommand{{1, 2}, {1, 2}}}, "矢量文字原始历史包含等值层序"},
    };
    for (const Case& c : cases) {
        // A fresh counter for each case, because the check counts commands across calls through
        // this reference.
        std::uint64_t counter = 0;
        EXPECT_EQ(outcome(check_raw_vector_command(c.command, counter, 0)), c.refusal) << c.name;
    }
    // One short of the limit: the first insert takes place 8192 and passes, and the same insert is
    // then refused. The counter therefore bounds a whole history, not one command.
    std::uint64_t counter = 8191;
    EXPECT_EQ(outcome(check_raw_vector_command(insert(1, 5, 0), counter, 0)), "");
    EXPECT_EQ(outcome(check_raw_vector_command(insert(1, 5, 0), counter, 0)), "矢量文字原始命令过深或过多");
}

}  // namespace
}  // namespace brivanta::pin
