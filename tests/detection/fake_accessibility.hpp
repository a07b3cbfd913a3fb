#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/accessibility.hpp"

namespace brivanta::detection::testing {

// An accessibility tree held in memory: nodes by key, each with its children's keys. Reads are
// counted, and a node can be made to fail or to answer with other extents than it was listed with.
class FakeAccessibility final : public platform::Accessibility {
public:
    struct Node {
        platform::PhysicalRect extents;
        platform::ControlType type = platform::ControlType::pane;
        std::uint32_t process_id = 0;
        bool offscreen = false;
        bool selected = false;
        bool password = false;
        std::optional<std::string> text;
        std::vector<std::string> children;
        // Extents the node reports when its own children are read (it moved meanwhile).
        std::optional<platform::PhysicalRect> moved_to;
        // Text by lines: each line's characters (its break included) and where it shows. Offsets
        // count bytes (the tests' texts are ASCII).
        struct Line {
            std::string text;
            platform::PhysicalRect rect;
        };
        std::vector<Line> lines;
        bool stuck_cursor = false;  // the next line is the same line again
    };

    std::map<std::string, Node> nodes;
    std::string root_key = "root";
    std::atomic<int> family_reads{0};
    std::atomic<int> root_reads{0};

    std::string add(const std::string& parent, const std::string& key, Node node) {
        nodes[key] = std::move(node);
        if (!parent.empty()) nodes[parent].children.push_back(key);
        return key;
    }

    // A node of `process_id` at `extents`, returned for the test to fill in further.
    Node& add(const std::string& parent, const std::string& key, platform::PhysicalRect extents,
              platform::ControlType type, std::uint32_t process_id) {
        Node n;
        n.extents = extents;
        n.type = type;
        n.process_id = process_id;
        add(parent, key, std::move(n));
        return nodes[key];
    }

    // The root of every window is `root_key`, whatever process asks: the caller checks it.
    core::Result<platform::AccessibleInfo> window_element(platform::NativeWindow, std::uint32_t,
                                                          const platform::PhysicalRect&) override {
        ++root_reads;
        if (!nodes.contains(root_key))
            return std::unexpected(platform::accessibility_error("ElementFromWindow", "no frame"));
        return info(root_key, false);
    }

    core::Result<platform::AccessibleFamily> read_family(const platform::AccessibleRef& element,
                                                         std::size_t max_children,
                                                         std::chrono::steady_clock::time_point) override {
        ++family_reads;
        const Node& node = nodes.at(element->key());
        platform::AccessibleFamily family;
        family.self = info(element->key(), true);
        family.child_count = static_cast<std::int64_t>(node.children.size());
        for (const auto& key : node.children) {
            if (family.children.size() == max_children) break;
            family.children.push_back(info(key, false));
        }
        return family;
    }

    core::Result<std::optional<std::string>> element_text(const platform::AccessibleRef& element,
                                                          std::size_t max_characters) override {
        const Node& node = nodes.at(element->key());
        if (node.password || !node.text) return std::nullopt;
        return node.text->substr(0, max_characters);  // the tests' texts are ASCII
    }

    core::Result<bool> has_text_lines(const platform::AccessibleRef& element) override {
        const Node& node = nodes.at(element->key());
        return !node.password && !node.lines.empty();
    }

    core::Result<std::optional<platform::AccessibleTextLine>> text_line_at_point(const platform::AccessibleRef& element,
                                                                                 std::int32_t, std::int32_t y) override {
        const auto index = line_index_at(element->key(), y);
        if (!index) return std::nullopt;
        return line(element->key(), *index);
    }

    core::Result<std::optional<platform::AccessibleTextLine>> next_text_line(
        const platform::AccessibleRef& element, const platform::AccessibleTextLine& current) override {
        const Node& node = nodes.at(element->key());
        for (std::size_t i = 0; i < node.lines.size(); ++i) {
            if (line(element->key(), i).start != current.start) continue;
            if (node.stuck_cursor) return current;
            if (i + 1 == node.lines.size()) return std::nullopt;
            return line(element->key(), i + 1);
        }
        return std::nullopt;
    }

    // A caret before the first character left of a line, after its last one right of it.
    core::Result<std::optional<std::int32_t>> text_offset_at_point(const platform::AccessibleRef& element,
                                                                   std::int32_t x, std::int32_t y) override {
        const auto index = line_index_at(element->key(), y);
        if (!index) return std::nullopt;
        const auto l = line(element->key(), *index);
        const auto& rect = nodes.at(element->key()).lines[*index].rect;
        std::int32_t chars = l.end - l.start;
        if (!l.text.empty() && l.text.back() == '\n') --chars;
        if (x <= rect.x) return l.start;
        if (x >= rect.x + rect.width - 1) return l.start + chars;
        return l.start + static_cast<std::int32_t>(std::int64_t{x - rect.x} * chars / rect.width);
    }

    core::Result<std::optional<platform::PhysicalRect>> text_range_extents(const platform::AccessibleRef& element,
                                                                           std::int32_t start, std::int32_t) override {
        const Node& node = nodes.at(element->key());
        for (std::size_t i = 0; i < node.lines.size(); ++i)
            if (line(element->key(), i).start == start) return node.lines[i].rect;
        return std::nullopt;
    }

    core::Result<std::optional<std::string>> element_value(const platform::AccessibleRef& element) override {
        const Node& node = nodes.at(element->key());
        if (node.password || !node.lines.empty()) return std::nullopt;
        return node.text;
    }

private:
    platform::AccessibleTextLine line(const std::string& key, std::size_t index) const {
        const auto& lines = nodes.at(key).lines;
        std::int32_t start = 0;
        for (std::size_t i = 0; i < index; ++i) start += static_cast<std::int32_t>(lines[i].text.size());
        return {start, start + static_cast<std::int32_t>(lines[index].text.size()), lines[index].text};
    }

    std::optional<std::size_t> line_index_at(const std::string& key, std::int32_t y) const {
        const Node& node = nodes.at(key);
        if (node.password) return std::nullopt;
        // Like a text widget placing a caret: the line at that height, else the nearest one.
        if (node.lines.empty()) return std::nullopt;
        for (std::size_t i = 0; i < node.lines.size(); ++i) {
            const auto& r = node.lines[i].rect;
            if (y < r.y + r.height) return i;
        }
        return node.lines.size() - 1;
    }

    struct Element final : platform::AccessibleElement {
        explicit Element(std::string k) : name(std::move(k)) {}
        const std::string& key() const override { return name; }
        std::string name;
    };

    platform::AccessibleInfo info(const std::string& key, bool as_parent) const {
        const Node& node = nodes.at(key);
        platform::AccessibleInfo result;
        result.element = std::make_shared<Element>(key);
        result.extents = as_parent && node.moved_to ? *node.moved_to : node.extents;
        result.type = node.type;
        result.process_id = node.process_id;
        result.offscreen = node.offscreen;
        result.selected = node.selected;
        result.password = node.password;
        return result;
    }
};

}  // namespace brivanta::detection::testing
