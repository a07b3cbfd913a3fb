#include "mailbox/tray_request_sender.hpp"

#include <cerrno>

#include "core/json/utf8.hpp"
#include "mailbox/mailbox_wire.hpp"

namespace brivanta::mailbox {
namespace {

// The resident answers once it has queued the request.
constexpr int kTrayAnswerMs = 2000;

// A connection that never reached a listener: the resident is not running.
bool nobody_listens(const core::Error& error) { return error.detail() == ENOENT || error.detail() == ECONNREFUSED; }

}  // namespace

core::Result<void> send_tray_request(const std::filesystem::path& runtime_dir, const TrayRequest& request,
                                     const StudioStarter& start_studio) {
    const auto text = encode_tray_request(request);
    const std::string_view view(reinterpret_cast<const char*>(text.data()), text.size());
    if (!core::json::is_valid_utf8(view) || text.size() > kCopyDataLimit) return start_studio(tray_request_arguments(request));
    const auto answer = send_to_resident(runtime_dir, encode_copy_data(kPinRequestTag, text), kTrayAnswerMs);
    if (!answer && nobody_listens(answer.error())) return start_studio(tray_request_arguments(request));
    if (!answer || !*answer)
        return std::unexpected(core::Error::busy({"托盘未接受请求，请稍后重试", "The tray did not accept the request; try again"}));
    return {};
}

}  // namespace brivanta::mailbox
