#include "settings_window/settings_tab_pages.hpp"

#include <vector>

#include "settings/ui_language.hpp"
#include "settings_window/settings_controls.hpp"
#include "settings_window/translation_page_actions.hpp"
#include "translate/service_choices.hpp"

namespace brivanta::settings_window {
namespace {

using settings::pick_ui_text;

struct SegmentText {
    std::string_view id;
    std::string_view zh;
    std::string_view en;
};

ui::Element choice_row(const ChoicePageInput& input, std::string_view zh_title, std::string_view en_title,
                       std::string_view zh_text, std::string_view en_text, std::vector<SegmentText> texts) {
    std::vector<Segment> segments;
    for (const auto& text : texts) {
        const std::string id(text.id);
        segments.push_back({id, std::string(pick_ui_text(text.zh, text.en)),
                            settings_control_selected(input.working, id).value_or(false)});
    }
    return setting_row(std::string(pick_ui_text(zh_title, en_title)), std::string(pick_ui_text(zh_text, en_text)),
                       segmented(std::move(segments), input.widgets, input.run), input.widgets);
}

ui::Element toggle_row(const ChoicePageInput& input, const std::string& id, std::string_view zh_title,
                       std::string_view en_title, std::string_view zh_text, std::string_view en_text) {
    return switch_row(id, std::string(pick_ui_text(zh_title, en_title)), std::string(pick_ui_text(zh_text, en_text)),
                      settings_control_selected(input.working, id).value_or(false), input.widgets,
                      [run = input.run, id](ui::Window& window) { run(id, window); });
}

ui::Element titled(const ChoicePageInput& input, std::string_view zh, std::string_view en, std::vector<ui::Element> rows) {
    return section(std::string(pick_ui_text(zh, en)), std::move(rows), input.widgets);
}

// A scroll area of its own, its sections at their full height: the window's scroll area lays its
// content out in a row, whose height is the window's, so a taller tab would be squeezed into it.
ui::Element page(std::vector<ui::Element> sections) {
    auto column = tight(ui::div()).id_as("settings-page").overflow_y_scroll().flex_col().gap(24).max_w(ui::Length::px(760));
    for (auto& entry : sections) column = std::move(column).child(std::move(entry).shrink(0));
    return column;
}

}  // namespace

ui::Element general_tab(const ChoicePageInput& input) {
    // The theme segments follow the theme in force, which another process may have changed.
    settings::Settings shown = input.working;
    shown.theme = input.theme;
    const ChoicePageInput themed{shown, input.theme, input.widgets, input.run};
    std::vector<ui::Element> sections;
    std::vector<ui::Element> appearance;
    appearance.push_back(choice_row(themed, "主题", "Theme", "默认跟随系统外观，也可固定为浅色或深色。",
                                    "Follows the system appearance by default, or stays light or dark.",
                                    {{"settings-theme-system", "跟随系统", "System"},
                                     {"settings-theme-light", "浅色", "Light"},
                                     {"settings-theme-dark", "深色", "Dark"}}));
    appearance.push_back(choice_row(themed, "语言", "Language", "默认跟随系统显示语言；已打开的窗口立即切换。",
                                    "Follows the system display language by default; open windows switch immediately.",
                                    {{"settings-language-system", "跟随系统", "System"},
                                     {"settings-language-zh", "中文", "中文"},
                                     {"settings-language-en", "English", "English"}}));
    sections.push_back(titled(input, "外观", "Appearance", std::move(appearance)));
    std::vector<ui::Element> history;
    history.push_back(toggle_row(input, "settings-history", "保留本机截图历史", "Keep local capture history",
                                 "默认关闭；开启后只在本机保留完成的图片，最多 50 张、256 MiB、30 天。",
                                 "Off by default; when on, finished images are kept on this PC only, up to 50 images, "
                                 "256 MiB and 30 days."));
    sections.push_back(titled(input, "历史", "History", std::move(history)));
    return page(std::move(sections));
}

ui::Element capture_tab(const ChoicePageInput& input, ui::Element finish_row) {
    std::vector<ui::Element> sections;
    std::vector<ui::Element> finish;
    finish.push_back(std::move(finish_row));
    sections.push_back(titled(input, "完成动作", "On finish", std::move(finish)));
    std::vector<ui::Element> selection;
    selection.push_back(toggle_row(input, "settings-magnifier", "框选放大镜", "Selection magnifier",
                                   "框选时在光标旁显示放大像素与颜色值。",
                                   "Shows magnified pixels and the color value next to the cursor while selecting."));
    selection.push_back(toggle_row(input, "settings-guides", "始终显示辅助线", "Always show guides",
                                   "框选时显示跟随光标的十字辅助线；关闭时可按 Alt 临时显示。",
                                   "Shows crosshair guides that follow the cursor while selecting; when off, hold Alt "
                                   "to show them."));
    selection.push_back(toggle_row(input, "settings-auto-adsorb", "自动吸附界面控件", "Snap to UI controls",
                                   "悬停时识别窗口与控件边界，单击即可选中。",
                                   "Detects window and control bounds on hover; click to select."));
    sections.push_back(titled(input, "框选", "Selection", std::move(selection)));
    std::vector<ui::Element> content;
    content.push_back(toggle_row(input, "settings-cursor", "包含鼠标指针", "Include mouse pointer",
                                 "截图保留开始截图时的鼠标指针。",
                                 "Captures keep the mouse pointer as it was when the capture started."));
    content.push_back(toggle_row(input, "settings-text-copy-only", "识别文字后直接复制", "Copy recognized text directly",
                                 "按 R 或 Shift+C 捕获文字后直接复制，不打开结果面板。",
                                 "Copies text captured with R or Shift+C without opening the result panel."));
    sections.push_back(titled(input, "截图内容", "Capture content", std::move(content)));
    std::vector<ui::Element> recognition;
    recognition.push_back(choice_row(input, "模型", "Model", "Tiny 更轻量；识别不理想时可尝试 Small。",
                                     "Tiny is lighter; try Small if recognition is poor.",
                                     {{"settings-ocr-profile-tiny", "Tiny · 轻量", "Tiny"},
                                      {"settings-ocr-profile-small", "Small · 标准", "Small"}}));
    recognition.push_back(choice_row(
        input, "预热", "Preload",
        "截图时：待命时提前加载模型；始终：贴图窗口也提前加载，多占内存；关闭：首次识别时再加载，稍慢一些。",
        "Capture: load the model while waiting to capture. Always: pins load it too, using more memory. Off: load on "
        "first use, slightly slower.",
        {{"settings-ocr-warmup-off", "关闭", "Off"},
         {"settings-ocr-warmup-standby", "截图时", "Capture"},
         {"settings-ocr-warmup-always", "始终", "Always"}}));
    sections.push_back(titled(input, "文字识别", "Text recognition", std::move(recognition)));
    std::vector<ui::Element> remote;
    remote.push_back(choice_row(input, "远程画面兼容", "Remote display",
                                "远程桌面或远控软件里看不到长截图、录屏控制条时，改为“始终兼容”。",
                                "If long-capture or recording controls are missing over Remote Desktop or "
                                "remote-control apps, choose Always.",
                                {{"settings-remote-display-auto", "自动", "Auto"},
                                 {"settings-remote-display-on", "始终兼容", "Always"},
                                 {"settings-remote-display-off", "关闭", "Off"}}));
    sections.push_back(titled(input, "远程桌面", "Remote desktop", std::move(remote)));
    return page(std::move(sections));
}

ui::Element pin_tab(const ChoicePageInput& input) {
    std::vector<ui::Element> sections;
    std::vector<ui::Element> restore;
    restore.push_back(toggle_row(input, "settings-pin-restore", "保留最近关闭的贴图", "Keep recently closed pins",
                                 "保留最近 20 张、7 天内关闭的贴图，可从托盘菜单或主界面贴图页恢复；贴图记录共用 256 MiB 空间。",
                                 "Keeps up to 20 pins closed in the last 7 days, restorable from the tray menu or the "
                                 "Pins page; pin records share 256 MiB."));
    sections.push_back(titled(input, "关闭与恢复", "Close and restore", std::move(restore)));
    std::vector<ui::Element> zoom;
    zoom.push_back(choice_row(input, "滚轮缩放中心", "Wheel zoom anchor",
                              "仅影响普通滚轮。中键恢复 100% 时保持鼠标位置；比例菜单保持图片左上角。",
                              "Applies to the plain mouse wheel only. Middle-click reset to 100% keeps the pointer "
                              "position; the zoom menu keeps the top-left corner.",
                              {{"settings-pin-anchor-top-left", "图片左上角", "Image top-left"},
                               {"settings-pin-anchor-pointer", "鼠标位置", "Pointer"},
                               {"settings-pin-anchor-center", "图片中心", "Image center"}}));
    sections.push_back(titled(input, "滚轮缩放", "Wheel zoom", std::move(zoom)));
    std::vector<ui::Element> title;
    title.push_back(choice_row(input, "标题位置", "Title position",
                               "F2 或右键菜单“设置标题…”为贴图加标题，显示在图片外；工具栏展开时隐藏，不进入复制、保存和截图。",
                               "Press F2 or use “Set title…” in the pin menu. The title shows outside the image, hides "
                               "while the toolbar is open, and never appears in copies, saves or screenshots.",
                               {{"settings-pin-title-bottom", "图片下方", "Below"},
                                {"settings-pin-title-top", "图片上方", "Above"}}));
    sections.push_back(titled(input, "贴图标题", "Pin title", std::move(title)));
    return page(std::move(sections));
}

// The two choices of the Translation tab that store at once: the service of text translation and
// the language it translates into, each offered as a row of choices.
ui::Element translation_tab(const ChoicePageInput& input, TranslationTabParts parts) {
    const bool translating = !input.working.translate_profile.empty();
    const auto target_hint = [&]() -> std::string {
        if (!translating)
            return std::string(pick_ui_text("文字翻译已关闭，可在上一行选择服务开启。",
                                            "Text translation is off. Choose a service in the row above."));
        const auto choice = translate::parse_target_choice(input.working.translate_target);
        if (std::holds_alternative<translate::AutoTarget>(choice))
            return std::string(pick_ui_text("中文译成英文，其它语言译成简体中文。",
                                            "Chinese becomes English; other languages become Simplified Chinese."));
        const auto label = translate::target_choice_label(choice);
        return settings::pick_ui_text_pair({"所有识别文字都译成" + label.zh + "。",
                                            "All recognized text is translated into " + label.en + "."});
    }();
    const auto menu_below = [](ui::Element menu) {
        return tight(ui::div()).flex_row().justify(ui::Justify::end).padding(ui::Edges::xy(16, 8)).child(std::move(menu));
    };
    const auto service_row = [&](translate::ServiceKind kind, ui::Element selector) {
        return setting_row(settings::pick_ui_text_pair(translate::service_kind_title(kind)),
                           settings::pick_ui_text_pair(feature_service_hint(input.working, kind)), std::move(selector),
                           input.widgets);
    };
    std::vector<ui::Element> rows;
    rows.push_back(service_row(translate::ServiceKind::translate, std::move(parts.translate_selector)));
    if (parts.translate_menu) rows.push_back(menu_below(std::move(*parts.translate_menu)));
    auto target_row = setting_row(std::string(pick_ui_text("译成", "Translate into")), target_hint,
                                  std::move(parts.target_selector), input.widgets);
    rows.push_back(translating ? std::move(target_row) : std::move(target_row).opacity(0.6f));
    if (translating && parts.target_menu)
        rows.push_back(tight(ui::div()).padding(ui::Edges::xy(16, 8)).child(std::move(*parts.target_menu)));
    if (parts.typed_target_row) rows.push_back(std::move(*parts.typed_target_row));
    rows.push_back(service_row(translate::ServiceKind::formula, std::move(parts.formula_selector)));
    if (parts.formula_menu) rows.push_back(menu_below(std::move(*parts.formula_menu)));
    for (auto& row : parts.image_rows) rows.push_back(std::move(row));
    std::vector<ui::Element> sections;
    sections.push_back(titled(input, "各功能使用", "Features", std::move(rows)));
    for (auto& entry : parts.service_sections) sections.push_back(std::move(entry));
    return page(std::move(sections));
}

}  // namespace brivanta::settings_window
