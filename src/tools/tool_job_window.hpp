#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/bilingual_text.hpp"
#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "tools/tool_host.hpp"
#include "ui/app.hpp"

// A tool window that runs one job over its sources: it lists them, starts the job on the
// background pool with Start (or Enter), stops it with Cancel (or Escape), shows the job's summary
// or its error in the status line, and refuses to close while the job runs. The job itself is the tool's (batch, split, collage,
// images to PDF); the window knows nothing of what it does.
namespace brivanta::tools {

struct ToolJob {
    std::string title;                              // the heading, already picked
    std::vector<std::filesystem::path> sources;
    // On a worker, watching the token; its summary.
    std::function<core::Result<core::BilingualText>(const core::CancelToken&)> run;
};

core::Result<ui::WindowHandle> open_tool_job_window(ui::App& app, const ToolWindowSpec& spec, ToolJob job);
// The same view, for a window that shows it among other tools.
std::shared_ptr<ToolView> new_tool_job_view(ui::App& app, ToolJob job);

}  // namespace brivanta::tools
