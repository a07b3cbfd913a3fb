#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "barcode/qr/decoding.hpp"
#include "capture_view/qr_panel/qr_panel_state.hpp"
#include "image/pixel_rect.hpp"

// What the QR panel does with the capture view and its window: reading the selection's codes,
// copying a code's text, opening its link and showing it in the text result panel. The window
// wires its buttons, popup and timers to these; failures go to the status line.
namespace brivanta::capture_view {

struct CaptureView;
class CaptureHost;

// How long a selection must stay put before its codes are read, and how long a popup left by the
// pointer stays.
inline constexpr int kQrScanDelayMs = 140;
inline constexpr int kQrHoverCloseDelayMs = 280;

// The frame's look at the selection while the view has the canvas to itself: the generation of a
// scan to start after `kQrScanDelayMs`, or none.
std::optional<std::uint64_t> follow_qr_selection(CaptureView& view);

// The codes' items: each decoded code's text at its centre, moved by the selection's corner.
std::vector<QrPanelItem> qr_panel_items(const std::vector<barcode::DecodedQrCode>& codes, const image::PixelRect& area);

// After the delay: while `generation` is still the panel's, crops the selection from the frozen
// pixels and reads its codes on the window's worker; the found codes become the panel's items.
// A stale generation or a failed crop ends the scan silently. The "Scan QR code" command reads
// the selection at once with `scan_qr_now`, which also says when it found nothing.
void decode_qr_selection(CaptureView& view, std::uint64_t generation);
void scan_qr_now(CaptureView& view);

// A click on button `index` with the system's click count; a double click on a link opens it.
void click_qr_button(CaptureView& view, CaptureHost& host, std::size_t index, int click_count);
// A left or right press on the popup, after the window's dismissal of the same press.
void restore_qr_popup(CaptureView& view, bool left_button);

// The popup's rows.
void copy_qr_text(CaptureView& view, CaptureHost& host, std::size_t index);
void open_qr_link(CaptureView& view, std::size_t index);
void show_qr_text_in_result_panel(CaptureView& view, CaptureHost& host, std::size_t index);

}  // namespace brivanta::capture_view
