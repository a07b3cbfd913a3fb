#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "core/channel.hpp"
#include "core/named_thread.hpp"
#include "core/error.hpp"
#include "core/geometry.hpp"
#include "detection/control_probe_budget.hpp"
#include "detection/hover_query.hpp"
#include "detection/selection_assist.hpp"

// The thread `brivanta-control-probe` that answers hover queries one at a time, away from the UI
// thread (calls into other programs can block), and the handle through which the capture side
// describes the window under the pointer, sends queries and cancels them. A generation counter
// shared by both makes every query overtaken by a newer pointer position fail fast.
namespace brivanta::detection {

using ControlProbeReply = core::Result<ControlProbeResult>;

struct ControlProbeRequest {
    WindowTarget target;
    ControlQueryToken token;
    core::Channel<ControlProbeReply>::Sender reply;
    core::DesktopRect desktop;
    core::Point<std::int32_t> screen_point;
};

// Opens the thread's query context; the default reads AT-SPI over the process's window system.
using ProbeContextOpener = std::function<core::Result<ProbeContext>()>;

class ControlProbe {
public:
    explicit ControlProbe(core::Channel<ControlProbeRequest>::Sender requests);
    ControlProbe(const ControlProbe&) = delete;
    ControlProbe& operator=(const ControlProbe&) = delete;
    // Closes the request channel and waits briefly for the thread: a query ends within its budget,
    // and a thread that outlived its process's last handle would still be reading another
    // program's tree while the process exits. One stuck in a call is left to end on its own.
    ~ControlProbe();

    const std::shared_ptr<ProbeCells>& cells() const { return cells_; }

private:
    friend void note_control_probe_target(ControlProbe&, const core::DesktopRect&, const WindowTarget*,
                                          core::Point<std::int32_t>);
    friend void arm_control_probe(ControlProbe&);
    friend struct SentControlQuery send_control_probe_query(ControlProbe&, const core::DesktopRect&,
                                                           const WindowTarget&, core::Point<std::int32_t>);

    // The identity of the hovered window; the title is not part of it.
    struct Snapshot {
        bool valid = false;
        bool has_target = false;
        core::DesktopRect desktop;
        core::Rect<std::int32_t> rect;
        ScreenEdges window_rect;
        platform::NativeWindow window = 0;
        std::uint32_t process_id = 0;
        std::uint32_t thread_id = 0;
        bool same(const core::DesktopRect& d, const WindowTarget* t) const;
    };

    friend core::Result<std::shared_ptr<ControlProbe>> spawn_control_probe(ProbeContextOpener);

    core::Channel<ControlProbeRequest>::Sender requests_;
    core::NamedThread thread_;
    std::shared_ptr<ProbeCells> cells_ = std::make_shared<ProbeCells>();
    std::mutex lock_;
    Snapshot snapshot_;
};

// Starts the thread; it ends once the handle is dropped.
core::Result<std::shared_ptr<ControlProbe>> spawn_control_probe(ProbeContextOpener open_context = {});

// Every hover update: a change of hovered window (or of the desktop) makes running queries stale;
// moving within one window does not.
void note_control_probe_target(ControlProbe& probe, const core::DesktopRect& desktop,
                               const WindowTarget* target, core::Point<std::int32_t> screen_point);

// Makes every queued or running query stale (hover detection reset).
void arm_control_probe(ControlProbe& probe);

struct SentControlQuery {
    bool sent = false;
    core::Channel<ControlProbeReply>::Receiver reply;
};

SentControlQuery send_control_probe_query(ControlProbe& probe, const core::DesktopRect& desktop,
                                          const WindowTarget& target, core::Point<std::int32_t> screen_point);

// The reply of a sent query, waiting at most `limit` (none: without limit). A query the thread never
// received or never answered reads as the matching failure text.
ControlProbeReply await_control_probe_reply(SentControlQuery query,
                                            std::optional<std::chrono::milliseconds> limit);

inline constexpr std::string_view kProbeSessionClosedText = "控件查询会话已关闭";
inline constexpr std::string_view kProbeNoReplyText = "控件查询线程未返回结果";

}  // namespace brivanta::detection
