#pragma once

#include <cstdint>

#include "ocr/ocr_result.hpp"

namespace brivanta::ocr::ppocr {

// Joins the lines of one row of monospaced text into one line.
//
// The detector cuts a terminal row at its column gaps ("-rw-r--r--  1 root root  2231 Dec 27"),
// so each row came back as two to four lines, and the small height differences of the pieces
// then put pieces of lower rows before those of upper ones. Two neighbouring lines of a row are
// one line when they stand on the same row (centre lines within three tenths of the lower height,
// heights within 1.8 times, no piece of another height centred on the row between them), hold
// ASCII text only, and their words of three characters or more take the same width per
// character: all but at most one word in four lie within two fifths of each other (the words of
// a proportional font differ more, and a misread word holds fewer characters than its cells).
// The width is measured from where the recogniser read each word's first and last characters
// when the line kept its character detail, and from the word boxes (which follow the model's
// steps and the detector's padding, a few pixels off the ink); either agreeing joins. A line
// without such a word is measured as a whole; one shorter than three characters only has to fit
// its characters and a cell of padding on each side, beside the part of its box over its
// neighbour. The median of the box widths is the row's cell; at most kMaxColumnGap cells stand
// between the two boxes, or the second starts at most kMaxOverlap of them before the first ends.
// The joined line reads the two texts with one space between, less the characters of the first
// that stand where the second's first character stands or later and that the second starts with
// (read twice under overlapping boxes; a word cut inside continues into the second's first word).
// Its words are both lines' words, its box their union and its quad runs from the first line's
// start to the second's end; its character detail is dropped. The lines are then put back in
// reading order (rows by centre line, each row left to right). A result without such rows comes
// back unchanged.
OcrResult join_monospaced_rows(OcrResult result, std::uint32_t width, std::uint32_t height);

} // namespace brivanta::ocr::ppocr
