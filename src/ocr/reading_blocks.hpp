#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "ocr/ocr_result.hpp"

namespace brivanta::ocr {

// The order in which copied text reads recognised lines, given their boxes in the result's own
// order (rows from top to bottom, each row left to right).
//
// That order interleaves side-by-side panes (a contact list beside a chat, a sidebar beside a
// settings page): their lines alternate by height. Here lines are grouped into blocks first. A
// region of lines splits into columns at a vertical gap wider than the taller of the two lines
// beside it that no line spans, when lines on the two sides stand beside each other without
// sharing rows (most pairs that overlap in height have their centres apart by more than a
// quarter of the smaller height, and one such pair overlaps by at least a quarter of it; a line
// in smaller type right under another, a label's description, counts together with it); the
// first such gap from the left splits, and the columns read left to right. Columns whose lines
// share rows are a table or a form and keep reading row by row; bubbles of a chat that alternate
// sides never stand beside each other (their boxes may touch) and keep reading top to bottom. A
// region with no such split reads its top band of lines (down to the first height no line
// covers) and then the rest, the same way.
//
// Returns the line indexes in reading order; the input order itself when nothing splits.
std::vector<std::size_t> block_reading_order(std::span<const OcrBox> lines);

} // namespace brivanta::ocr
