#include "image/apng_error.hpp"

#include "settings/ui_language.hpp"

namespace brivanta::image {

namespace {

template <class... F> struct Overloaded : F... { using F::operator()...; };

std::string picked(std::string_view zh, std::string_view en) {
    return std::string(settings::pick_ui_text(zh, en));
}

} // namespace

std::string apng_error_text(const ApngError& error) {
    return std::visit(
        Overloaded{
            [](const ApngDecoderError& e) { return e.text; },
            [](const ApngUnsupported& e) { return e.message; },
            [](const ApngRejected& e) { return e.message; },
            [](const ApngIoError& e) { return e.error.message(); },
            [](ApngWaitingForFrameSlots) {
                return picked("等待APNG交付帧释放", "Waiting for APNG frame slots");
            },
            [](ApngCancelled) { return picked("APNG读取已取消", "APNG reading canceled"); },
            [](ApngNeedsRestart) {
                return picked("APNG来源需要重启", "APNG source needs a restart");
            },
        },
        error.kind);
}

} // namespace brivanta::image
