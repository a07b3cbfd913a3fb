/*
 * Maps a colour state to its Chinese and English text. The text depends on the state alone, so
 * details such as a library's message have to be added by the caller in a separate note.
 */
#include "image/colour/color_record.hpp"

namespace brivanta::image {

core::BilingualText color_state_text(ColorState state) {
    // There is no default branch, so a compiler that warns about unhandled enumerators will point
    // here when a state is appended.
    switch (state) {
    case ColorState::NotInspected: return {"未检查颜色配置", "Color profile not inspected"};
    case ColorState::SourceSignalNotMapped:
        return {"来源颜色信号尚未映射到sRGB", "Source color signal has not been mapped to sRGB"};
    case ColorState::NoIccDisplayAsSrgb:
        return {"无ICC配置，按sRGB显示", "No ICC profile; display as sRGB"};
    case ColorState::NotAppliedTooLarge: return {"ICC超限，未应用", "ICC too large; not applied"};
    case ColorState::NotAppliedMalformedMetadata:
        return {"ICC元数据损坏，未应用", "Malformed ICC metadata; not applied"};
    case ColorState::NotAppliedInvalidProfile:
        return {"ICC配置无效，未应用", "Invalid ICC profile; not applied"};
    case ColorState::NotAppliedUnsupportedSourceModel:
        return {"来源颜色模型暂不支持ICC转换",
                "ICC conversion does not support this source color model"};
    case ColorState::NotAppliedTypeNotApplied:
        return {"此ICC类型尚未应用", "This ICC type is not applied"};
    case ColorState::NotAppliedConversionFailed:
        return {"ICC转换失败，未应用", "ICC conversion failed; not applied"};
    case ColorState::ConvertedWithIcc: return {"已按ICC转换为sRGB", "Converted to sRGB using ICC"};
    case ColorState::ConvertedWith16BitIcc:
        return {"已按16位ICC转换为sRGB", "Converted to sRGB using 16-bit ICC input"};
    case ColorState::RasterizedToSrgb: return {"已栅格化为sRGB", "Rasterized to sRGB"};
    case ColorState::HdrMappedToSrgbPreview:
        return {"HDR已映射到sRGB预览（100nit，75nit膝点）",
                "HDR mapped to sRGB preview (100 nits, 75-nit knee)"};
    }
    // Reached only by a value outside the enumerators, such as a stored byte of 13, which then
    // reads like NotInspected.
    return {"未检查颜色配置", "Color profile not inspected"};
}

} // namespace brivanta::image
