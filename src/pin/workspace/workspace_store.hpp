#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"
#include "pin/workspace/pin_workspace.hpp"

namespace brivanta::pin {

// The whole workspace with its documents, read in one read transaction and checked like every
// stored workspace. Takes no workspace lock: the write-ahead log gives a consistent snapshot. A
// damaged record is left out (the next save sets it aside), so the healthy ones stay usable.
core::Result<PinWorkspace> open_and_load_pin_workspace(const std::filesystem::path& root);

// The workspace as `WireWorkspace` text (its revision already advanced by the caller, who holds
// the workspace lock), read back, checked and stored by differences in one write transaction.
// Damaged records it set aside are reported once it has committed.
core::Result<void> save_pin_workspace_transaction(const std::filesystem::path& root, std::string_view text);

// The compact `WireWorkspace` text of a valid workspace, checking each pin's documents against
// their size limit ("单张贴图文档超过大小限制").
core::Result<std::string> check_pin_document_size(const PinWorkspace& workspace);

// One pin as the pins page lists it, without its documents.
struct PinSummary {
    PinRecord record;  // documents left out
    bool has_text = false;
    bool has_raster = false;
    std::optional<std::string> preview_text;
};

struct PinWorkspaceSummary {
    std::vector<WireGroup> groups;
    std::string current_group;
    std::uint64_t revision = 0;
    bool restore_on_startup = true;
    std::vector<PinSummary> pins;
};

// The listing, read without touching `pin_documents`.
core::Result<PinWorkspaceSummary> open_and_load_pin_summaries(const std::filesystem::path& root);

}  // namespace brivanta::pin
