#pragma once

#include "core/error.hpp"

// The messages of the local typesetter that more than one of its steps gives.
namespace brivanta::formula {

// "当前公式语法无法排版，请编辑LaTeX后重试" / "This formula syntax cannot be rendered; edit the LaTeX and retry".
core::Error formula_syntax_error();
// "公式排版尺寸或复杂度过大，请分段或缩小字号" / "The formula layout is too large or complex; split it or reduce the font size".
core::Error formula_too_large();

}  // namespace brivanta::formula
