#pragma once

#include <cstdint>
#include <vector>

#include "ocr/ppocr/recognizer.hpp"

namespace brivanta::ocr::ppocr {

// Character forms of a decoded line, before its text is put together.
//
// The recognition model's dictionary holds both the ASCII digits and letters and their full-width
// forms, and on ASCII text in a small or monospaced font it picks the full-width ones ("2222" as
// "２２２２"), which then match nothing a user searches or pastes. The glyphs are the same; only
// the cell differs, a full-width form taking a square cell as wide as the line is high. So a
// full-width digit or letter is kept only where its cell, the distance between its neighbours'
// centres halved, is at least `full_width_cell` input columns; elsewhere, and where there is no
// neighbour to measure by, it is read as ASCII.
//
// The model also mixes up the case of letters whose capital is their small letter drawn larger
// (c o s u v w x z): "OCR" comes out as "ocR". A run of ASCII letters whose small letters are all
// such letters and which holds a capital that is not one of them after its first letter is read
// in capitals. A capital at the start alone ("Rox") is a word's first letter and keeps the rest.
//
// `columns_per_step` is the width of one model step in input columns.
void normalise_character_forms(std::vector<CtcChar>& chars, double columns_per_step,
                               double full_width_cell);

} // namespace brivanta::ocr::ppocr
