#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace brivanta::image {

// libjpeg reports fatal errors through error_exit, which must not return: the encoder and the
// decoder jump back to their call with the library's own message. Between setjmp and the calls
// that may jump, only plain C state may live (nothing with a destructor).
struct JpegErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];

    // Installs the manager on `info`'s error field; call setjmp(jump) next.
    jpeg_error_mgr* install() {
        jpeg_std_error(&base);
        base.error_exit = [](j_common_ptr info) {
            auto* manager = reinterpret_cast<JpegErrorManager*>(info->err);
            (*info->err->format_message)(info, manager->message);
            std::longjmp(manager->jump, 1);
        };
        return &base;
    }
};

}  // namespace brivanta::image
