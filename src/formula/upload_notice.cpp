#include "formula/upload_notice.hpp"

#include <system_error>

#include "core/file_io/atomic_write.hpp"

namespace brivanta::formula {

std::optional<core::BilingualText> formula_upload_notice_text(const std::filesystem::path& data_dir,
                                                              const translate::TranslationService& service) {
    const auto marker = data_dir / "formula_notice_shown";
    std::error_code error;
    if (std::filesystem::exists(marker, error)) return std::nullopt;
    // A failed write only means the notice comes again next time.
    (void)core::write_file_atomically({}, marker);
    return core::BilingualText{
        "公式识别会把所选区域的图片发送到 " + service.endpoint +
            "，并按该服务的账户计费；不发送剪贴板。可在“设置 ▸ 翻译”更换公式识别服务。",
        "Formula recognition sends a picture of the selected area to " + service.endpoint +
            ", billed to that service's account. The clipboard is not sent. Change the formula service in "
            "Settings ▸ Translation."};
}

}  // namespace brivanta::formula
