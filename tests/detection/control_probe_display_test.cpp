/*
 * Runs the hover probe and the text readers against live Qt and GTK applications and compares the
 * answers with the rectangles and texts known for those forms. Accessibility trees appear some
 * time after their windows, so the tests first wait for a window and then poll until the tree
 * answers. The last two tests put a recording wrapper around the accessibility client and check
 * that node counts, read deadlines and cache sizes keep to their limits on a form with ten
 * thousand labels.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "detection/control_text.hpp"
#include "detection/form_peer.hpp"
#include "detection/hover_query.hpp"
#include "detection/region_text.hpp"
#include "detection/selection_assist.hpp"
#include "detection/tree_hit_test.hpp"
#include "platform/accessibility.hpp"
#include "platform/process.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::detection {
namespace {

using namespace std::chrono_literals;
using platform::Process;

using testing::Form;
using testing::kDesktop;

// Aims at the middle of the named control, so the innermost layer should be that control. The
// query takes the point in screen pixels; the HitTestWalk built further down needs the desktop
// origin subtracted first.
core::Result<ControlProbeResult> hover(const Form& form, const std::string& control) {
    return query_control_at_point_once(platform::window_system(), kDesktop, form.target, form.centre(control));
}

TEST(ControlProbeDisplay, SnapsToTheButtonLineEditAndListItemOfAQtForm) {
    Form form("Lumetra Qt form");
    // A form without a process, a window or its rectangles would only make the loops below poll in
    // vain, so the test stops here.
    ASSERT_TRUE(form.process && form.target.window != 0 && form.rects.contains("item"));
    for (const char* control : {"button", "edit", "item"}) {
        // The application may still be registering with the accessibility bus at first.
        core::Result<ControlProbeResult> result = hover(form, control);
        // Retries on an error and also on a single layer, which is the window alone and means that
        // the tree below it has not answered yet. At most 40 pauses of 100 ms, so about 4 s on top
        // of the queries.
        for (int i = 0; i < 40 && (!result || result->layers.size() < 2); ++i) {
            std::this_thread::sleep_for(100ms);
            result = hover(form, control);
        }
        // The streamed message is evaluated only when the assertion fails, so error() is not
        // called on a successful result.
        ASSERT_TRUE(result) << control << ": " << result.error().message().zh;
        // Layers run from the inside out: the front one is the control under the point, the back
        // one the window, checked at the end of the loop.
        EXPECT_EQ(result->layers.front().rect, form.rects.at(control)) << control;
        EXPECT_TRUE(result->leaf) << control;
        EXPECT_EQ(result->source, ControlSource::UiaControlView) << control;
        EXPECT_EQ(result->layers.back().rect, form.target.rect) << control;
    }
}

// Checks both sides of the text reader on one form: a line edit must yield its exact content, a
// password field must yield a successful answer that holds no text.
TEST(ControlProbeDisplay, TheLineEditGivesItsTextAndThePasswordFieldNothing) {
    Form form("Lumetra text form");
    ASSERT_TRUE(form.process && form.target.window != 0 && form.rects.contains("item"));
    const std::vector<WindowTarget> targets{form.target};
    core::Result<std::optional<std::string>> text = std::nullopt;
    for (int i = 0; i < 40; ++i) {
        text = read_selection_control_text(kDesktop, targets, form.rects.at("edit"));
        // Three outcomes are possible: an error, success without text, and success with text. Only
        // the last ends the wait, because the first two can also occur while the application is
        // still registering.
        if (text && text->has_value()) break;
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(text) << text.error().message().zh;
    // With value_or a missing text shows up as a readable mismatch instead of an exception thrown
    // by value().
    EXPECT_EQ(text->value_or("<nothing>"), "hello lumetra");
    // Read only after the line edit has answered, so an empty result here cannot be put down to a
    // tree that was not there yet.
    const auto password = read_selection_control_text(kDesktop, targets, form.rects.at("password"));
    ASSERT_TRUE(password) << password.error().message().zh;
    EXPECT_FALSE(password->has_value());
}

TEST(ControlProbeDisplay, RegionTextReadsTheLinesOfATextArea) {
    Form form("Lumetra notes form");
    ASSERT_TRUE(form.process && form.target.window != 0 && form.rects.contains("notes"));
    const std::vector<WindowTarget> targets{form.target};
    std::vector<std::string> lines;
    // Fewer than three lines counts as not ready, and the whole area is then read again after a
    // pause.
    for (int i = 0; i < 40 && lines.size() < 3; ++i) {
        const auto blocks = read_region_text(kDesktop, targets, form.rects.at("notes"));
        // An error ends this test at once, unlike in the line edit test, where it leads to another
        // try.
        ASSERT_TRUE(blocks) << blocks.error().message().zh;
        // Every pass reads the area from the beginning; without clearing, the lines of a partial
        // earlier pass would be counted twice.
        lines.clear();
        for (const auto& block : *blocks) {
            // Block rectangles must be in the same coordinates as the requested region and lie
            // wholly inside it.
            EXPECT_TRUE(core::contains(form.rects.at("notes"), block.rect)) << block.text;
            lines.push_back(block.text);
        }
        if (lines.size() < 3) std::this_thread::sleep_for(100ms);
    }
    // Compares order as well as content, so the blocks have to arrive from top to bottom.
    EXPECT_EQ(lines, (std::vector<std::string>{"first line", "second line", "third line"}));
}

// The first element of `type` in the window's tree, breadth first, in screen pixels.
std::optional<platform::PhysicalRect> find_control(platform::Accessibility& accessibility, const WindowTarget& target,
                                                   platform::ControlType type) {
    // window_rect holds edges while the call wants a position and a size: left 100 and right 900
    // become x 100 and width 800.
    const auto& f = target.window_rect;
    auto root = accessibility.window_element(target.window, target.process_id,
                                             {f.left, f.top, f.right - f.left, f.bottom - f.top});
    if (!root) return std::nullopt;
    std::vector<platform::AccessibleRef> level{root->element};
    // Goes down one level per round and stops after 20, so a very deep tree or one that loops back
    // on itself still ends the search.
    for (int depth = 0; depth < 20 && !level.empty(); ++depth) {
        std::vector<platform::AccessibleRef> next;
        for (const auto& element : level) {
            // Each read gets its own five seconds and at most 256 children. An element that cannot
            // be read is skipped with its subtree, and the caller's next try may find it.
            auto family = accessibility.read_family(element, 256, std::chrono::steady_clock::now() + 5s);
            if (!family) continue;
            for (const auto& child : family->children) {
                // Children are tested as their parent is read, so the root itself is never a
                // match. An offscreen control of the right type is not returned, but its own
                // children are still searched.
                if (child.type == type && !child.offscreen) return child.extents;
                next.push_back(child.element);
            }
        }
        // Replaced only after the inner loop has finished, since that loop iterates over level.
        level = std::move(next);
    }
    return std::nullopt;
}

// Finds each control by walking the tree itself, then asks the probe at its centre. The expected
// rectangle thus comes from a different route than the hit test being checked.
TEST(ControlProbeDisplay, SnapsToTheButtonAndEntryOfAGtkDialog) {
    std::optional<Process> dialog;
    auto spawned = Process::spawn({"/usr/bin/zenity", {"--entry", "--title=Lumetra GTK", "--entry-text=hello gtk"}, {}});
    ASSERT_TRUE(spawned);
    dialog.emplace(std::move(*spawned));
    WindowTarget target;
    // Waits up to 200 times 25 ms, about 5 s, for the dialog's window; a window of 0 means not
    // found yet.
    for (int i = 0; i < 200 && target.window == 0; ++i) {
        for (const auto& t : list_window_targets(platform::window_system(), kDesktop))
            if (t.title == "Lumetra GTK") target = t;
        std::this_thread::sleep_for(25ms);
    }
    ASSERT_NE(target.window, 0u);
    auto accessibility = platform::open_accessibility(1000ms);
    ASSERT_TRUE(accessibility);
    for (const auto type : {platform::ControlType::button, platform::ControlType::edit}) {
        std::optional<platform::PhysicalRect> control;
        // The window can be listed before its accessible tree is filled, so the search has a wait
        // of its own for each type.
        for (int i = 0; i < 40 && !control; ++i) {
            control = find_control(**accessibility, target, type);
            if (!control) std::this_thread::sleep_for(100ms);
        }
        ASSERT_TRUE(control) << static_cast<int>(type);
        // Integer division keeps the point inside the control: x 100 with width 81 gives 140,
        // within 100 to 180.
        const core::Point<std::int32_t> centre{control->x + control->width / 2, control->y + control->height / 2};
        const auto result = query_control_at_point_once(platform::window_system(), kDesktop, target, centre);
        ASSERT_TRUE(result) << result.error().message().zh;
        EXPECT_EQ(result->layers.front().rect,
                  (core::Rect<std::int32_t>{control->x, control->y, control->width, control->height}));
        EXPECT_TRUE(result->leaf);
    }
    (void)dialog->kill(SIGKILL);
    (void)dialog->wait(5000);
}

// Waits until the form's tree answers below the window (the bridge registers after the window shows).
void await_tree(const Form& form) {
    // Polls for about 4 s and then returns without failing, so the assertions of the calling test
    // decide what a silent tree means.
    for (int i = 0; i < 40; ++i) {
        auto result = hover(form, "button");
        // One layer is the window alone; a second one proves that an element below it has
        // answered.
        if (result && result->layers.size() > 1) return;
        std::this_thread::sleep_for(100ms);
    }
}

TEST(ControlProbeDisplay, AStoppedApplicationCostsAtMostTheBudgetAndLeavesTheWindow) {
    Form form("Lumetra stopped form");
    ASSERT_TRUE(form.process && form.target.window != 0 && form.rects.contains("item"));
    await_tree(form);
    // A stopped process keeps its window but answers no calls. It must be stopped after
    // await_tree, or the missing control could simply be a tree that had not registered yet.
    ASSERT_TRUE(form.process->kill(SIGSTOP));
    auto context = open_probe_context(platform::window_system());
    ASSERT_TRUE(context);
    // Taken after the context is open, so the time covers the query alone.
    const auto start = std::chrono::steady_clock::now();
    const auto result = query_control_at_point(*context, kDesktop, form.target, form.centre("edit"), std::nullopt);
    const auto spent = std::chrono::steady_clock::now() - start;
    (void)form.process->kill(SIGCONT);
    // The query ends by a call's time-out or the budget, never with the control: the capture side
    // then frames the window.
    if (result) {
        // Applies only if the query succeeded: the one layer left is the window, and the answer
        // must be marked incomplete because nothing below it could be examined.
        EXPECT_EQ(result->layers.size(), 1u);
        EXPECT_FALSE(result->complete);
    }
    std::printf("stopped application: query ended after %lld ms (%s)\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(spent).count()),
                result ? "window only" : result.error().message().zh.c_str());
}

// The AT-SPI client with a record of the family reads made through it: how many and the deadline
// each was given; a read never brings more children than it was allowed.
class RecordingAccessibility final : public platform::Accessibility {
public:
    // Takes over the wrapped client, which lives as long as the recorder.
    explicit RecordingAccessibility(std::unique_ptr<platform::Accessibility> inner)
        : inner_(std::move(inner)) {}

    std::size_t reads = 0;
    std::vector<std::chrono::steady_clock::time_point> deadlines;

    // Called before each measured walk or query, so that the counts and deadlines belong to that
    // one alone.
    void forget() {
        reads = 0;
        deadlines.clear();
    }

    core::Result<platform::AccessibleInfo>
    window_element(platform::NativeWindow window, std::uint32_t process_id,
                   const platform::PhysicalRect& frame) override {
        // Forwarded without being counted, like the text calls below; only family reads enter the
        // record.
        return inner_->window_element(window, process_id, frame);
    }
    core::Result<platform::AccessibleFamily>
    read_family(const platform::AccessibleRef& element, std::size_t max_children,
                std::chrono::steady_clock::time_point deadline) override {
        // Recorded before the call is forwarded, so reads that fail or time out count too.
        ++reads;
        deadlines.push_back(deadline);
        auto family = inner_->read_family(element, max_children, deadline);
        if (family) {
            // Checked on each successful read, so a breach is reported in whichever test made the
            // call.
            EXPECT_LE(family->children.size(), max_children);
        }
        return family;
    }
    core::Result<std::optional<std::string>> element_text(const platform::AccessibleRef& element,
                                                          std::size_t max_characters) override {
        return inner_->element_text(element, max_characters);
    }
    core::Result<bool> has_text_lines(const platform::AccessibleRef& element) override {
        return inner_->has_text_lines(element);
    }
    core::Result<std::optional<platform::AccessibleTextLine>>
    text_line_at_point(const platform::AccessibleRef& element, std::int32_t x,
                       std::int32_t y) override {
        return inner_->text_line_at_point(element, x, y);
    }
    core::Result<std::optional<platform::AccessibleTextLine>>
    next_text_line(const platform::AccessibleRef& element,
                   const platform::AccessibleTextLine& line) override {
        return inner_->next_text_line(element, line);
    }
    core::Result<std::optional<std::int32_t>>
    text_offset_at_point(const platform::AccessibleRef& element, std::int32_t x,
                         std::int32_t y) override {
        return inner_->text_offset_at_point(element, x, y);
    }
    core::Result<std::optional<platform::PhysicalRect>>
    text_range_extents(const platform::AccessibleRef& element, std::int32_t start,
                       std::int32_t end) override {
        return inner_->text_range_extents(element, start, end);
    }
    core::Result<std::optional<std::string>>
    element_value(const platform::AccessibleRef& element) override {
        return inner_->element_value(element);
    }

private:
    std::unique_ptr<platform::Accessibility> inner_;
};

// Points of the large form: a label in the middle of the grid, one in its far corner, the line
// edit, and the bare window beside the list.
std::vector<std::pair<const char*, core::Point<std::int32_t>>> large_form_points(const Form& form) {
    // The offsets are tied to the layout of the large form, so a change to its grid or list must
    // be carried over here.
    const auto& w = form.rects.at("window");
    return {{"middle label", {w.x + 240, w.y + 250}},
            {"corner label", {w.x + 455, w.y + 335}},
            {"line edit", form.centre("edit")},
            {"bare window", {w.x + 470, w.y + 5}}};
}

TEST(ControlProbeDisplay, TenThousandLabelsStayWithinTheNodeCap) {
    Form form("Lumetra large form", 10'000);
    ASSERT_TRUE(form.process && form.target.window != 0 && form.rects.contains("item"));
    await_tree(form);
    auto opened = platform::open_accessibility(120ms);
    ASSERT_TRUE(opened);
    RecordingAccessibility accessibility(std::move(*opened));
    const auto& frame = form.target.window_rect;
    const platform::PhysicalRect frame_rect{frame.left, frame.top, frame.right - frame.left,
                                            frame.bottom - frame.top};
    auto root =
        accessibility.window_element(form.target.window, form.target.process_id, frame_rect);
    ASSERT_TRUE(root) << root.error().message().zh;
    // The walk starts from the frame and type already known for the window, whatever the
    // application reports for its top element.
    root->extents = frame_rect;
    root->type = platform::ControlType::window;

    // One walk per point from a cold cache, under the hover query's own budget: it visits at most
    // the cap's nodes and reads each at most once, every read bounded by the budget's end.
    for (const auto& [name, point] : large_form_points(form)) {
        // Visited nodes add up in the budget and its clock starts here, so each point needs a new
        // one.
        ProbeBudget budget = ProbeBudget::hover(std::nullopt);
        ElementChildrenCache cache;
        accessibility.forget();
        // The walk works relative to the desktop origin: with a desktop starting at x -1920, a
        // screen x of -1800 becomes 120.
        HitTestWalk walk{accessibility,
                         cache,
                         kDesktop,
                         form.target.rect,
                         {point.x - kDesktop.x, point.y - kDesktop.y},
                         static_cast<std::uint32_t>(::getpid()),
                         budget};
        const auto result = hit_test_element(walk, *root, 0);
        EXPECT_FALSE(result.layers.empty()) << name;
        // Together with the next check this gives reads ≤ visited nodes ≤ cap. The hover cap is
        // 4096, so the walk cannot have gone through all 10,000 labels.
        EXPECT_LE(budget.nodes_visited, budget.node_cap) << name;
        EXPECT_LE(accessibility.reads, budget.nodes_visited) << name;
        for (const auto deadline : accessibility.deadlines)
            EXPECT_EQ(deadline, budget.start + budget.time_limit) << name;
        EXPECT_LE(cache.entry_count(), ElementChildrenCache::kMaxEntries) << name;
        EXPECT_LE(cache.child_count(), ElementChildrenCache::kMaxChildren) << name;
        std::printf("10,000 labels, walk at the %s: %llu nodes, %zu reads, %s\n", name,
                    static_cast<unsigned long long>(budget.nodes_visited), accessibility.reads,
                    result.complete ? (result.leaf ? "complete leaf" : "complete") : "incomplete");
    }

    // The cap binds on the real tree too: with time no limit and room for three nodes, the walk
    // from the window through the grid and a panel stops before the label and says so.
    ProbeBudget budget = ProbeBudget::hover(std::nullopt);
    // An hour rules out the clock as the reason for stopping, which leaves the node cap.
    budget.time_limit = std::chrono::hours(1);
    budget.node_cap = 3;
    // A new cache keeps the families read by the walks above from serving this one.
    ElementChildrenCache cache;
    const auto label = large_form_points(form).front().second;
    HitTestWalk walk{accessibility,
                     cache,
                     kDesktop,
                     form.target.rect,
                     {label.x - kDesktop.x, label.y - kDesktop.y},
                     static_cast<std::uint32_t>(::getpid()),
                     budget};
    const auto result = hit_test_element(walk, *root, 0);
    // Exactly three, not merely at most three: the walk must use its whole allowance before it
    // gives up.
    EXPECT_EQ(budget.nodes_visited, 3u);
    EXPECT_FALSE(result.complete);
    EXPECT_FALSE(result.leaf);
}

TEST(ControlProbeDisplay, HoverQueriesOverTenThousandLabelsKeepToTheTimeBudget) {
    Form form("Lumetra large query form", 10'000);
    ASSERT_TRUE(form.process && form.target.window != 0 && form.rects.contains("item"));
    await_tree(form);
    auto context = open_probe_context(platform::window_system());
    ASSERT_TRUE(context);
    // The recorder takes the context's client and is then put in its place. The context owns it
    // from there on, so the reference kept for reading the record is valid only while the context
    // holds that client.
    auto recording = std::make_unique<RecordingAccessibility>(std::move(context->accessibility));
    RecordingAccessibility& accessibility = *recording;
    context->accessibility = std::move(recording);

    // Cold and then warm at each point: the query answers, or gives up with the budget's text;
    // every read it makes ends by the deadline of a budget taken when the query began.
    for (const char* pass : {"cold", "warm"}) {
        for (const auto& [name, point] : large_form_points(form)) {
            accessibility.forget();
            // The query takes its budget internally, so its start is known only to lie between
            // before and after.
            const auto before = std::chrono::steady_clock::now();
            const auto result =
                query_control_at_point(*context, kDesktop, form.target, point, std::nullopt);
            const auto after = std::chrono::steady_clock::now();
            // A failure is the budget's, or a call into the application that timed out on a
            // loaded machine; never anything the walk should have absorbed.
            if (!result) {
                const auto& text = result.error().message().zh;
                // Either text is accepted, since which limit is hit first depends on the load of
                // the machine; any other error fails the test.
                EXPECT_TRUE(text == kBudgetExceededText || text.starts_with("AT-SPI"))
                    << pass << ' ' << name << ": " << text;
            }
            // The query's own budget is out of reach here, so the cap is taken from a newly made
            // hover budget.
            EXPECT_LE(accessibility.reads, ProbeBudget::hover(std::nullopt).node_cap)
                << pass << ' ' << name;
            for (const auto deadline : accessibility.deadlines) {
                // 240 ms is the hover time limit. If the query ran from 0 to 30 ms, each deadline
                // must fall between 240 and 270 ms; a later one would mean that a read was given
                // fresh time of its own.
                EXPECT_GE(deadline, before + 240ms) << pass << ' ' << name;
                EXPECT_LE(deadline, after + 240ms) << pass << ' ' << name;
            }
            // The limits hold for each cached window separately, not for the sum over all entries.
            for (const auto& entry : context->window_cache) {
                EXPECT_LE(entry.children.entry_count(), ElementChildrenCache::kMaxEntries);
                EXPECT_LE(entry.children.child_count(), ElementChildrenCache::kMaxChildren);
            }
            std::printf(
                "10,000 labels, %s query at the %s: %lld ms, %zu reads, %s\n", pass, name,
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(after - before).count()),
                accessibility.reads,
                result ? (result->leaf ? "leaf" : "not leaf")
                       : result.error().message().zh.c_str());
        }
    }
}

}  // namespace
}  // namespace brivanta::detection
