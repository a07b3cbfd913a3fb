#pragma once

#include "text/painter.hpp"

class QPainter;

namespace brivanta::text {

// A text painter over a Qt painter that interface and window code already paint with: it draws
// with that painter's pen, transform and clip, and leaves the font it used set on it.
TextPainter text_painter(QPainter& painter);

} // namespace brivanta::text
