#pragma once

#include "annotation/document.hpp"

// The stored form of a text pin's editing history cannot hold long-image clip edits; the pin asks
// this of every recorded command before it saves a history.
namespace brivanta::ocr {

// True for a long-image clip edit, and for a batch that holds one at any depth.
bool history_entry_has_long_clip_edit(const annotation::HistoryCommand& command);

}  // namespace brivanta::ocr
