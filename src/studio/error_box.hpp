#pragma once

#include "core/bilingual_text.hpp"
#include "core/environment.hpp"

namespace brivanta::studio {

// The modal error box of a job that failed: text "Lumetra：" + message, title "Lumetra", error
// icon. Shown only where a display is (a headless run has its standard-error line alone). The
// message is shown in the interface language, which is resolved here when the job failed before
// the process resolved it (an argument error, a file that could not be read).
void show_error_box(const core::Environment& environment, const core::BilingualText& message);

}  // namespace brivanta::studio
