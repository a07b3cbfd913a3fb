/*
 * Exercises the four text fields that trim a clip's edges, from typed text to the cuts in the
 * document. Fields are filled from a clip, edits change only their texts and mark the view as
 * being in trim entry, and a commit checks all four together before it touches the clip. While
 * that mark is set other band commands are refused; a successful commit or a cancel clears it.
 */
#include "long_clip/clip_trim_fields.hpp"

#include <gtest/gtest.h>

#include "annotation/history.hpp"
#include "long_clip/clip_actions.hpp"
#include "long_clip/long_clip_commands.hpp"

namespace brivanta::long_clip {
namespace {

LongClipView view_of(std::uint32_t width, std::uint32_t height) {
    const annotation::EditorRect canvas{0, 0, width, height};
    LongClipView view{annotation::new_annotation_editor(canvas, canvas), {}, {}, {1000, 800, 1}, std::nullopt};
    // EXPECT is used because googletest's ASSERT macros need a function returning void. The clip
    // is put into the editor first, since the fit works on the view's clip.
    EXPECT_TRUE(init_document_long_clip(view.editor, new_long_clip(width, height, false).value()));
    fit_long_clip_view(view);
    return view;
}

TEST(ClipTrimFields, ShowTypeAndCommitTheFourEdges) {
    LongClipView view = view_of(100, 5000);
    ASSERT_TRUE(set_long_clip_edges(view.editor, 300, 4800, 10, 90).value());
    ClipTrimFields fields = new_clip_trim_fields(*view.editor.document.long_clip);
    // Each text is the number of pixels removed at its edge, not a coordinate: the end 4800 of
    // 5000 shows as 200 and the cross end 90 of 100 as 10.
    EXPECT_EQ(fields.texts, (std::array<std::string, 4>{"300", "10", "200", "10"}));
    struct Case {
        std::array<std::string, 4> texts;
        const char* error;  // none: applied
    };
    // The failing cases come first and all run on the same fields, so each also shows that a
    // refused commit can be followed by another try. 2500 + 2500 uses up all 5000 rows and 60 + 40
    // all 100 columns, while 2499 + 2500 leaves just row 2499.
    const Case cases[] = {
        {{"300", "10", "-5", "10"}, "请输入非负整数像素"},
        {{"300", "10", "2.5", "10"}, "请输入非负整数像素"},
        {{"2500", "10", "2500", "10"}, "四边裁剪后必须至少保留 1 × 1 像素"},
        {{"300", "60", "200", "40"}, "四边裁剪后必须至少保留 1 × 1 像素"},
        {{"2499", "10", "2500", "10"}, nullptr},
    };
    for (const Case& c : cases) {
        for (std::size_t i = 0; i < 4; ++i) edit_clip_trim_field(fields, i, c.texts[i], view);
        EXPECT_TRUE(view.state.trim_entry_active);
        EXPECT_EQ(commit_clip_trim_fields(fields, view), c.error == nullptr) << c.texts[0] << " " << c.texts[2];
        if (c.error) {
            EXPECT_EQ(fields.error->zh, c.error);
            EXPECT_EQ(fields.texts, c.texts);  // the typed values stay
        }
    }
    EXPECT_FALSE(view.state.trim_entry_active);
    EXPECT_EQ(view.editor.document.long_clip->cuts, (std::vector<ClipCut>{{0, 2499}, {2500, 5000}}));
    EXPECT_EQ(fields.texts, (std::array<std::string, 4>{"2499", "10", "2500", "10"}));
}

TEST(ClipTrimFields, AClipChangedMeanwhileIsRefusedAndEscapeReloads) {
    LongClipView view = view_of(100, 5000);
    ASSERT_TRUE(cut_long_clip_band(view.editor, 0, 100).value());
    ClipTrimFields fields = new_clip_trim_fields(*view.editor.document.long_clip);
    edit_clip_trim_field(fields, 0, "400", view);
    // While a value is being typed the band commands refuse, with the message to fix or cancel.
    view.state.selected_band = ClipBand{1000, 1200};
    // The call returns true even though it refuses, so the status and the unchanged number of cuts
    // are what prove that nothing was cut.
    EXPECT_TRUE(edit_selected_clip_band(view, false));
    EXPECT_EQ(view.status->zh, "请先修正裁边数值，或按 Esc 取消输入");
    EXPECT_EQ(view.editor.document.long_clip->cuts.size(), 1u);
    // This clip is uncut, as is the one the undo below returns to. Sync must therefore not adopt
    // it as the state the typing began from, or the commit could no longer notice the change.
    sync_clip_trim_fields(fields, new_long_clip(100, 5000, false).value(), true);  // typing: kept
    EXPECT_EQ(fields.texts[0], "400");
    ASSERT_TRUE(annotation::document_undo(view.editor.document));  // the clip changes under the fields
    EXPECT_FALSE(commit_clip_trim_fields(fields, view));
    EXPECT_EQ(fields.error->zh, "剪辑已变化，请重新输入");
    EXPECT_EQ(fields.texts[0], "400");
    cancel_clip_trim_fields(fields, view);
    // The reload takes the document as it is now, uncut after the undo, and not the clip with 100
    // rows trimmed that the fields were created from.
    EXPECT_EQ(fields.texts[0], "0");
    EXPECT_FALSE(view.state.trim_entry_active);
    EXPECT_FALSE(fields.error);
}

}  // namespace
}  // namespace brivanta::long_clip
