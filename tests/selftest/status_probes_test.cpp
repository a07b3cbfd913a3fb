/*
 * Tests the status probes on plain values, without a window. Two of them recognise a failed
 * workspace save by the start of the pin's status text, each ignoring it while a different kind of
 * work is pending. The third looks at a settings draft and reports a status other than a saved
 * notice while the zoom anchor is the pointer.
 */
#include "selftest/status_probes.hpp"

#include <gtest/gtest.h>

namespace brivanta::selftest {
namespace {

const core::BilingualText kFailure{"工作区保存失败：磁盘已满；窗口保留，可重试关闭。",
                                   "Workspace save failed: disk full; the window is kept and you can retry closing it."};
const core::BilingualText kOther{"已复制", "Copied"};
// The failure's words inside another message do not count: only its start does.
const core::BilingualText kQuoted{"提示：工作区保存失败：磁盘已满", "Note: Workspace save failed: disk full"};

TEST(StatusProbes, WorkspaceSaveFailureIsShownOnlyOnceNothingIsPending) {
    struct Case {
        const char* name;
        PinSaveStatus pin;
        bool want_after_save;
        bool want_after_output;
    };
    // The flags are workspace bound, save in flight and output in progress. The first probe is
    // held back by a save in flight, but only for a bound pin; the second ignores the save and is
    // held back by output. With {true, true, false} and the failure text they therefore answer
    // false and true.
    const Case cases[] = {
        {"failure shown, nothing pending", {true, false, false, kFailure}, true, true},
        {"failure shown, save in flight", {true, true, false, kFailure}, false, true},
        {"failure shown, unbound pin with a stale flag", {false, true, false, kFailure}, true, true},
        {"failure shown, output in progress", {true, false, true, kFailure}, true, false},
        {"another status", {true, false, false, kOther}, false, false},
        {"failure quoted inside another status", {true, false, false, kQuoted}, false, false},
        {"no status", {true, false, false, {}}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(workspace_save_failed_shown(c.pin), c.want_after_save);
        EXPECT_EQ(workspace_save_failed_shown_after_output(c.pin), c.want_after_output);
    }
}

TEST(StatusProbes, PointerAnchorStatusNotSavedWantsThePointerAndAnUnsavedStatus) {
    using settings::PinZoomAnchor;
    struct Case {
        const char* name;
        PinZoomAnchor anchor;
        std::optional<core::BilingualText> status;
        bool want;
    };
    // An empty status counts like none. The longer notice shows that comparing with the whole text
    // "已保存" is not enough: a notice that goes on after those words is still a saved one.
    const Case cases[] = {
        {"pointer, error status", PinZoomAnchor::pointer, core::BilingualText{"设置保存失败", "Saving failed"}, true},
        {"pointer, saved notice", PinZoomAnchor::pointer, core::BilingualText{"已保存", "Saved"}, false},
        {"pointer, longer saved notice", PinZoomAnchor::pointer,
         core::BilingualText{"已保存：译成英语，下次翻译生效。", "Saved: translate into English"}, false},
        {"pointer, no status", PinZoomAnchor::pointer, std::nullopt, false},
        {"pointer, empty status", PinZoomAnchor::pointer, core::BilingualText{}, false},
        {"centre, error status", PinZoomAnchor::center, core::BilingualText{"设置保存失败", "Saving failed"}, false},
        {"top left, error status", PinZoomAnchor::top_left, core::BilingualText{"设置保存失败", "Saving failed"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh draft for each case, so only the anchor and the status differ from the defaults.
        settings::SettingsDraft draft;
        draft.working.pin_zoom_anchor = c.anchor;
        draft.status = c.status;
        EXPECT_EQ(pointer_anchor_status_not_saved(draft), c.want);
    }
}

}  // namespace
}  // namespace brivanta::selftest
