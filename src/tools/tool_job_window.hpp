#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/bilingual_text.hpp"
#include "core/error.hpp"
#include "ui/app.hpp"

// A tool window that runs one job over its sources: it lists them, starts the job on the
// background pool with Start (or Enter), shows the job's summary or its error in the status line,
// and refuses to close while the job runs. The job itself is the tool's (batch, split, collage,
// images to PDF); the window knows nothing of what it does.
namespace brivanta::tools {

struct ToolJob {
    std::string title;                              // the window title, already picked
    std::vector<std::filesystem::path> sources;
    std::function<core::Result<core::BilingualText>()> run;  // on a worker; its summary
};

core::Result<ui::WindowHandle> open_tool_job_window(ui::App& app, ToolJob job);

}  // namespace brivanta::tools
