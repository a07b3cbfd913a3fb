#include "formula/layout/typeset_errors.hpp"

namespace brivanta::formula {

core::Error formula_syntax_error() {
    return core::Error::bad_input(
        {"当前公式语法无法排版，请编辑LaTeX后重试", "This formula syntax cannot be rendered; edit the LaTeX and retry"});
}

core::Error formula_too_large() {
    return core::Error::budget({"公式排版尺寸或复杂度过大，请分段或缩小字号",
                                "The formula layout is too large or complex; split it or reduce the font size"});
}

}  // namespace brivanta::formula
