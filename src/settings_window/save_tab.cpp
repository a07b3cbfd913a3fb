/*
 * Builds the Save tab's element tree from the model's current values, so selections, labels and
 * optional rows are fixed until the next build. Controls run later, on a click: they check for an
 * open composition, change the model or the template input, then call `changed` to have the tab
 * drawn again. The page and the fields are held by reference in those handlers and must outlive
 * the elements. The folder dialog is the one action that finishes after its click handler has
 * returned.
 */
#include "settings_window/save_tab.hpp"

#include <functional>
#include <vector>

#include "platform/file_manager.hpp"
#include "settings/ui_language.hpp"
#include "ui/file_dialog.hpp"

namespace brivanta::settings_window {

using settings::pick_ui_text;

ui::Element save_tab(SaveSettings& page, SaveFields& fields, ui::Window& frame_window, const WidgetContext& widgets,
                     const ControlAction& changed) {
    // Every action waits for an open input-method composition to end.
    const auto act = [&page, &fields, changed](std::function<void(SaveSettings&)> action) {
        // The handler runs after this function has returned, so `changed` and the action are held
        // by value, and only the long-lived page and fields by reference.
        return [&page, &fields, changed, action = std::move(action)](ui::Window& target) {
            // The check is made at the click, not while building, because a composition can start
            // or end between the two.
            if (fields.composing()) page.refuse_while_composing();
            else action(page);
            // This runs after a refusal too, otherwise the refusal text would not be shown.
            changed(target);
        };
    };
    const auto& rules = page.working();
    std::vector<ui::Element> location;
    // Browse does not use `act`, because its change comes with the dialog's answer and not during
    // the click.
    const auto browse = [&page, &fields, changed](ui::Window& target) {
        if (fields.composing()) {
            page.refuse_while_composing();
            // Leaving here keeps the dialog from opening while a composition is active.
            return changed(target);
        }
        const platform::FileDialogRequest request{
            platform::FileDialogKind::choose_folder,
            std::string(pick_ui_text("选择默认保存目录", "Choose the default save folder"))};
        // The window may be closed while the dialog is open, so the callback keeps its handle and
        // looks it up again instead of holding a reference.
        ui::ask_file_dialog(target.app(), request,
                            [&page, changed, handle = target.handle(), app = &target.app()](platform::FileDialogAnswer answer) {
                                auto* window = app->window(handle);
                                // Nothing changes when the window is gone, when the dialog failed,
                                // or when it returned no folder. The checks must keep this order,
                                // since `*answer` may be read only after `answer` has tested true.
                                if (!window || !answer || !*answer) return;
                                page.choose_folder(**answer);
                                changed(*window);
                            });
    };
    location.push_back(
        tight(ui::div()).flex_col().gap(8).padding(ui::Edges::xy(16, 12))
            .child(tight(ui::text(std::string(pick_ui_text("默认保存目录", "Default save folder")))).font_size(14))
            .child(tight(ui::div()).flex_row().items(ui::Align::center).gap(8)
                       .child(tight(fields.folder(frame_window, widgets)).grow(1))
                       .child(action_button("settings-save-browse", std::string(pick_ui_text("浏览…", "Browse…")), false,
                                            widgets, browse))
                       .child(action_button("settings-save-open-folder",
                                            std::string(pick_ui_text("打开文件夹", "Open folder")), false, widgets,
                                            act([](SaveSettings& p) {
                                                // The platform call is passed in as a function, so
                                                // the model decides whether to open the folder
                                                // without depending on the file manager.
                                                p.open_saved_folder(platform::open_folder_in_file_manager);
                                            })))));

    std::vector<ui::Element> naming;
    // The name is made once per build from the working copy, so it follows typing before Apply.
    // When the template is refused, the reason takes the place of the example below.
    const auto preview = page.preview();
    auto tokens = tight(ui::div()).flex_row().flex_wrap().items(ui::Align::center).gap(8)
                      .child(muted_text(std::string(pick_ui_text("插入", "Insert")), widgets));
    // The views point at string literals, which live as long as the program. That is why a click
    // handler can keep `text` after the loop's token is gone.
    struct Token {
        const char* id;
        std::string_view zh, en, text;
    };
    for (const Token token : {Token{"date", "日期", "Date", "{date}"}, Token{"time", "时间", "Time", "{time}"},
                              Token{"width", "宽度", "Width", "{width}"}, Token{"height", "高度", "Height", "{height}"}}) {
        auto chip = ui::div().padding(ui::Edges::xy(10, 4)).rounded(ui::Corners::all(5)).font_size(12)
                        .border(ui::Edges::all(1)).border_color(ui::rgb(widgets.palette.border))
                        .hover_bg(ui::rgb(widgets.palette.hover)).child(ui::text(std::string(pick_ui_text(token.zh, token.en))));
        // Chips go through the fields and not through `act`, whose action receives only the page:
        // the token belongs at the input's caret, and inserting it needs the window for focus.
        tokens = std::move(tokens).child(control(std::move(chip), std::string("settings-save-token-") + token.id, widgets,
                                                 [&page, &fields, changed, text = token.text](ui::Window& target) {
                                                     if (fields.composing()) page.refuse_while_composing();
                                                     else fields.insert_token(text, target);
                                                     changed(target);
                                                 }));
    }
    naming.push_back(tight(ui::div()).flex_col().gap(8).padding(ui::Edges::xy(16, 12))
                         .child(tight(ui::text(std::string(pick_ui_text("文件名模板", "File name template")))).font_size(14))
                         .child(fields.name_template(frame_window, widgets))
                         .child(muted_text(preview ? *preview : settings::pick_ui_text_pair(preview.error().message()), widgets))
                         .child(std::move(tokens)));
    std::vector<Segment> dates;
    // The preset's index becomes the end of the control's id, which the handler below reads back.
    // A stored format that equals no preset leaves all segments unselected.
    for (std::size_t i = 0; i < save::kDatePresets.size(); ++i) {
        const std::string preset(save::kDatePresets[i]);
        dates.push_back({"settings-save-date-" + std::to_string(i), preset, rules.date_format == preset});
    }
    naming.push_back(setting_row(std::string(pick_ui_text("日期格式", "Date format")), "",
                                 segmented(std::move(dates), widgets,
                                           [act](const std::string& id, ui::Window& window) {
                                               // For "settings-save-date-2" the last dash is found
                                               // and "2" is parsed to 2. std::stoul throws on text
                                               // without a leading number, so the ids must keep
                                               // ending in the index.
                                               const auto index = std::stoul(id.substr(id.rfind('-') + 1));
                                               // `act` only returns a handler, so it is called here
                                               // at once with the window to get the same
                                               // composition check and redraw.
                                               act([index](SaveSettings& p) { p.set_date_format(index); })(window);
                                           })
                                     .flex_wrap(),
                                 widgets));

    using image::ImageFormat;
    const auto format = rules.encoding.format;
    // The buttons below offer no WebP, so rules that already hold it show none of them selected;
    // picking one replaces it.
    const bool webp = format == ImageFormat::WebpLossless || format == ImageFormat::WebpLossy;
    std::vector<ui::Element> formats;
    formats.push_back(setting_row(
        std::string(pick_ui_text("默认格式", "Default format")),
        std::string(webp ? pick_ui_text("WebP 无损并保留透明。", "WebP is lossless and keeps transparency.")
                         : pick_ui_text("PNG 无损；JPEG 文件更小；BMP 不压缩。", "PNG is lossless; JPEG is smaller; BMP is uncompressed.")),
        segmented({{"settings-save-format-png", "PNG", format == ImageFormat::Png},
                   {"settings-save-format-jpeg", "JPEG", format == ImageFormat::Jpeg},
                   {"settings-save-format-bmp", "BMP", format == ImageFormat::Bmp}},
                  widgets,
                  [act](const std::string& id, ui::Window& window) {
                      // The ids are told apart by their endings, and whatever is neither png nor
                      // jpeg counts as BMP. A further segment needs its own test here or it would
                      // choose BMP.
                      const auto chosen = id.ends_with("png") ? ImageFormat::Png
                                          : id.ends_with("jpeg") ? ImageFormat::Jpeg
                                                                 : ImageFormat::Bmp;
                      act([chosen](SaveSettings& p) { p.set_format(chosen); })(window);
                  }),
        widgets));
    // The extra row depends on the format: JPEG gets the quality steps, PNG the compression
    // choice, and BMP and WebP get none.
    if (format == ImageFormat::Jpeg) {
        // Unlike the segments, these steps change only the working copy. Going from 90 to 91
        // therefore brings up the Apply bar, while choosing a format is stored at once.
        auto steps = tight(ui::div()).flex_row().items(ui::Align::center).gap(12)
                         .child(action_button("settings-save-quality-minus", "−", false, widgets,
                                       act([](SaveSettings& p) { p.step_jpeg_quality(-1); })))
                         .child(action_button("settings-save-quality-plus", "+", false, widgets,
                                       act([](SaveSettings& p) { p.step_jpeg_quality(+1); })));
        // The number is put into the label while building, so a step becomes visible only through
        // the redraw that `changed` asks for.
        formats.push_back(setting_row(std::string(pick_ui_text("JPEG 质量：", "JPEG quality: ")) +
                                          std::to_string(rules.encoding.jpeg_quality),
                                      "", std::move(steps), widgets));
    } else if (format == ImageFormat::Png) {
        using image::PngCompression;
        const auto compression = rules.encoding.png_compression;
        formats.push_back(setting_row(
            std::string(pick_ui_text("PNG 压缩", "PNG compression")),
            std::string(pick_ui_text("文件越小，保存耗时越长；画质相同。", "Smaller files take longer to save; quality is identical.")),
            segmented({{"settings-save-compression-fast", std::string(pick_ui_text("快速", "Fast")),
                        compression == PngCompression::Fast},
                       {"settings-save-compression-balanced", std::string(pick_ui_text("均衡", "Balanced")),
                        compression == PngCompression::Balanced},
                       {"settings-save-compression-small", std::string(pick_ui_text("更小文件", "Smaller")),
                        compression == PngCompression::Small}},
                      widgets,
                      [act](const std::string& id, ui::Window& window) {
                          // As with the formats, the last choice is the fallback: an id ending in
                          // neither "fast" nor "balanced" means the smallest file.
                          const auto chosen = id.ends_with("fast")       ? PngCompression::Fast
                                              : id.ends_with("balanced") ? PngCompression::Balanced
                                                                         : PngCompression::Small;
                          act([chosen](SaveSettings& p) { p.set_png_compression(chosen); })(window);
                      }),
            widgets));
    }

    auto tab = tight(ui::div()).flex_col().gap(24).max_w(ui::Length::px(760))
                   .child(muted_text(std::string(pick_ui_text("截图、贴图与图片编辑共用这些规则。选项点了即生效；手动改了文件夹或文件名后，在窗口底部点“应用”。",
                                                              "Captures, pins and the image editor share these rules. Choices apply "
                                                              "at once; after typing a folder or file name, click \"Apply\" at the "
                                                              "bottom of the window.")),
                                     widgets))
                   .child(section(std::string(pick_ui_text("保存位置", "Location")), std::move(location), widgets))
                   .child(section(std::string(pick_ui_text("文件名", "File name")), std::move(naming), widgets))
                   .child(section(std::string(pick_ui_text("图片格式", "Image format")), std::move(formats), widgets));
    auto actions = tight(ui::div()).flex_row().items(ui::Align::center).gap(8);
    // The copies are compared by value, so typing a change and then undoing it by hand makes this
    // bar disappear again.
    if (page.has_unapplied_changes()) {
        // apply() is called without its composing argument because `act` has already refused the
        // click if a composition is open.
        actions = std::move(actions)
                      .child(muted_text(std::string(pick_ui_text("保存规则有未应用的修改。", "Save rules have unapplied changes.")),
                                        widgets, 13).grow(1))
                      .child(action_button("settings-save-cancel", std::string(pick_ui_text("取消修改", "Cancel")), false, widgets,
                                    act([](SaveSettings& p) { p.cancel(); })))
                      .child(action_button("settings-save-apply", std::string(pick_ui_text("应用", "Apply")), true, widgets,
                                    act([](SaveSettings& p) { p.apply(); })));
    } else {
        // The empty growing element takes the place of the growing text in the other branch, so
        // the defaults control stays at the right end either way.
        actions = std::move(actions).child(ui::div().grow(1));
    }
    // This looks at the working copy, not the stored rules. Right after Restore defaults, the tab
    // can show "Using defaults" together with Cancel and Apply, because the defaults still wait to
    // be stored.
    if (page.equals_defaults()) {
        actions = std::move(actions).child(muted_text(std::string(pick_ui_text("已是默认", "Using defaults")), widgets, 13));
    } else {
        actions = std::move(actions).child(action_button("settings-save-reset", std::string(pick_ui_text("恢复默认", "Restore defaults")),
                                                  false, widgets, act([](SaveSettings& p) { p.restore_defaults(); })));
    }
    return std::move(tab).child(std::move(actions));
}

}  // namespace brivanta::settings_window
