/*
 * Checks how results that arrive late are received. A receipt is first claimed, which uses up its
 * ticket or request and tells whether the capture is still the one it was made for. The claim and
 * the kind of result then go into a plan: a step such as install, copy or drop, with a text for
 * the user where one is due. Recognition and selection text have their own planners with similar
 * rules. The last test covers QR receipts and the notices of quick actions.
 */
#include <gtest/gtest.h>

#include <vector>

#include "canvas/text_result/recognition_receipts.hpp"
#include "content_key_fixture.hpp"

namespace brivanta::canvas {
namespace {

using testing::key_with;

TEST(RecognitionReceipts, TicketIsClaimedOnceAndJudgedAgainstTheCapture) {
    struct Case {
        const char* what;
        std::optional<render::CaptureContentKey> now;
        std::uint64_t owner;
        bool edit_uncommitted, takes_results;
        ReceiptClaim claim;
    };
    // The request is begun with key_with(2) and owner 5. Each later row breaks one condition, and
    // any of them makes the receipt stale, not dropped: the ticket was found but no longer fits.
    const Case cases[] = {
        {"unchanged", key_with(2), 5, false, true, ReceiptClaim::current},
        {"content changed", key_with(3), 5, false, true, ReceiptClaim::stale},
        {"no key", std::nullopt, 5, false, true, ReceiptClaim::stale},
        {"other owner", key_with(2), 6, false, true, ReceiptClaim::stale},
        {"uncommitted edit", key_with(2), 5, true, true, ReceiptClaim::stale},
        {"view busy", key_with(2), 5, false, false, ReceiptClaim::stale},
    };
    for (const auto& c : cases) {
        // A new session for each row, because a claim uses up the ticket.
        TextResultSession session;
        const auto ticket = session.begin_request(key_with(2), 5);
        EXPECT_EQ(claim_ticket_receipt(session, ticket.request_id, c.now, c.owner, c.edit_uncommitted, c.takes_results),
                  c.claim)
            << c.what;
        // A second receipt for the same request finds nothing.
        EXPECT_EQ(claim_ticket_receipt(session, ticket.request_id, key_with(2), 5, false, true), ReceiptClaim::dropped)
            << c.what;
    }
}

TEST(RecognitionReceipts, RequestIsFoundByItsTokenIdentity) {
    RecognitionRequestSlot slot;
    const auto task = register_recognition_request(slot, key_with(2));
    // The slot's own address serves as an identity that belongs to no token. A wrong identity must
    // leave the request in place, as the next line still claims it.
    EXPECT_EQ(claim_request_receipt(slot, &slot, key_with(2)), ReceiptClaim::dropped);
    EXPECT_EQ(claim_request_receipt(slot, task.token.identity(), key_with(2)), ReceiptClaim::current);
    EXPECT_EQ(claim_request_receipt(slot, task.token.identity(), key_with(2)), ReceiptClaim::dropped);

    const auto moved = register_recognition_request(slot, key_with(2));
    // The token is right but the selection has moved, so the request is found and judged stale.
    EXPECT_EQ(claim_request_receipt(slot, moved.token.identity(), key_with(2, {20, 10, 50, 40})), ReceiptClaim::stale);
}

TEST(RecognitionReceipts, OutcomeOfARecognisedText) {
    const core::BilingualText error{"失败", "failed"};
    struct Case {
        const char* what;
        std::optional<core::BilingualText> error;
        bool copy_only, current;
        std::string text;
        TextResultOutcome outcome;
    };
    // The rows run in order of precedence: an error goes before everything else. Being out of date
    // stops only a copy, since the third row installs a result that isn't current. Blank text is
    // installed, so that the clipboard isn't overwritten with nothing.
    const Case cases[] = {
        {"error", error, true, true, "abc", TextResultOutcome::message},
        {"stale copy-only", std::nullopt, true, false, "abc", TextResultOutcome::message},
        {"shown result", std::nullopt, false, false, "abc", TextResultOutcome::install},
        {"blank copy-only", std::nullopt, true, true, " \r\n", TextResultOutcome::install},
        {"copy-only", std::nullopt, true, true, "abc", TextResultOutcome::copy},
    };
    for (const auto& c : cases) EXPECT_EQ(text_result_outcome(c.error, c.copy_only, c.current, c.text).outcome, c.outcome) << c.what;
    EXPECT_EQ(text_result_outcome(std::nullopt, true, false, "x").message->zh, "识别期间截图范围或内容已改变，请重新识别文字");
}

TEST(RecognitionReceipts, PlanOfARecognitionReceipt) {
    // Starts each case from a claim and a result with a text; the lines below then change only
    // what the case is about.
    const auto facts = [](ReceiptClaim claim, ReceiptResult result) {
        RecognitionReceiptFacts f;
        f.claim = claim;
        f.result = result;
        f.text = "abc";
        return f;
    };
    using C = ReceiptClaim;
    using R = ReceiptResult;
    struct Case {
        const char* what;
        RecognitionReceiptFacts facts;
        ReceiptStep step;
        std::string text;
    };
    auto quick_cancel = facts(C::current, R::cancelled);
    quick_cancel.quick_action_waiting = true;
    auto progress_cancel = facts(C::current, R::cancelled);
    // A cancel clears the status only while it is still the progress message; another status, as
    // in the next case, has to stay.
    progress_cancel.status = "正在本机识别文字…";
    auto other_cancel = facts(C::current, R::cancelled);
    other_cancel.status = "别的提示";
    auto quick_stale = facts(C::stale, R::text);
    quick_stale.quick_action_waiting = true;
    auto effect = facts(C::current, R::text);
    effect.smart_effect = true;
    auto effect_stale = effect;
    // A smart effect is bound to the area it was asked for, so a stale claim must win over it.
    effect_stale.claim = C::stale;
    auto quick = facts(C::current, R::text);
    quick.quick_action_waiting = true;
    auto copy = facts(C::current, R::text);
    copy.copy_only = copy.copy_only_current = true;
    auto copy_stale = copy;
    // The claim itself stays current here: copy-only results have their own flag and their own
    // message.
    copy_stale.copy_only_current = false;
    auto blank_copy = copy;
    blank_copy.text = "  ";
    auto failed = facts(C::current, R::error);
    failed.error = core::BilingualText{"引擎失败", "engine failed"};
    // A dropped claim ends it whatever the result says. While a quick action waits, the user gets
    // a notice instead of a status, with a shorter text when the area is stale.
    const Case cases[] = {
        {"withdrawn request", facts(C::dropped, R::text), ReceiptStep::drop, ""},
        {"cancelled during a quick action", quick_cancel, ReceiptStep::notice, "识别已取消，选区已保留"},
        {"cancelled with the progress shown", progress_cancel, ReceiptStep::clear_status, ""},
        {"cancelled with another status", other_cancel, ReceiptStep::keep, ""},
        {"stale", facts(C::stale, R::text), ReceiptStep::status, "识别期间截图范围、内容或结果会话已改变，请重新识别"},
        {"stale during a quick action", quick_stale, ReceiptStep::notice, "截图范围或内容已改变，请重试"},
        {"smart effect", effect, ReceiptStep::smart_effect, ""},
        {"smart effect on a moved area", effect_stale, ReceiptStep::status,
         "识别期间截图范围、内容或结果会话已改变，请重新识别"},
        {"quick action step", quick, ReceiptStep::quick_action, ""},
        {"shown result", facts(C::current, R::text), ReceiptStep::install, ""},
        {"copy-only", copy, ReceiptStep::copy, ""},
        {"copy-only gone stale", copy_stale, ReceiptStep::status, "识别期间截图范围或内容已改变，请重新识别文字"},
        {"blank copy-only installs", blank_copy, ReceiptStep::install, ""},
        {"engine error", failed, ReceiptStep::status, "引擎失败"},
    };
    for (const auto& c : cases) {
        const auto plan = plan_recognition_receipt(c.facts);
        EXPECT_EQ(plan.step, c.step) << c.what;
        // A plan without a text counts as "", so these rows also check that silent steps carry no
        // message.
        EXPECT_EQ(plan.text ? plan.text->zh : "", c.text) << c.what;
    }
    // Zero is worth its own message, since nothing was changed and there is nothing to undo.
    EXPECT_EQ(smart_effect_status(std::size_t{0}).zh, "未发现可处理的文字区域");
    EXPECT_EQ(smart_effect_status(std::size_t{3}).en,
              "Recognized text regions processed; undo reverts them at once. Check for missed text.");
}

TEST(RecognitionReceipts, PlanOfASelectionTextReceipt) {
    const auto facts = [](ReceiptResult result, bool copy_only) {
        SelectionTextFacts f;
        // Everything is in order by default, so each case below turns off one flag or swaps the
        // result or text.
        f.claimed = f.current = f.has_text = f.ready_for_copy = true;
        f.result = result;
        f.copy_only = copy_only;
        f.text = "按钮";
        return f;
    };
    using R = ReceiptResult;
    using S = SelectionTextStep;
    auto unclaimed = facts(R::text, false);
    unclaimed.claimed = false;
    auto cancelled = facts(R::cancelled, false);
    cancelled.status = "正在捕获选区文字…";
    auto moved = facts(R::text, false);
    moved.current = false;
    auto busy = facts(R::text, true);
    busy.ready_for_copy = false;
    auto empty = facts(R::text, true);
    // The flag decides, not the string: f.text still holds "按钮", yet the plan falls back to
    // recognition.
    empty.has_text = false;
    auto blank = facts(R::text, true);
    blank.text = "\n";
    struct Case {
        const char* what;
        SelectionTextFacts facts;
        SelectionTextStep step;
        std::string text;
    };
    // The claim is judged first, then the cancel, then whether the selection is still the same. A
    // changed capture is tested with a copy-only request and has its own message; blank text is
    // installed as above.
    const Case cases[] = {
        {"not claimed", unclaimed, S::drop, ""},
        {"cancelled with the progress shown", cancelled, S::clear_status, ""},
        {"cancelled", facts(R::cancelled, false), S::keep, ""},
        {"selection moved", moved, S::status, "选区已改变，请重新捕获文字"},
        {"copy while the capture changed", busy, S::status, "文字捕获期间截图范围或内容已改变，请重新捕获文字"},
        {"no text: local recognition", empty, S::recognise, ""},
        {"copy-only text", facts(R::text, true), S::copy, ""},
        {"blank copy-only text", blank, S::install, ""},
        {"shown text", facts(R::text, false), S::install, ""},
    };
    for (const auto& c : cases) {
        const auto plan = plan_selection_text_receipt(c.facts);
        EXPECT_EQ(plan.step, c.step) << c.what;
        EXPECT_EQ(plan.text ? plan.text->zh : "", c.text) << c.what;
    }
}

TEST(RecognitionReceipts, QuickActionReceiptsAndNotices) {
    // Used only when the first number equals the third, the flag is set and the second equals the
    // last. Each line below breaks one of these, and an absent last value matches nothing.
    EXPECT_TRUE(qr_receipt_used(4, 6, 4, true, 6));
    EXPECT_FALSE(qr_receipt_used(3, 6, 4, true, 6));
    EXPECT_FALSE(qr_receipt_used(4, 6, 4, false, 6));
    EXPECT_FALSE(qr_receipt_used(4, 6, 4, true, 7));
    EXPECT_FALSE(qr_receipt_used(4, 6, 4, true, std::nullopt));

    // A receipt from before the selection moved is not current, even with the same revisions.
    const QrReceiptStamp at_start{image::PixelRect{10, 10, 50, 40}, 3, 1};
    EXPECT_NE(at_start, (QrReceiptStamp{image::PixelRect{11, 10, 50, 40}, 3, 1}));
    EXPECT_NE(at_start, (QrReceiptStamp{image::PixelRect{10, 10, 50, 40}, 3, 2}));
    EXPECT_EQ(at_start, (QrReceiptStamp{image::PixelRect{10, 10, 50, 40}, 3, 1}));

    const auto notice = qr_copied_notice("https://例子");
    EXPECT_EQ(notice.zh, "已复制二维码内容 10 字");
    EXPECT_EQ(notice.en, "Copied 10 QR chars");

    // The same note twice, as two skipped steps could leave it; the notice must show it once.
    const std::vector<core::BilingualText> notes{{"已跳过保存", "save skipped"}, {"已跳过保存", "save skipped"}};
    EXPECT_EQ(quick_action_notice(2, {"剪贴板被占用", "clipboard busy"}, notes),
              "已完成 2 步，后续失败：剪贴板被占用；已跳过保存");
    // With no step done and no notes, the error stands alone, without the count in front.
    EXPECT_EQ(quick_action_notice(0, {"剪贴板被占用", "clipboard busy"}, {}), "剪贴板被占用");
}

}  // namespace
}  // namespace brivanta::canvas
