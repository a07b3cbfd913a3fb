#pragma once

#include <cstdint>

#include "translate/block_translation.hpp"
#include "translate/translation_service.hpp"

// The local image translation: the capture's own recognised paragraphs become blocks, those
// worth it are translated one request each (at most three at a time, earlier translations
// reused), and once every block answered the translations are laid over their sources as text
// annotations in one undoable step. A recognised table goes to the result panel instead.
namespace brivanta::capture_view {

struct CaptureView;
class CaptureHost;

void run_local_image_translation(CaptureView& view, CaptureHost& host, const translate::TranslationService& service);

// One block's answer on the UI thread; true when nobody needs to listen any more.
bool record_block_result(CaptureView& view, CaptureHost& host, std::uint64_t job, translate::BlockResult result);

}  // namespace brivanta::capture_view
