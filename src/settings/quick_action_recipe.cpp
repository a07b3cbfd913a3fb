/*
 * Converts capture recipes to and from their 32-bit code and supplies the texts for sources, steps
 * and refusals. Text goes through parse_quick_action_code to a number, then through the decoder,
 * which checks the bit fields before it applies the rules on step order. The encoder applies the
 * same step rules first, so both directions refuse the same step combinations. A RecipeError names
 * the reason and also indexes its message.
 */
#include "settings/quick_action_recipe.hpp"

#include "settings/text_rules.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::settings {
namespace {

constexpr std::uint32_t kSignature = 0xA5;
// Bits 17 to 23. A code that sets one of them is refused instead of having the bit dropped.
constexpr std::uint32_t kReservedMask = 0x00FE0000;
// The three source bits can hold 0 to 7, so 5 to 7 must be refused explicitly.
constexpr std::uint8_t kMaxSource = 4;
// A four-bit slot can hold up to 15, so 9 to 15 must be refused.
constexpr std::uint8_t kMaxStep = 8;

bool is_clipboard_step(std::uint8_t step) { return step == 1 || step == 4 || step == 5 || step == 6; }
bool is_terminal_step(std::uint8_t step) { return step == 2 || step == 7 || step == 8; }

// Indexed by the source number, so the order is fixed by the codes already in use.
const core::BilingualText kSourceLabels[] = {
    {"框选", "Region"}, {"上次区域", "Last region"}, {"当前屏幕", "Screen"}, {"所有屏幕", "All screens"}, {"当前窗口", "Window"},
};

// Indexed by step number minus one, because 0 means an empty slot.
const core::BilingualText kStepLabels[] = {
    {"复制图片", "Copy image"},        {"贴图", "Pin"},           {"快速保存", "Quick save"},
    {"识别并复制文字", "OCR → copy"},   {"识别表格并复制", "Table → copy"}, {"扫码复制", "QR → copy"},
    {"扫码打开", "QR → open"},          {"翻译后贴图", "Translate → pin"},
};

// Indexed by the RecipeError value: the order and number of rows must follow the enum, as the
// lookups have no range check.
const core::BilingualText kErrorTexts[] = {
    {"至少选择一个步骤", "Choose at least one step"},
    {"步骤必须连续排列", "Steps must be consecutive"},
    {"只能有一个写入剪贴板的步骤", "Only one step may write to the clipboard"},
    {"贴图、翻译贴图或扫码打开必须是最后一步", "Pin, translate and QR open must be the last step"},
    {"快捷动作编码标识无效", "Invalid quick action signature"},
    {"快捷动作编码包含不支持的字段", "Unsupported quick action fields"},
    {"不支持这个采集源", "Unsupported capture source"},
    {"不支持这个动作步骤", "Unsupported action step"},
    {"快捷动作编码必须是 u32 十进制或十六进制数", "Quick action code must be a decimal or hexadecimal u32"},
};

}  // namespace

std::size_t count_quick_action_steps(const QuickActionRecipe& recipe) {
    std::size_t count = 0;
    for (auto step : recipe.steps) count += step != 0;
    return count;
}

std::size_t count_clipboard_steps(const QuickActionRecipe& recipe) {
    std::size_t count = 0;
    for (auto step : recipe.steps) count += is_clipboard_step(step);
    return count;
}

std::optional<RecipeError> check_quick_action_steps(const QuickActionRecipe& recipe) {
    const std::size_t count = count_quick_action_steps(recipe);
    if (count == 0) return RecipeError::no_step;
    // If the filled slots are consecutive from the start, the first count slots are all non-zero.
    // For steps {1, 0, 2} the count is 2 and slot 1 is empty, so this is a gap; {1, 2, 0} passes.
    for (std::size_t i = 0; i < count; ++i) {
        if (recipe.steps[i] == 0) return RecipeError::gap_between_steps;
    }
    if (count_clipboard_steps(recipe) > 1) return RecipeError::two_clipboard_steps;
    // Relies on the gap check: the last step is now at count - 1, and only the steps before it are
    // tested.
    for (std::size_t i = 0; i + 1 < count; ++i) {
        if (is_terminal_step(recipe.steps[i])) return RecipeError::terminal_not_last;
    }
    return std::nullopt;
}

core::Result<std::uint32_t> encode_quick_action_code(const QuickActionRecipe& recipe) {
    if (auto error = check_quick_action_steps(recipe)) return quick_action_recipe_error(*error);
    // Fields are shifted in without masking, so the source must fit three bits and each step four.
    // Region, edit first and copy image give 0x08 | 0x10 | 0xA5000000 = 0xA5000018.
    return static_cast<std::uint32_t>(recipe.source) | static_cast<std::uint32_t>(recipe.edit_first) << 3 |
           static_cast<std::uint32_t>(recipe.steps[0]) << 4 | static_cast<std::uint32_t>(recipe.steps[1]) << 8 |
           static_cast<std::uint32_t>(recipe.steps[2]) << 12 | static_cast<std::uint32_t>(recipe.skip_history) << 16 |
           kSignature << 24;
}

core::Result<std::optional<QuickActionRecipe>> decode_quick_action_code(std::uint32_t code) {
    // Must come before the signature test, which 0 would fail: no action is a success with an
    // empty optional.
    if (code == 0) return std::optional<QuickActionRecipe>{};
    if (code >> 24 != kSignature) return quick_action_recipe_error(RecipeError::bad_signature);
    if (code & kReservedMask) return quick_action_recipe_error(RecipeError::reserved_bits);
    QuickActionRecipe recipe;
    recipe.source = static_cast<std::uint8_t>(code & 0x7);
    if (recipe.source > kMaxSource) return quick_action_recipe_error(RecipeError::bad_source);
    for (std::size_t i = 0; i < 3; ++i) {
        // The slots start at bits 4, 8 and 12.
        recipe.steps[i] = static_cast<std::uint8_t>(code >> (4 + 4 * i) & 0xF);
        if (recipe.steps[i] > kMaxStep) return quick_action_recipe_error(RecipeError::bad_step);
    }
    recipe.edit_first = (code >> 3 & 1) != 0;
    recipe.skip_history = (code >> 16 & 1) != 0;
    if (auto error = check_quick_action_steps(recipe)) return quick_action_recipe_error(*error);
    return std::optional<QuickActionRecipe>(recipe);
}

core::Result<std::optional<QuickActionRecipe>> parse_quick_action_code(std::string_view text) {
    text = settings::trim_unicode(text);
    // The prefix decides the base, so 0xA5000018 and 2768240664 give the same recipe, while
    // hexadecimal digits without a prefix are read as decimal.
    const bool hex = text.starts_with("0x") || text.starts_with("0X");
    const auto number = hex ? settings::parse_u32_hex(text.substr(2)) : settings::parse_u32_decimal(text);
    if (!number) return quick_action_recipe_error(RecipeError::not_a_number);
    return decode_quick_action_code(*number);
}

const core::BilingualText& quick_action_source_label(std::uint8_t source) {
    // Static, so the reference returned for an unknown number stays valid after the call.
    static const core::BilingualText kNone;
    return source < std::size(kSourceLabels) ? kSourceLabels[source] : kNone;
}

const core::BilingualText& quick_action_step_label(std::uint8_t step) {
    static const core::BilingualText kNone;
    return step >= 1 && step <= std::size(kStepLabels) ? kStepLabels[step - 1] : kNone;
}

core::Error quick_action_recipe_error(RecipeError reason) {
    return core::Error::bad_input(quick_action_recipe_error_pair(reason));
}

const core::BilingualText& quick_action_recipe_error_pair(RecipeError error) {
    return kErrorTexts[static_cast<std::size_t>(error)];
}

std::string_view quick_action_recipe_error_text(RecipeError error) {
    return settings::pick_ui_text_pair(kErrorTexts[static_cast<std::size_t>(error)]);
}

// Empty slots are skipped and the history flag is not shown.
std::string format_quick_action_summary(const QuickActionRecipe& recipe) {
    std::string out = settings::pick_ui_text_pair(quick_action_source_label(recipe.source));
    const auto append = [&out](std::string_view part) { out.append(" → ").append(part); };
    if (recipe.edit_first) append(settings::pick_ui_text("编辑", "Edit"));
    for (auto step : recipe.steps) {
        if (step != 0) append(settings::pick_ui_text_pair(quick_action_step_label(step)));
    }
    return out;
}

}  // namespace brivanta::settings
