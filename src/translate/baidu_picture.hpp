#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "settings/settings_record.hpp"
#include "translate/chat_transport.hpp"

// Picture translation through Baidu's Picture Translation V2.0: the capture goes up as a JPEG
// within the service's limits and comes back with the translated text drawn into it.
namespace brivanta::translate {

// The service's host; the path is fixed.
inline constexpr std::string_view kBaiduPictureHost = "https://fanyi-api.baidu.com";
inline constexpr std::string_view kBaiduPicturePath = "/ait/api/picture/translate";

struct BaiduCredentials {
    std::string app_id;
    std::string api_key;
};

// The credentials when the engine is "baidu" and both are set.
std::optional<BaiduCredentials> read_baidu_credentials(const settings::Settings& settings);

std::string baidu_target_code(std::string_view target);

// The JPEG sent: upscaled when a side is under 30 px, the long side at most 4096 px, qualities
// 90, 80 and 70 (each after a further shrink to 0.75) until it fits in 3 MiB.
core::Result<std::vector<std::uint8_t>> prepare_baidu_jpeg(const image::BgraImage& source);

std::string build_baidu_picture_body(const BaiduCredentials& credentials, std::string_view content_base64,
                                     std::string_view target_code);

// The paste-image text of a successful reply, or the error to show.
core::Result<std::string> parse_baidu_picture_reply(std::string_view body);

// The returned picture at exactly width × height. Decoding is budgeted near the input's own size,
// so a reply cannot make the program reserve more than a few times the picture sent.
core::Result<image::BgraImage> decode_paste_image(std::string_view text, std::uint32_t width, std::uint32_t height);

// The whole round trip to `host` (kBaiduPictureHost but in tests). A cancel aborts the transfer,
// the upload included.
core::Result<image::BgraImage> translate_picture_with_baidu(const ChatClientOptions& options, std::string_view host,
                                                            const BaiduCredentials& credentials,
                                                            const image::BgraImage& source, std::string_view target,
                                                            const core::CancelToken& cancel);

}  // namespace brivanta::translate
