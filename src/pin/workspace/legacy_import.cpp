/*
 * Reads the former JSON workspace file into the current in-memory form without writing anything.
 * The steps narrow the input in turn: open, bounded read, parse, version check, validation. A
 * missing file is not an error and yields the default workspace.
 */
#include "pin/workspace/legacy_import.hpp"

#include "core/file_io/bounded_read.hpp"
#include "pin/workspace/ids.hpp"
#include "pin/workspace/validation.hpp"

namespace brivanta::pin {

core::Result<PinWorkspace> import_legacy_workspace_json(const std::filesystem::path& root) {
    const core::BilingualText what{"读取旧贴图工作区清单", "reading the former pin workspace file"};
    BRIVANTA_TRY(auto file, core::open_regular_file_if_present(root / "workspace.json", what));
    if (!file) return default_pin_workspace();
    auto bytes = core::read_to_end(*file, {.budget_bytes = kMaxLegacyWorkspaceBytes, .what = what});
    if (!bytes) {
        // Only the size failure gets its own message; other read errors pass through unchanged.
        if (bytes.error().kind() == core::ErrorKind::budget)
            return std::unexpected(workspace_fault("贴图工作区清单超过大小限制"));
        return std::unexpected(std::move(bytes).error());
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    auto wire = read_wire_workspace(text);
    // Keeps the parser's text but reports it as bad input, like other faults in stored pin data.
    if (!wire) return std::unexpected(workspace_fault(wire.error().text()));
    BRIVANTA_TRY(auto workspace, check_wire_workspace_version(std::move(*wire)));
    BRIVANTA_TRY_VOID(validate_pin_workspace(workspace));
    return workspace;
}

}  // namespace brivanta::pin
