/*
 * Drives one hotkey slot through conflict, repetition, disabling, restart and switching, and asks
 * a competitor thread on a second connection what the display really holds after each step. The
 * entry function opens the slot's connection, then builds the unit, the competitor and the run
 * that refers to both. The run picks two free combinations and goes through its cases in a fixed
 * order, because each case relies on what the slot and the competitor hold when the one before it
 * ends.
 */
#include "cli/hotkey_registration_smoke.hpp"

#include <algorithm>
#include <functional>
#include <vector>

#include "cli/hotkey_smoke_competitor.hpp"
#include "settings/display_hotkeys.hpp"

namespace brivanta::cli {
namespace {

core::Error message(std::string zh) { return core::Error::untranslated(core::ErrorKind::internal, std::move(zh)); }

core::Result<void> check(bool holds, const char* failure) {
    if (!holds) return message(failure);
    return core::ok();
}

// The test's registration slot on its own connection, and every id the slot ever held there; on
// every way out the slot is cleared and each logged id let go, failures ignored.
class TestUnit {
public:
    explicit TestUnit(settings::DisplayHotkeys hotkeys) : hotkeys_(std::move(hotkeys)) {}
    TestUnit(TestUnit&&) = delete;
    // Clearing the slot normally lets go of its current id; the loop then covers ids that a failed
    // switch or clear may have left behind. Letting go of an id twice does no harm here because
    // the results are dropped.
    ~TestUnit() {
        (void)clear();
        for (const int id : logged_) (void)hotkeys_.unregister_hotkey(id);
    }

    core::Result<bool> set(std::size_t combination) {
        return settings::update_hotkey_slot(slot_, test_combination(combination), hotkeys_);
    }
    core::Result<bool> clear() { return settings::update_hotkey_slot(slot_, std::nullopt, hotkeys_); }

    // The id of the held combination, logged for the clean-up.
    core::Result<int> active_id() {
        if (!slot_.registered) return message("热键没有活跃 ID");
        if (slot_.id < 0) return message("热键 ID 不能为负数");
        // Cases read the same id more than once, so it is looked up first to keep one entry for
        // each id.
        if (std::ranges::find(logged_, slot_.id) == logged_.end()) logged_.push_back(slot_.id);
        return slot_.id;
    }

    bool holds(std::size_t combination) const {
        return slot_.registered && slot_.registration == test_combination(combination);
    }
    // The resident's acceptance of a WM_HOTKEY message with these words.
    bool accepts(int id, std::uint32_t modifier_bits, std::uint32_t key) const {
        // Packs the words as WM_HOTKEY does, the key in the high half and the modifiers in the low
        // half: key 0x80 with modifier bits 0x7 gives 0x800007.
        const std::uint64_t lparam = (static_cast<std::uint64_t>(key & 0xFFFF) << 16) | (modifier_bits & 0xFFFF);
        return settings::slot_matches(slot_, static_cast<std::uint64_t>(id), lparam);
    }

private:
    settings::DisplayHotkeys hotkeys_;
    settings::HotkeySlot slot_ = settings::test_hotkey_slot();
    std::vector<int> logged_;
};

// The state the cases share: f and e are the indices of the two chosen combinations, id0 is the
// slot's first id and id1 the id it gets after the restart. Later cases compare against these ids,
// so they have to be set in that order.
struct Run {
    core::json::LineSink sink;
    TestUnit& unit;
    HotkeyCompetitor& competitor;
    std::size_t f = 0, e = 0;
    int id0 = 0, id1 = 0;

    // Writes the line before handing the outcome back, so a failing case is still reported before
    // it ends the run.
    core::Result<void> report(std::string_view name, const std::function<core::Result<void>()>& body) {
        auto outcome = body();
        sink(hotkey_case_line(name, outcome));
        return outcome;
    }

    // A probe changes state: when the combination is free, the competitor keeps it. It then has to
    // be released before the slot can take it or before it is probed again, since a second hold of
    // the same index is an error. A probe that finds it taken leaves nothing to undo.
    core::Result<void> probe_is(std::size_t combination, bool free, const char* failure) {
        BRIVANTA_TRY(const bool taken, competitor.probe(combination));
        return check(taken == free, failure);
    }

    // Expects the slot to hold f and the competitor to hold e. The slot's own record is checked
    // first, then the display through the probe, because the record could still name f after the
    // grab itself was lost.
    core::Result<void> conflict_keeps_old() {
        auto switched = unit.set(e);
        if (switched) return message("竞争线程持有新组合时，切换应返回失败");
        BRIVANTA_TRY_VOID(check(switched.error().kind() == core::ErrorKind::busy, "切换失败应来自真实热键冲突"));
        BRIVANTA_TRY_VOID(check(unit.holds(f), "冲突改写了旧组合"));
        BRIVANTA_TRY(const int id, unit.active_id());
        BRIVANTA_TRY_VOID(check(id == id0, "冲突改写了旧 ID"));
        return probe_is(f, false, "切换失败后旧组合已被系统释放，而非继续可用");
    }

    // Setting the combination already held has to answer false and keep id0; the probe then shows
    // that the grab survived as well.
    core::Result<void> identical_set() {
        BRIVANTA_TRY(const bool changed, unit.set(f));
        BRIVANTA_TRY_VOID(check(!changed, "重复设置应报告未变化"));
        BRIVANTA_TRY(const int id, unit.active_id());
        BRIVANTA_TRY_VOID(check(id == id0, "重复设置切换了 ID"));
        return probe_is(f, false, "重复设置丢失了系统注册");
    }

    // Ends with the slot empty and the competitor holding both combinations, f from the last probe
    // and e from the initial search.
    core::Result<void> disable_releases() {
        BRIVANTA_TRY(const bool changed, unit.clear());
        BRIVANTA_TRY_VOID(check(changed, "禁用应报告变化"));
        // An empty slot makes active_id fail, which is the wanted result here.
        BRIVANTA_TRY_VOID(check(!unit.holds(f) && !unit.active_id(), "禁用后仍保留组合"));
        const auto combo = test_combination(f);
        BRIVANTA_TRY_VOID(check(!unit.accepts(id0, combo.modifiers, combo.key), "禁用后仍接受排队的热键 ID"));
        BRIVANTA_TRY(const bool again, unit.clear());
        BRIVANTA_TRY_VOID(check(!again, "重复禁用应报告未变化"));
        return probe_is(f, true, "禁用后系统仍占用旧组合");
    }

    // Both combinations are with the competitor at this point, so it gives them back before the
    // slot starts again with f.
    core::Result<void> restart() {
        BRIVANTA_TRY_VOID(competitor.release(f));
        BRIVANTA_TRY_VOID(competitor.release(e));
        auto changed = unit.set(f);
        if (!changed || !*changed) {
            (void)unit.clear();
            return message("重启初始组合失败");
        }
        BRIVANTA_TRY(id1, unit.active_id());
        // A message queued under id0 before the disabling may still arrive, so the new id has to
        // be higher for the slot to tell them apart.
        return check(id1 > id0, "禁用后恢复复用了旧 ID，旧排队消息可能再次生效");
    }

    // Switches from f to e and back to f, so that three ids are out of date by the end and a
    // fourth is current.
    core::Result<void> successive_switches() {
        BRIVANTA_TRY(const bool to_e, unit.set(e));
        BRIVANTA_TRY_VOID(check(to_e, "切换新组合应报告变化"));
        BRIVANTA_TRY(const int v, unit.active_id());
        BRIVANTA_TRY_VOID(check(unit.holds(e), "切换后组合不正确"));
        BRIVANTA_TRY_VOID(check(v > id1, "成功切换后仍接受旧 ID"));
        BRIVANTA_TRY_VOID(probe_is(f, true, "切换后系统未释放旧组合"));
        BRIVANTA_TRY_VOID(probe_is(e, false, "切换后系统没有持有新组合"));
        // The probe above left f with the competitor; without this release the switch back would
        // meet a conflict.
        BRIVANTA_TRY_VOID(competitor.release(f));

        BRIVANTA_TRY(const bool to_f, unit.set(f));
        BRIVANTA_TRY_VOID(check(to_f, "再次切换组合应报告变化"));
        BRIVANTA_TRY(const int k, unit.active_id());
        BRIVANTA_TRY_VOID(check(k > v, "连续切换未使用递增 ID"));

        const auto combo_f = test_combination(f);
        // WM_HOTKEY reports Alt, Ctrl, Shift and Win in the low four bits but not the no-repeat
        // flag, so only those bits go into the imitated message.
        const std::uint32_t bits = combo_f.modifiers & 0xF;
        // The key and modifiers are right for the held combination, so only the outdated id can
        // cause the refusal.
        const bool old_accepted = std::ranges::any_of(std::array{id0, id1, v}, [&](int id) {
            return unit.accepts(id, bits, combo_f.key);
        });
        BRIVANTA_TRY_VOID(check(!old_accepted, "两次切换后仍接受已经失效的旧热键 ID"));
        BRIVANTA_TRY_VOID(check(unit.accepts(k, bits, combo_f.key), "当前 ID 和正确 WM_HOTKEY 参数应被接受"));
        // Another key, or the same key without Ctrl.
        const bool wrong_accepted = unit.accepts(k, bits, test_combination(e).key) ||
                                    unit.accepts(k, bits & ~std::uint32_t{0x2}, combo_f.key);
        BRIVANTA_TRY_VOID(check(!wrong_accepted, "相同 ID 但主键或修饰位不匹配的消息仍被接受"));

        BRIVANTA_TRY_VOID(probe_is(e, true, "第二次切换未释放旧组合"));
        return probe_is(f, false, "第二次切换后系统未保留新组合");
    }

    core::Result<void> all() {
        // Two combinations nobody holds; the competitor keeps them for now.
        std::vector<std::size_t> free;
        // Each successful probe leaves the combination with the competitor, and the search stops
        // at two. If the first eight cannot be grabbed and the next two are free, f becomes 8 and
        // e becomes 9.
        for (std::size_t i = 0; i < kTestCombinationCount && free.size() < 2; ++i) {
            BRIVANTA_TRY(const bool taken, competitor.probe(i));
            if (taken) free.push_back(i);
        }
        if (free.size() < 2) return message("找不到两个空闲的 Ctrl+Alt+Shift+F17..F24 组合；未覆盖任何已有热键");
        f = free[0];
        e = free[1];
        sink(core::json::JsonLine{}
                 .text("suite", "hotkey-registration")
                 .text("case", "isolated-free-combinations")
                 .boolean("ok", true)
                 .raw("keys", fmt::format("[{},{}]", test_combination(f).key, test_combination(e).key))
                 .str());

        // Only f is given back. The competitor keeps e, which provides the conflict for the first
        // case.
        BRIVANTA_TRY_VOID(competitor.release(f));
        BRIVANTA_TRY(const bool taken, unit.set(f));
        BRIVANTA_TRY_VOID(check(taken, "自有隐藏窗口未取得初始组合"));
        BRIVANTA_TRY(id0, unit.active_id());

        BRIVANTA_TRY_VOID(report("conflict-retains-old-system-registration", [this] { return conflict_keeps_old(); }));
        BRIVANTA_TRY_VOID(report("identical-set-does-not-replace-or-release", [this] { return identical_set(); }));
        BRIVANTA_TRY_VOID(report("disable-releases-to-another-thread", [this] { return disable_releases(); }));
        // Runs without a report line of its own; a failure here shows only in the returned error.
        BRIVANTA_TRY_VOID(restart());
        BRIVANTA_TRY_VOID(report("successive-switches-reject-all-old-ids-and-wrong-payload",
                                 [this] { return successive_switches(); }));
        (void)unit.clear();
        // The result of the clear just before is ignored because this probe shows whether the
        // display let the combination go.
        BRIVANTA_TRY_VOID(report("drop-releases-to-another-thread",
                                 [this] { return probe_is(f, true, "Drop 后系统仍占用新组合"); }));
        // Stopping here passes on a failed release or join, which the competitor's destructor
        // would discard.
        return competitor.stop();
    }
};

}  // namespace

std::string hotkey_case_line(std::string_view name, const core::Result<void>& outcome) {
    core::json::JsonLine line;
    line.text("suite", "hotkey-registration").text("case", name).boolean("ok", outcome.has_value());
    if (!outcome) line.text("error", outcome.error().message().zh);
    return line.str();
}

core::Result<void> run_hotkey_registration_smoke(core::json::LineSink sink) {
    // The test's own connection stands for the design's hidden window: its grabs are its own.
    BRIVANTA_TRY(auto hotkeys, settings::DisplayHotkeys::open());
    TestUnit unit(std::move(hotkeys));
    // Declared after the unit: on every way out it stops first, releasing what it holds.
    HotkeyCompetitor competitor;
    // Holds references to the unit and the competitor, so both have to outlive it.
    Run run{sink, unit, competitor};
    return run.all();
}

}  // namespace brivanta::cli
