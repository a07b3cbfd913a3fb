#pragma once

#include <cstdint>
#include <optional>

#include "annotation/tool.hpp"
#include "capture_view/capture_host.hpp"
#include "capture_view/capture_view.hpp"
#include "core/bilingual_text.hpp"
#include "ui/input.hpp"

// The review of personal data (e-mail addresses, phone numbers, ID numbers) in the capture
// window's shown recognition: opening it, ticking findings by key or click, and covering the
// ticked ones with one mosaic or blur object, one undo step. Nothing changes before the user
// applies; cancelling leaves the image as it was.
namespace brivanta::capture_view {

// Scans the shown result; false when the layer does not take input or the result cannot be
// scanned. Closes the find bar.
bool open_sensitive_review(CaptureView& view);
void cancel_sensitive_review(CaptureView& view);

// The review still belongs to the shown result, its text and the drawing it was opened on.
bool sensitive_review_is_current(const CaptureView& view);
// Cancels a review that no longer belongs to what is shown.
void close_stale_sensitive_review(CaptureView& view);

// Up, Down, Home, End, Space, Ctrl+A and Escape while a review is open; true when consumed.
bool handle_sensitive_review_key(CaptureView& view, const ui::KeyDownEvent& key, CaptureHost& host);

// A click on a finding's row: focuses it and flips its tick.
bool toggle_sensitive_finding(CaptureView& view, std::uint64_t index);

// Covers the ticked findings with one Mosaic or Blur object, closes the result and says so. The
// error text (already in the status line) when the mask could not be made; a stale review is
// cancelled without a message.
std::optional<core::BilingualText> apply_sensitive_masking(CaptureView& view, annotation::Tool tool);

}  // namespace brivanta::capture_view
