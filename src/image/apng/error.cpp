/*
 * Gives each kind of APNG reader error its text pair by visiting the variant with one lambda per
 * alternative, so adding a kind without its lambda stops the build.
 */
#include "image/apng/error.hpp"

namespace brivanta::image {

namespace {

// Merges the lambdas' call operators into one overload set, from which std::visit picks by the
// alternative's type.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};

}  // namespace

core::BilingualText apng_error_text(const ApngError& error) {
    return std::visit(
        Overloaded{
            [](const ApngDecoderError& e) { return core::BilingualText::untranslated(e.text); },
            [](const ApngUnsupported& e) { return e.message; },
            [](const ApngRejected& e) { return e.message; },
            [](const ApngIoError& e) { return core::BilingualText::untranslated(e.error.message()); },
            [](ApngWaitingForFrameSlots) {
                return core::BilingualText{"等待APNG交付帧释放", "Waiting for APNG frame slots"};
            },
            [](ApngCancelled) { return core::BilingualText{"APNG读取已取消", "APNG reading canceled"}; },
            [](ApngNeedsRestart) {
                return core::BilingualText{"APNG来源需要重启", "APNG source needs a restart"};
            },
        },
        error.kind);
}

}  // namespace brivanta::image
