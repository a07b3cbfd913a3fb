#include "mailbox/quick_toast_sender.hpp"

#include "mailbox/mailbox_wire.hpp"

namespace brivanta::mailbox {

namespace {

// The resident only queues the toast before it answers.
constexpr int kToastAnswerMs = 1000;

}  // namespace

bool send_quick_toast(const std::filesystem::path& runtime_dir, const QuickToastRequest& request) {
    const auto bytes = encode_quick_toast_request(request);
    if (!bytes) return false;
    const auto accepted = send_to_resident(runtime_dir, encode_copy_data(kQuickToastTag, *bytes), kToastAnswerMs);
    return accepted && *accepted;
}

}  // namespace brivanta::mailbox
