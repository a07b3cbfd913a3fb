#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "core/bilingual_text.hpp"
#include "core/error.hpp"

// How the image tool, images-to-PDF and collage windows finish a save once the save dialog has
// answered: a file is written only from the preview the user saw, and a name the dialog never
// confirmed (the extension added afterwards) never replaces an existing file.
namespace brivanta::toolbar {

struct SaveCancelled {};
struct SaveFailed {
    core::BilingualText message;
};
struct SaveChosen {
    std::filesystem::path path;
};
using SaveAnswerKind = std::variant<SaveCancelled, SaveFailed, SaveChosen>;

using ToolOptions = std::array<std::uint8_t, 5>;  // the fourth byte is the output format

struct SaveAnswer {
    SaveAnswerKind kind;
    std::uint64_t revision = 0;
    ToolOptions options{};
};

// Where a file goes: the path, and whether an existing file there may be replaced (only a name
// the dialog showed the user, so its overwrite prompt was answered).
struct SaveTarget {
    std::filesystem::path path;
    bool replace_allowed = true;
};

// What the window does with an answer: a status text (none for no change), the error flag, and
// the target to write.
struct SaveOutcome {
    std::optional<core::BilingualText> status;
    bool error = false;
    std::optional<SaveTarget> write;
};

std::string_view output_extension(std::uint8_t format);
// A chosen path without an extension gets the format's; the result may not replace a file then.
SaveTarget final_save_target(const std::filesystem::path& chosen, std::uint8_t format);

struct ToolViewSaveState {
    std::uint64_t revision = 0;
    ToolOptions options{};
    bool preview_current = false;  // not busy, no pending job, the preview is of this revision and options
};
SaveOutcome complete_tool_save(const SaveAnswer& answer, const ToolViewSaveState& view);

struct CollageSaveState {
    std::size_t source_count = 0;
    ToolOptions options{};
    bool busy = false;
    bool preview_ready = false;
    std::optional<std::size_t> preview_sources;  // none without a rendered preview
};
struct CollageAnswer {
    SaveAnswer answer;
    std::size_t source_count = 0;
    bool cancel_flag = false;
};
SaveOutcome complete_collage_save(const CollageAnswer& answer, const CollageSaveState& view);

struct PdfSaveState {
    std::uint64_t revision = 0;
    bool busy = false;
};
SaveOutcome complete_pdf_save(const SaveAnswer& answer, const PdfSaveState& view);

// Writes the bytes to the target through an exclusive temporary file: never through a link,
// and without replacing an existing file unless the target allows it.
core::Result<void> write_save_target(std::span<const std::uint8_t> bytes, const SaveTarget& target);

}  // namespace brivanta::toolbar
