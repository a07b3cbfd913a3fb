#pragma once

#include <cstdint>

#include <xcb/res.h>

namespace brivanta::platform::x11 {

// Who owns a window, from an X-Resource client-id answer asked with the client XID and the local
// pid masks: the client's resource base and its process id (0 each when not told).
struct ClientOwner {
    std::int32_t pid = 0;
    std::uint32_t client_id = 0;
};

inline ClientOwner read_client_owner(xcb_res_query_client_ids_reply_t* reply) {
    ClientOwner owner;
    if (reply == nullptr) return owner;
    for (auto it = xcb_res_query_client_ids_ids_iterator(reply); it.rem > 0; xcb_res_client_id_value_next(&it)) {
        // The client's XID answer carries no value: the resource base is its spec.
        if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_CLIENT_XID) != 0) {
            owner.client_id = it.data->spec.client;
        } else if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) != 0 &&
                   xcb_res_client_id_value_value_length(it.data) >= 1) {
            owner.pid = static_cast<std::int32_t>(*xcb_res_client_id_value_value(it.data));
        }
    }
    return owner;
}

}  // namespace brivanta::platform::x11
