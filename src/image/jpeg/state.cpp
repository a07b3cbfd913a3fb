/*
 * Sets up libjpeg's default error manager but replaces its fatal exit with a jump back to the
 * caller.
 */
#include "image/jpeg/state.hpp"

namespace brivanta::image {

jpeg_error_mgr* JpegErrorManager::install() {
    jpeg_std_error(&base);
    base.error_exit = [](j_common_ptr info) {
        // base is the first member, so its address is also the manager's.
        auto* manager = reinterpret_cast<JpegErrorManager*>(info->err);
        (*info->err->format_message)(info, manager->message);
        std::longjmp(manager->jump, 1);
    };
    return &base;
}

}  // namespace brivanta::image
