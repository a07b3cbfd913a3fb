/*
 * Turns typed text into a QR picture on a worker, shows a small preview and hands the full picture
 * to the clipboard or the image tools. The view holds the field, tasks and pictures, while
 * QrGeneratorState decides whether a job may start and what follows it. An edit reaches generate
 * through a debounce timer; Enter, and a size change the state wants drawn at once, go there
 * directly. Each job gets a ticket from the state and returns its token through a finish call,
 * whose QrNext answer follow carries out.
 */
#include "main_window/qr_generator_window.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "barcode/qr_generation.hpp"
#include "clipboard/payloads.hpp"
#include "image/resize.hpp"
#include "main_window/state/qr_generator_state.hpp"
#include "main_window/tool_window_kit.hpp"
#include "platform/clipboard_sequence.hpp"
#include "settings/ui_language.hpp"
#include "toolbar/text_field.hpp"
#include "toolbar/theme.hpp"
#include "ui/render_image.hpp"

namespace brivanta::main_window {
namespace {

using settings::pick_ui_text;
using settings::pick_ui_text_pair;

// 32,000,000 pixels with sides of at most 65,535: the image checks of the tools.
constexpr image::ImageLimits kQrLimits{32'000'000, 65'535};
// The longest preview side in pixels. It is larger than the 280-unit box the preview is drawn in,
// so the drawing step scales a full-size preview down.
constexpr std::uint32_t kPreviewSide = 512;
constexpr float kPreviewBox = 280;

// The full picture is shared because a copy worker or the image tools may still hold it after the
// view drops its own pointer. The preview has one user and is moved out.
struct MadeCode {
    std::shared_ptr<const image::BgraImage> image;
    image::BgraImage preview;
};

// On a worker: the code and its preview, scaled down by the nearest pixel so modules stay sharp.
core::Result<MadeCode> make_code(const std::string& text, std::uint32_t scale, const core::CancelToken& token) {
    BRIVANTA_TRY(auto code, barcode::generate_qr_image(text, scale, kQrLimits, token));
    // The smaller ratio fits both sides, and the 1.0 keeps small codes from being enlarged. A
    // 1024-pixel square gives 0.5 and a 512-pixel preview; a 200-pixel one would give 2.56, is
    // held to 1.0 and stays at 200.
    const double fit = std::min({static_cast<double>(kPreviewSide) / code.width,
                                 static_cast<double>(kPreviewSide) / code.height, 1.0});
    const auto side = [fit](std::uint32_t length) {
        // A very thin picture could round to a side of 0: 1 × 0.256 rounds down to 0, so 1 is the
        // floor.
        return std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::lround(length * fit)));
    };
    BRIVANTA_TRY(auto preview, image::resize_bgra_image(code, side(code.width), side(code.height), false, kQrLimits, token));
    // A cancel that came in during the resize still ends the job as cancelled instead of
    // delivering a picture.
    BRIVANTA_TRY_VOID(token.check());
    // The code is moved only now, since the resize above reads it.
    return MadeCode{std::make_shared<const image::BgraImage>(std::move(code)), std::move(preview)};
}

class QrGeneratorView final : public ui::View {
public:
    // The view keeps a reference to the app and a handle rather than a window pointer. Callbacks
    // look the window up again by that handle, and do nothing when it is gone.
    QrGeneratorView(ui::Window& window, clipboard::ClipboardKeeper keeper, OpenImageTools open_tools)
        : app_(window.app()), handle_(window.handle()), keeper_(std::move(keeper)), open_tools_(std::move(open_tools)) {
        toolbar::TextFieldOwner owner;
        // The field calls back only while this view keeps it.
        owner.on_event = [this](toolbar::TextFieldEvent event) {
            if (auto* target = app_.window(handle_)) on_field(event, *target);
        };
        field_ = toolbar::TextField::create(toolbar::TextFieldModel::form("", {"输入文字或链接", "Enter text or a link"}),
                                            std::move(owner));
        window.focus(field_->focus_handle());
    }

    // A worker owns copies of what it reads, so the view need not wait for it; the cancel lets it
    // stop early.
    ~QrGeneratorView() override { state_.cancel(); }

    bool request_close() { return state_.request_close(); }

    ui::Element render(ui::Window& window) override {
        const auto& palette = theme::theme_palette(window.app());
        // The limit counts the bytes of the stored text, not its characters: in UTF-8 a Chinese
        // character usually takes three.
        const auto bytes = text_bytes();
        // Text still being composed in an input method is not final, so it blocks copying just as
        // a running job does.
        const bool enabled = !state_.busy() && !composing();
        const auto field_id = std::string(pick_ui_text("输入文字或链接", "Enter text or a link"));
        auto counter = ui::text(std::to_string(bytes) + " / " + std::to_string(kQrTextMaxBytes)).font_size(11)
                           .text_color(ui::rgb(bytes > kQrTextMaxBytes ? palette.danger : palette.text_muted));
        auto sizes = ui::div().flex_row().gap(6).items(ui::Align::center)
                         .child(ui::text(std::string(pick_ui_text("尺寸", "Size"))).font_size(13).w(ui::Length::px(48)));
        struct Choice {
            const char* zh;
            const char* en;
            std::uint32_t scale;
        };
        // Each step doubles the scale, so the picture's sides grow about twofold and its pixel
        // count about fourfold, which counts against kQrLimits.
        constexpr Choice kChoices[] = {{"小", "S", 2}, {"中", "M", 4}, {"大", "L", 8}, {"特大", "XL", 16}};
        for (const auto& choice : kChoices) {
            auto chip = tool_window_button(std::string(pick_ui_text(choice.zh, choice.en)), state_.scale() == choice.scale, palette)
                            .id_as("qr-scale-" + std::to_string(choice.scale));
            // A busy chip is dimmed and also gets no click handler, so a size cannot change under
            // a running job. The handler captures the scale by value because the choices array is
            // gone by the time of a click.
            if (state_.busy()) chip = std::move(chip).opacity(0.45f);
            else chip = std::move(chip).on_click([this, scale = choice.scale](const ui::MouseUpEvent&, ui::EventContext& cx) {
                set_scale(scale, cx.window());
            });
            sizes = std::move(sizes).child(std::move(chip));
        }
        // The box has the same size with and without a picture, so the rows below do not move when
        // a code appears.
        auto preview = ui::div().flex_col().items(ui::Align::center).justify(ui::Justify::center)
                           .size(kPreviewBox, kPreviewBox).rounded(ui::Corners::all(6));
        if (preview_) {
            // The background is white in every theme, because a QR code needs light surroundings
            // to be read.
            preview = std::move(preview).bg(ui::rgb(0xFFFFFF)).child(ui::img(*preview_, 1).size(kPreviewBox, kPreviewBox));
        } else {
            preview = std::move(preview).border(ui::Edges::all(1)).border_color(ui::rgb(palette.border)).padding(ui::Edges::all(16))
                          .child(ui::text(pick_ui_text_pair(state_.placeholder())).font_size(13).text_color(ui::rgb(palette.text_muted)));
        }
        const auto row = state_.status_row(bytes, composing());
        const auto row_colour = row.kind == ToolStatusKind::error ? palette.danger
                                : row.kind == ToolStatusKind::idle ? palette.text_muted : palette.text_primary;
        auto actions = ui::div().flex_row().gap(8).items(ui::Align::center)
                           .child(ui::text(pick_ui_text_pair(row.text)).font_size(13).text_color(ui::rgb(row_colour)).grow(1));
        if (state_.state() != QrJobState::idle) {
            actions = std::move(actions).child(tool_window_button(std::string(pick_ui_text("取消", "Cancel")), false, palette).id_as("qr-cancel")
                                                   .on_click([this](const ui::MouseUpEvent&, ui::EventContext& cx) {
                                                       state_.cancel();
                                                       cx.window().refresh();
                                                   }));
        }
        auto copy = tool_window_button(std::string(pick_ui_text("复制图片", "Copy image")), true, palette).id_as("qr-copy");
        // Copying needs no running job, no open composition and a picture size the state counts as
        // current. Without all three the button stays visible but has no handler.
        if (enabled && state_.current_size()) copy = std::move(copy).on_click([this](const ui::MouseUpEvent&, ui::EventContext& cx) {
            start_copy(cx.window());
        });
        else copy = std::move(copy).opacity(0.45f);
        // Calling an empty std::function throws, and edit_or_save does not test for one, so the
        // button that leads there is left out.
        if (open_tools_) {
            auto tools = tool_window_button(std::string(pick_ui_text("编辑或另存…", "Edit or save…")), false, palette).id_as("qr-tools");
            if (state_.may_edit(composing())) tools = std::move(tools).on_click([this](const ui::MouseUpEvent&, ui::EventContext& cx) {
                edit_or_save(cx.window());
            });
            else tools = std::move(tools).opacity(0.45f);
            actions = std::move(actions).child(std::move(tools));
        }
        actions = std::move(actions).child(std::move(copy));
        return ui::div().flex_col().gap(14).p(20).size(window.viewport_size().width, window.viewport_size().height)
            .bg(ui::rgb(palette.surface)).text_color(ui::rgb(palette.text_primary)).font_size(14).track_focus(focus_)
            .on(ui::EventType::key_down,
                [this](const ui::InputEvent& event, ui::EventContext& cx) {
                    const auto* key = std::get_if<ui::KeyDownEvent>(&event);
                    // Only a plain, first press counts. Escape during a composition belongs to the
                    // input method, and a held key must not cancel a job and then close the window
                    // with its repeats.
                    if (!key || key->key != "escape" || key->is_repeat || composing() || key->modifiers.control ||
                        key->modifiers.alt || key->modifiers.shift || key->modifiers.platform)
                        return;
                    cx.stop_propagation();
                    // Escape works in two steps: it first cancels a job that is under way, and
                    // closes the window only when the state is idle and agrees.
                    if (state_.state() != QrJobState::idle) {
                        state_.cancel();
                        cx.window().refresh();
                    } else if (state_.request_close()) {
                        (void)app_.close_window(handle_);
                    }
                })
            .child(ui::text(std::string(pick_ui_text("内容", "Content"))).font_size(12).font_weight(ui::FontWeight::semibold)
                       .text_color(ui::rgb(palette.text_muted)))
            .child(field_->render(window, field_id, palette))
            .child(std::move(counter))
            .child(std::move(sizes))
            .child(ui::div().flex_row().justify(ui::Justify::center).child(std::move(preview)))
            .child(std::move(actions));
    }

private:
    std::size_t text_bytes() const { return field_->model().text().size(); }
    bool composing() const { return field_->model().composing(); }

    // Both pictures go together, so the preview never shows a code other than the one Copy image
    // would take. A copy already running has its own pointer and is not affected.
    void retire_picture() {
        preview_.reset();
        image_.reset();
    }

    // Submit generates at once, and every other event is handled as an edit.
    void on_field(toolbar::TextFieldEvent event, ui::Window& window) {
        if (event == toolbar::TextFieldEvent::Submit) {
            // The pending wait is given up first, or the same text would be generated a second
            // time when it ended.
            debounce_ = {};
            generate(window);
            return;
        }
        if (state_.closing()) return;
        // The state learns of the edit first and answers whether a new code is worth waiting for.
        // The old picture is dropped either way, as it no longer matches the text.
        const bool wait = state_.edit(text_bytes());
        retire_picture();
        debounce_ = {};
        if (wait) {
            // Each edit replaces the timer, so generation starts kQrDebounceMs after the last one,
            // not after the first.
            debounce_ = ui::timer_once(kQrDebounceMs, [this] {
                // Cleared before generating, so that a pending debounce_ seen by finish_generation
                // means a later edit is waiting.
                debounce_ = {};
                if (auto* target = app_.window(handle_)) generate(*target);
            });
        }
        window.refresh();
    }

    // The state stores the scale and answers whether to generate at once, which also makes a
    // pending wait needless.
    void set_scale(std::uint32_t scale, ui::Window& window) {
        const bool now = state_.set_scale(scale, text_bytes());
        retire_picture();
        if (now) {
            debounce_ = {};
            generate(window);
        }
        window.refresh();
    }

    void generate(ui::Window& window) {
        const auto ticket = state_.start_generation(text_bytes(), composing());
        // Refreshed before the ticket is tested, so that a status set by a refused start is shown
        // too.
        window.refresh();
        if (!ticket) return;
        retire_picture();
        // The worker captures only values, the text and the ticket, and never touches the view.
        // The completion gets the window passed in, so view state is changed there alone.
        job_ = window.spawn_background<std::shared_ptr<core::Result<MadeCode>>>(
            [text = field_->model().text(), ticket = *ticket] {
                return std::make_shared<core::Result<MadeCode>>(make_code(text, ticket.scale, ticket.token));
            },
            [this, token = ticket->token](std::shared_ptr<core::Result<MadeCode>> made, ui::Window& w) {
                // The state needs only the picture's size or the error, so the result is reduced
                // to that and the pixels stay with the view.
                const core::Result<std::pair<std::uint32_t, std::uint32_t>> size =
                    *made ? core::Result<std::pair<std::uint32_t, std::uint32_t>>(
                                std::pair{(*made)->image->width, (*made)->image->height})
                          : core::Result<std::pair<std::uint32_t, std::uint32_t>>(made->error());
                const auto next = state_.finish_generation(token, size, text_bytes(), debounce_.is_pending());
                // Tested after finish_generation, which decides whether this job still counts. A
                // code that was made but is no longer wanted fails the second test and is never
                // shown.
                if (*made && state_.current_size()) {
                    image_ = (*made)->image;
                    preview_ = ui::RenderImage::from_image(std::move((*made)->preview));
                }
                follow(next, w);
            });
    }

    // The current code in the image tools window, where it can be edited and saved.
    void edit_or_save(ui::Window& window) {
        if (!state_.may_edit(composing()) || !image_) return;
        if (auto opened = open_tools_(app_, image_); !opened) state_.edit_failed(opened.error().message());
        window.refresh();
    }

    void start_copy(ui::Window& window) {
        // The clipboard's sequence number is read before any work starts, so that a change by
        // another program during the encoding can be noticed at the write.
        auto watch = platform::ClipboardSequence::watch();
        std::optional<std::uint64_t> seen;
        if (watch) {
            if (auto current = watch->current()) seen = *current;
        }
        // The state is told whether a number could be read. The dereferences of watch and seen
        // below rely on it giving no ticket when there was none.
        const auto ticket = state_.start_copy(seen.has_value(), composing());
        window.refresh();
        if (!ticket) return;
        // The text stays as the copied code until the copy returns.
        field_->model().set_enabled(false);
        watch_ = std::make_shared<platform::ClipboardSequence>(std::move(*watch));
        job_ = window.spawn_background<std::shared_ptr<core::Result<clipboard::ClipboardPayloads>>>(
            [image = image_, token = ticket->token] {
                // A job cancelled before it began skips the encoding but still returns a result,
                // so the completion runs and the state can leave the copy.
                return std::make_shared<core::Result<clipboard::ClipboardPayloads>>(
                    token.is_cancelled() ? core::Result<clipboard::ClipboardPayloads>(core::Error::cancelled())
                                         : clipboard::build_clipboard_image_payloads(*image, {}, token, std::nullopt));
            },
            [this, token = ticket->token, seen = *seen](std::shared_ptr<core::Result<clipboard::ClipboardPayloads>> payloads,
                                                        ui::Window& w) {
                // Stays empty when the copy is no longer wanted, which lets finish_copy tell a
                // write that was not tried from one that failed.
                std::optional<core::Result<void>> written;
                if (state_.copy_still_wanted(token)) {
                    // A clipboard that changed since the copy began is left as it is.
                    written = *payloads ? clipboard::write_clipboard_payloads(std::move(**payloads), keeper_,
                                                                              clipboard::ExpectedClipboard{watch_.get(), seen})
                                        : core::Result<void>(payloads->error());
                }
                // Released only after the write, which uses the raw pointer to it.
                watch_.reset();
                const auto next = state_.finish_copy(token, written);
                // The field is unlocked by the state after finish_copy, so that call must come
                // first.
                if (state_.state() == QrJobState::idle) field_->model().set_enabled(true);
                follow(next, w);
            });
    }

    void follow(QrNext next, ui::Window& window) {
        // After closing, the window is not touched again, hence the return before the refresh.
        if (next == QrNext::close) {
            (void)app_.close_window(handle_);
            return;
        }
        if (next == QrNext::generate) generate(window);
        window.refresh();
    }

    ui::App& app_;
    ui::WindowHandle handle_;
    clipboard::ClipboardKeeper keeper_;
    OpenImageTools open_tools_;
    QrGeneratorState state_;
    std::shared_ptr<toolbar::TextField> field_;
    ui::FocusHandle focus_;
    ui::Task debounce_;
    // Holds either the generation or the copy; starting one replaces the task of the other.
    ui::Task job_;
    std::shared_ptr<platform::ClipboardSequence> watch_;
    std::shared_ptr<const image::BgraImage> image_;
    std::optional<ui::RenderImage> preview_;
};

}  // namespace

core::Result<ui::WindowHandle> open_qr_generator_window(ui::App& app, clipboard::ClipboardKeeper keeper,
                                                        OpenImageTools open_tools) {
    ui::WindowOptions options;
    options.bounds = {240, 120, 440, 600};
    options.title = std::string(pick_ui_text("生成二维码", "Create QR code"));
    // The factory is mutable because it moves the keeper and the callback into the view, so it can
    // build only one view properly.
    return open_tool_view_window<QrGeneratorView>(
        app, options, [keeper = std::move(keeper), open_tools = std::move(open_tools)](ui::Window& window) mutable {
            return std::make_shared<QrGeneratorView>(window, std::move(keeper), std::move(open_tools));
        });
}

}  // namespace brivanta::main_window
