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

private:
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
