#pragma once

#include <memory>
#include <string>

#include "save_panel/save_panel.hpp"
#include "ui/window.hpp"

namespace brivanta::save_panel {

// The save window's root view: the panel's groups in one vertical scroll area, drawn in the
// current theme, with the panel's keys on its root.
class SavePanelView : public ui::View {
public:
    explicit SavePanelView(std::shared_ptr<SavePanel> panel) : panel_(std::move(panel)) {}
    ui::Element render(ui::Window& window) override;
    const std::shared_ptr<SavePanel>& panel() const { return panel_; }

private:
    std::shared_ptr<SavePanel> panel_;
    // The preview as drawn; made once from the panel's thumbnail.
    ui::RenderImage thumbnail_;
    // The panel's answer last drawn at the end of the scroll area (status line and overwrite prompt).
    std::string shown_answer_;
};

}  // namespace brivanta::save_panel
