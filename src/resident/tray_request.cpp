#include "resident/tray_request.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include "core/json/utf8.hpp"
#include "core/little_endian.hpp"
#include "pin/workspace/ids.hpp"

namespace brivanta::resident {

namespace {

constexpr std::size_t kToastHeaderBytes = 26;
constexpr std::size_t kToastTextCharacters = 256;
constexpr std::int64_t kToastCoordinateLimit = 1'000'000;
constexpr std::int32_t kToastSideLimit = 32'768;

std::size_t count_characters(std::string_view text) {
    return static_cast<std::size_t>(std::ranges::count_if(text, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

bool valid_toast(const QuickToastRequest& request) {
    const auto& r = request.source;
    const auto characters = count_characters(request.text);
    if (characters == 0 || characters > kToastTextCharacters || request.text.find('\0') != std::string::npos ||
        !core::json::is_valid_utf8(request.text)) {
        return false;
    }
    if (r.width < 1 || r.width > kToastSideLimit || r.height < 1 || r.height > kToastSideLimit) return false;
    if (std::llabs(r.x) > kToastCoordinateLimit || std::llabs(r.y) > kToastCoordinateLimit) return false;
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    return std::int64_t{r.x} + r.width <= kMax && std::int64_t{r.y} + r.height <= kMax;
}

}  // namespace

std::optional<TrayRequest> parse_tray_request(std::span<const std::uint8_t> bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!core::json::is_valid_utf8(text)) return std::nullopt;
    const auto split = text.find('\n');
    if (split == std::string_view::npos) return std::nullopt;
    const auto kind = text.substr(0, split);
    const auto argument = text.substr(split + 1);
    if (argument.empty() || argument.find('\0') != std::string_view::npos || argument.find('\n') != std::string_view::npos) {
        return std::nullopt;
    }
    if (kind == "pin-record") {
        if (!pin::check_pin_id(argument)) return std::nullopt;
        return TrayRequest{TrayRequest::Kind::pin_record, std::string(argument)};
    }
    if (kind != "pin-file" && kind != "pin-edit-file") return std::nullopt;
    if (!std::filesystem::path(argument).is_absolute()) return std::nullopt;
    return TrayRequest{kind == "pin-file" ? TrayRequest::Kind::pin_file : TrayRequest::Kind::pin_edit_file,
                       std::string(argument)};
}

std::vector<std::uint8_t> encode_tray_request(const TrayRequest& request) {
    static constexpr std::string_view kKinds[] = {"pin-file", "pin-record", "pin-edit-file"};
    const auto text = std::string(kKinds[static_cast<std::size_t>(request.kind)]) + "\n" + request.argument;
    return {text.begin(), text.end()};
}

std::vector<std::string> tray_request_arguments(const TrayRequest& request) {
    switch (request.kind) {
        case TrayRequest::Kind::pin_file: return {"--pin-file", request.argument};
        case TrayRequest::Kind::pin_record: return {"--pin-record", request.argument};
        case TrayRequest::Kind::pin_edit_file: return {"--pin-edit-file", request.argument};
    }
    return {};
}

std::optional<std::vector<std::uint8_t>> encode_quick_toast_request(const QuickToastRequest& request) {
    if (!valid_toast(request)) return std::nullopt;
    std::vector<std::uint8_t> out(kToastHeaderBytes + request.text.size());
    core::store_little_endian(out.data(), kQuickToastTag);
    core::store_little_endian<std::uint16_t>(out.data() + 4, 1);
    core::store_little_endian<std::uint16_t>(out.data() + 6, 0);
    core::store_little_endian(out.data() + 8, request.source.x);
    core::store_little_endian(out.data() + 12, request.source.y);
    core::store_little_endian(out.data() + 16, request.source.width);
    core::store_little_endian(out.data() + 20, request.source.height);
    core::store_little_endian(out.data() + 24, static_cast<std::uint16_t>(request.text.size()));
    std::ranges::copy(request.text, out.begin() + kToastHeaderBytes);
    return out;
}

std::optional<QuickToastRequest> parse_quick_toast_request(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kToastHeaderBytes || bytes.size() > kToastHeaderBytes + 1024) return std::nullopt;
    const auto* at = bytes.data();
    if (core::load_little_endian<std::uint32_t>(at) != kQuickToastTag || core::load_little_endian<std::uint16_t>(at + 4) != 1 ||
        core::load_little_endian<std::uint16_t>(at + 6) != 0 ||
        bytes.size() != kToastHeaderBytes + core::load_little_endian<std::uint16_t>(at + 24)) {
        return std::nullopt;
    }
    QuickToastRequest request{std::string(reinterpret_cast<const char*>(at + kToastHeaderBytes), bytes.size() - kToastHeaderBytes),
                              {core::load_little_endian<std::int32_t>(at + 8), core::load_little_endian<std::int32_t>(at + 12),
                               core::load_little_endian<std::int32_t>(at + 16), core::load_little_endian<std::int32_t>(at + 20)}};
    if (!valid_toast(request)) return std::nullopt;
    return request;
}

platform::PhysicalRect quick_toast_rect(const platform::PhysicalRect& work_area, int dpi) {
    dpi = std::clamp(dpi, 96, 384);
    const auto scaled = [&](int value) { return dpi * value / 96; };
    const int margin = scaled(20);
    const int width = std::min(std::max(work_area.width - 2 * margin, scaled(80)), scaled(400));
    const int height = std::min(std::max(work_area.height - 2 * margin, scaled(40)), scaled(76));
    return {work_area.x + work_area.width - width - margin, work_area.y + work_area.height - margin - height, width, height};
}

}  // namespace brivanta::resident
