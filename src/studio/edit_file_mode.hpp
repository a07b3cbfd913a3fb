#pragma once

#include <optional>
#include <span>
#include <string>

#include "core/environment.hpp"
#include "core/error.hpp"

// `lumetra-studio --edit-file image.png`: the image opened in the capture window's annotation
// editor, in a normal window named after the file; saving writes an edited copy beside it.
namespace brivanta::studio {

// None when the arguments do not ask for the editor; otherwise the editor's outcome.
std::optional<core::Result<void>> run_edit_file_mode_of(std::span<const std::string> args,
                                                        const core::Environment& environment);

}  // namespace brivanta::studio
