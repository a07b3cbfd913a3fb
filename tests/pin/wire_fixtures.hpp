#pragma once

#include <string_view>

namespace brivanta::pin::fixtures {

// A complete style in written form, the default look with corner radii and a tiny float.
inline constexpr std::string_view kStyle =
    R"({"color":16730972,"width":4.0,"blockSize":16,"opacity":1.0,"filled":false,"radius":0.0,"effectRadius":0.0,)"
    R"("rectangleRadii":[1.0,2.5,0.0,1e-7],"fontSize":28.0,"bold":false,"fontName":"Microsoft YaHei UI","italic":false,)"
    R"("underline":false,"strike":false,"alignment":"left","outline":false,"outlineColor":16777215,"outlineWidth":3.0,)"
    R"("background":false,"backgroundColor":16777215,"backgroundOpacity":0.85,"backgroundRadius":4.0,)"
    R"("arrowHead":"open","arrowStart":false,"arrowEnd":true,"dashed":false,"pencilSmooth":true,)"
    R"("polylineSmooth":false,"highlighterBlend":"alpha","highlighterShape":"freehand"})";

}  // namespace brivanta::pin::fixtures
