#pragma once

#include <cstdint>

#include "ocr/ocr_result.hpp"

namespace brivanta::ocr::ppocr {

// Joins the lines of one row of monospaced text into one line.
//
// The detector cuts a terminal row at its column gaps ("-rw-r--r--  1 root root  2231 Dec 27"),
// so each row came back as two to four lines, and the small height differences of the pieces
// then put pieces of lower rows before those of upper ones. Two neighbouring lines of a row are
// one line when they stand on the same row (most of their heights shared, heights within a
// quarter), hold ASCII text only, and their words of three characters or more all take the
// same width per character within two fifths (word boxes follow the model's steps, a few pixels
// off the ink; the words of a proportional font differ more), with at most kMaxColumnGap of
// those character widths between the two.
// The joined line reads the two texts with one space between, its words are both lines' words,
// its box their union and its quad runs from the first line's start to the second's end; its
// character detail is dropped. The lines are then put back in reading order (rows by height, each
// row left to right), as after detection. A result without such rows comes back unchanged.
OcrResult join_monospaced_rows(OcrResult result, std::uint32_t width, std::uint32_t height);

} // namespace brivanta::ocr::ppocr
