#pragma once

#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>

namespace brivanta::platform::x11 {

// XCB replies, errors and event structures are malloc'ed by libxcb and freed with free().
struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};

template <class T>
using XcbPtr = std::unique_ptr<T, FreeDeleter>;

// Takes ownership of a reply the moment it is obtained: `auto r = reply(xcb_x_reply(c, cookie, &e));`
template <class T>
XcbPtr<T> own(T* pointer) {
    return XcbPtr<T>(pointer);
}

struct ConnectionDeleter {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

using ConnectionPtr = std::unique_ptr<xcb_connection_t, ConnectionDeleter>;

}  // namespace brivanta::platform::x11
