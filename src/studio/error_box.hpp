#pragma once

#include "core/bilingual_text.hpp"
#include "core/environment.hpp"

namespace brivanta::studio {

// The modal error box of a job that failed: text "Lumetra：" + message, title "Lumetra", error
// icon. Shown only where a display is and not in a program the console started and waits for
// (both have their standard-error line and exit status alone). The
// message is shown in the interface language, which is resolved here when the job failed before
// the process resolved it (an argument error, a file that could not be read).
void show_error_box(const core::Environment& environment, const core::BilingualText& message);

}  // namespace brivanta::studio
