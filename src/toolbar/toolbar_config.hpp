#pragma once

#include <functional>
#include <vector>

#include "core/bilingual_text.hpp"
#include "core/error.hpp"
#include "toolbar/toolbar_groups.hpp"
#include "toolbar/toolbar_store.hpp"

// The editing operations on a toolbar configuration that the settings window's Toolbar tab runs:
// each applies to a copy, cleans it, saves at once and reports in the status line, putting the
// previous configuration back when the save fails.
namespace brivanta::toolbar {

ToolbarConfig normalize_toolbar_config(const ToolbarConfig& config);
std::vector<ToolbarSlot> toolbar_buttons_for_tools(const ToolbarConfig& config);
// The 22 drawing tools in palette order, folded with the configuration's grouping, minus the
// configuration's own slots.
std::vector<ToolbarSlot> available_toolbar_slots(const ToolbarConfig& config);

void add_toolbar_slot(ToolbarConfig& config, ToolbarSlot slot);
void remove_toolbar_slot(ToolbarConfig& config, ToolbarSlot slot);
// Dropping `dragged` onto `target`: forward lands after the target, backward before it; a slot
// that is not configured yet is appended first.
void move_toolbar_slot(ToolbarConfig& config, ToolbarSlot dragged, ToolbarSlot target);

using ToolbarSaver = std::function<core::Result<void>(const ToolbarConfig&)>;

// The Toolbar tab's model: the configuration, the status line and the saver (toolbar.json in the
// data directory in the program; a stand-in in tests).
class ToolbarSettings {
public:
    ToolbarSettings(ToolbarConfig config, ToolbarSaver saver);

    const ToolbarConfig& config() const { return config_; }
    const core::BilingualText& status() const { return status_; }

    void add_slot_and_save(ToolbarSlot slot);
    void remove_slot_and_save(ToolbarSlot slot);
    void move_slot_and_save(ToolbarSlot dragged, ToolbarSlot target);
    void set_grouped_and_save(bool grouped);
    void reset_toolbar_and_save();
    void restore_default_toolbar();

private:
    void apply_and_save(const std::function<void(ToolbarConfig&)>& change);

    ToolbarConfig config_;
    ToolbarSaver saver_;
    core::BilingualText status_;
};

}  // namespace brivanta::toolbar
