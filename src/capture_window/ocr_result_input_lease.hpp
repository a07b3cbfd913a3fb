#pragma once

#include <functional>
#include <memory>

#include "capture_view/capture_view.hpp"
#include "capture_view/recognition/result_input_lease.hpp"
#include "ui/text_input.hpp"
#include "ui/window.hpp"

// The capture window's text-input handler of the full-text editor: installed by each frame that
// draws the editor, it answers the input method's calls from the editor only while the frame's
// lease on the painted result holds, and takes every edit into the lease (or gives it up).
namespace brivanta::capture_window {

// What the handler reads from the window at each call.
struct ResultInputSource {
    capture_view::CaptureView* view = nullptr;
    ui::App* app = nullptr;
    ui::WindowHandle window;
    std::uint32_t view_id = 0;
    // The editor's own input handler and focus.
    std::shared_ptr<ui::TextInputHandler> editor;
    ui::FocusHandle editor_focus;
    // The scroll offsets of the panel around the editor now.
    std::function<capture_view::ResultScroll(ui::Window&)> scroll;
};

class ResultInputLeaseHandler final : public ui::TextInputHandler, public capture_view::ResultEditListener {
public:
    ResultInputLeaseHandler(ResultInputSource source, std::shared_ptr<capture_view::ResultInputLease> lease,
                            std::weak_ptr<capture_view::ResultLeaseCell> cell)
        : source_(std::move(source)), lease_(std::move(lease)), cell_(std::move(cell)) {}

    std::u16string text_for_range(ui::Utf16Range range) override;
    std::optional<ui::Utf16Range> selected_range() override;
    std::optional<ui::Utf16Range> marked_range() override;
    void unmark_text() override;
    void replace_text_in_range(std::optional<ui::Utf16Range> range, std::u16string_view text) override;
    void replace_and_mark_text_in_range(std::optional<ui::Utf16Range> range, std::u16string_view text,
                                        std::optional<ui::Utf16Range> selected) override;
    std::optional<ui::Bounds> bounds_for_range(ui::Utf16Range range) override;
    std::optional<std::size_t> character_index_for_point(ui::Point point) override;
    std::size_t text_length() override;

    void edited() override;
    // The keyboard left the editor: the lease is released.
    void release();
    // The window lost the activation: the lease and a press on the result view's buttons end.
    void deactivated();
    // A key for the editor: true when the lease lets it through.
    bool key_allowed();
    const std::shared_ptr<capture_view::ResultInputLease>& lease() const { return lease_; }

private:
    friend std::shared_ptr<ResultInputLeaseHandler> install_result_input_handler(capture_view::CaptureView&, ui::Window&,
                                                                                 ResultInputSource);
    // The window and the view, while the view still shows the result this lease was made for.
    ui::Window* window() const;
    std::optional<capture_view::ResultInputFacts> facts(ui::Window& window) const;
    bool allowed(bool geometry);

    ResultInputSource source_;
    std::shared_ptr<capture_view::ResultInputLease> lease_;
    std::weak_ptr<capture_view::ResultLeaseCell> cell_;
    ui::Subscription focus_watch_, activation_watch_;
};

// Builds the frame's lease and its handler, which the frame hands to the window as the text-input
// handler of the editor's focus; none when the view shows no editor to paint.
std::shared_ptr<ResultInputLeaseHandler> install_result_input_handler(capture_view::CaptureView& view, ui::Window& window,
                                                                      ResultInputSource source);

}  // namespace brivanta::capture_window
