/*
 * Exercises the long-clip commands that act on an annotation editor, where a clip belongs to the
 * document and edits to it go through the undo history. A clip is first attached with
 * init_document_long_clip, which leaves no undo step; the band, edge, restore and reset commands
 * then need that clip to be there. Their results have three outcomes: an error with a message,
 * success with false for no change, and success with true for one new undo step. The tests compare
 * clip, undo stack and change counter to tell these apart.
 */
#include "long_clip/long_clip_commands.hpp"

#include <gtest/gtest.h>

#include "annotation/history.hpp"

namespace brivanta::long_clip {
namespace {

annotation::AnnotationEditor editor_of(std::uint32_t width, std::uint32_t height) {
    const annotation::EditorRect canvas{0, 0, width, height};
    return annotation::new_annotation_editor(canvas, canvas);
}

// Both kinds of success give the same empty text, so a caller that must tell "changed" from "no
// change" has to read the bool itself.
std::string refusal_of(const core::Result<bool>& r) { return r ? std::string() : r.error().message().zh; }

TEST(LongClipCommands, InitialisingIsNoStepAndHappensOnce) {
    auto editor = editor_of(60, 900);
    const LongClip clip = new_long_clip(60, 900, false).value();
    // The 61-wide clip is refused against a 60-wide canvas and leaves nothing behind, otherwise
    // the first real initialisation on the next line could not report a change.
    EXPECT_EQ(refusal_of(init_document_long_clip(editor, new_long_clip(61, 900, false).value())), "长图剪辑的原图尺寸与编辑画布不一致");
    ASSERT_TRUE(init_document_long_clip(editor, clip).value());
    EXPECT_TRUE(editor.document.undo_stack.empty());
    EXPECT_FALSE(annotation::document_undo(editor.document));  // no undo takes the clip away
    EXPECT_FALSE(init_document_long_clip(editor, clip).value());  // the same clip again: no change
    LongClip other = clip;
    // One differing field is enough: the equal clip above counts as no change, while this one
    // would replace a clip already in place and is refused.
    other.cross_start = 5;
    EXPECT_EQ(refusal_of(init_document_long_clip(editor, other)), "已有内容或历史的文档不能重新初始化长图剪辑");

    // A document with history but no objects refuses as well.
    auto used = editor_of(60, 900);
    annotation::document_execute_command(used.document, {annotation::LongClipCommand{std::nullopt, std::nullopt}});
    EXPECT_EQ(refusal_of(init_document_long_clip(used, clip)), "已有内容或历史的文档不能重新初始化长图剪辑");
}

TEST(LongClipCommands, EveryEditIsOneUndoStep) {
    auto editor = editor_of(60, 900);
    ASSERT_TRUE(init_document_long_clip(editor, new_long_clip(60, 900, false).value()));
    // The cuts and cross fields hold the state expected after the step. Steps run on one editor
    // and build on each other, so their order matters.
    struct Step {
        const char* what;
        std::function<core::Result<bool>(annotation::AnnotationEditor&)> run;
        std::vector<ClipCut> cuts;
        std::pair<std::uint32_t, std::uint32_t> cross;
    };
    // Cuts are half-open, sorted and merged. Setting the edges to 300..880 asks for a leading cut
    // of 0..300, which absorbs 0..20 and joins 250..400 into 0..400, while the tail becomes
    // 880..900. Restoring index 1 then drops 700..900, the second cut in the list, not the cut
    // that covers row 1.
    const Step steps[] = {
        {"cut", [](auto& e) { return cut_long_clip_band(e, 0, 10); }, {{0, 10}}, {0, 60}},
        {"touching cut", [](auto& e) { return cut_long_clip_band(e, 10, 20); }, {{0, 20}}, {0, 60}},
        {"interior cut", [](auto& e) { return cut_long_clip_band(e, 250, 400); }, {{0, 20}, {250, 400}}, {0, 60}},
        {"edges swallow it", [](auto& e) { return set_long_clip_edges(e, 300, 880, 4, 51); }, {{0, 400}, {880, 900}}, {4, 51}},
        {"keep", [](auto& e) { return keep_long_clip_band(e, 500, 700); }, {{0, 500}, {700, 900}}, {4, 51}},
        {"restore", [](auto& e) { return restore_long_clip_cut_at(e, 1); }, {{0, 500}}, {4, 51}},
        {"reset", [](auto& e) { return reset_long_clip(e); }, {}, {0, 60}},
    };
    // Holds the initial clip first, so seen[i] is the state after i steps and the undo loop can
    // expect seen[i - 1].
    std::vector<LongClip> seen{*editor.document.long_clip};
    for (const Step& s : steps) {
        const std::uint64_t counter = editor.change_counter;
        ASSERT_TRUE(s.run(editor).value()) << s.what;
        EXPECT_EQ(editor.document.long_clip->cuts, s.cuts) << s.what;
        EXPECT_EQ(std::pair(editor.document.long_clip->cross_start, editor.document.long_clip->cross_end), s.cross) << s.what;
        // The counter moves by exactly one even when a step merges several cuts or changes cuts
        // and cross range together.
        EXPECT_EQ(editor.change_counter, counter + 1) << s.what;
        seen.push_back(*editor.document.long_clip);
    }
    EXPECT_EQ(editor.document.undo_stack.size(), std::size(steps));
    for (std::size_t i = seen.size() - 1; i > 0; --i) {
        ASSERT_TRUE(annotation::document_undo(editor.document));
        EXPECT_EQ(*editor.document.long_clip, seen[i - 1]) << i;
    }
    // After the undo loop the clip is back at its initial state, so a single redo must give the
    // result of the first step, the cut 0..10.
    annotation::document_redo(editor.document);
    EXPECT_EQ(*editor.document.long_clip, seen[1]);
}

TEST(LongClipCommands, NoChangeAndRefusalsLeaveTheHistoryAlone) {
    auto editor = editor_of(60, 900);
    ASSERT_TRUE(init_document_long_clip(editor, new_long_clip(60, 900, false).value()));
    ASSERT_TRUE(cut_long_clip_band(editor, 100, 200).value());
    // A copy taken with the cut 100..200 in place, so a case that dropped or rebuilt that cut
    // would show up.
    const auto before = editor.document.long_clip;
    const std::size_t steps = editor.document.undo_stack.size();
    struct Case {
        const char* what;
        std::function<core::Result<bool>(annotation::AnnotationEditor&)> run;
        const char* refusal;  // empty: succeeds without a change
    };
    // Keeping 0..900 is no change although 100..200 is cut: keeping removes what lies outside the
    // band and gives nothing back inside it. The last case retains the 60 × 900 size and flips
    // only the direction, with a cross range of 0..900 to suit, so it gets past the size check and
    // reaches the refusal about direction.
    const Case cases[] = {
        {"empty band", [](auto& e) { return cut_long_clip_band(e, 10, 10); }, ""},
        {"restore past the cuts", [](auto& e) { return restore_long_clip_cut_at(e, 5); }, ""},
        {"keep everything", [](auto& e) { return keep_long_clip_band(e, 0, 900); }, ""},
        {"same edges", [](auto& e) { return set_long_clip_edges(e, 0, 900, 0, 60); }, ""},
        {"reversed keep", [](auto& e) { return keep_long_clip_band(e, 100, 50); }, "仅保留的长图区间为空或超出原图"},
        {"cut everything", [](auto& e) { return cut_long_clip_band(e, 0, 900); }, "剪辑后必须至少保留一个像素"},
        {"cut past the end", [](auto& e) { return cut_long_clip_band(e, 0, 901); }, "剪辑范围必须在原图内且不能反向或为空"},
        {"another size", [](auto& e) { return apply_long_clip_command(e, new_long_clip(60, 899, false).value()); },
         "长图剪辑的原图尺寸与编辑画布不一致"},
        {"another axis", [](auto& e) { return apply_long_clip_command(e, LongClip{{}, 0, 900, 60, 900, true}); },
         "长图剪辑不能在编辑命令中更换原图尺寸或方向"},
    };
    for (const Case& c : cases) {
        const auto r = c.run(editor);
        if (*c.refusal) EXPECT_EQ(refusal_of(r), c.refusal) << c.what;
        else EXPECT_FALSE(r.value()) << c.what;
        EXPECT_EQ(editor.document.long_clip, before) << c.what;
        EXPECT_EQ(editor.document.undo_stack.size(), steps) << c.what;
    }
    editor.watermark.input_text = "typing";  // an edit in progress
    EXPECT_EQ(refusal_of(cut_long_clip_band(editor, 300, 400)), "请先完成或取消当前编辑，再调整长图剪辑");
    editor.watermark.input_text.reset();
    // This editor never had a clip attached, so even a valid band is refused.
    auto bare = editor_of(60, 900);
    EXPECT_EQ(refusal_of(cut_long_clip_band(bare, 300, 400)), "当前文档没有长图剪辑");
}

}  // namespace
}  // namespace brivanta::long_clip
