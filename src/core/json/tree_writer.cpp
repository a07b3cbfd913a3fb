/*
 * Builds a JSON tree from a sequence of writer calls. Containers still being filled lie on a
 * stack, each with its pending key; a finished value goes into the innermost one, or becomes the
 * root when none is open. Begin and end calls must pair up, and take hands over the root once the
 * stack is empty.
 */
#include "core/json/tree_writer.hpp"

#include <cassert>
#include <utility>

namespace brivanta::core::json {

void TreeWriter::put(Tree value) {
    if (open_.empty()) {
        root_ = std::move(value);
        return;
    }
    Open& top = open_.back();
    if (top.value.is_object()) {
        // The key is not cleared after use, so each member needs its own call to key; a second
        // value under the same key replaces the first.
        top.value[top.key] = std::move(value);
    } else {
        top.value.push_back(std::move(value));
    }
}

TreeWriter& TreeWriter::begin_object() {
    open_.push_back({Tree::object(), {}});
    return *this;
}

TreeWriter& TreeWriter::end_object() {
    assert(!open_.empty() && open_.back().value.is_object());
    Tree done = std::move(open_.back().value);
    // The finished object leaves the stack before put, so that put sees its parent on top, with
    // the parent's key still waiting.
    open_.pop_back();
    put(std::move(done));
    return *this;
}

TreeWriter& TreeWriter::begin_array() {
    open_.push_back({Tree::array(), {}});
    return *this;
}

TreeWriter& TreeWriter::end_array() {
    assert(!open_.empty() && open_.back().value.is_array());
    Tree done = std::move(open_.back().value);
    open_.pop_back();
    put(std::move(done));
    return *this;
}

TreeWriter& TreeWriter::key(std::string_view name) {
    assert(!open_.empty() && open_.back().value.is_object());
    open_.back().key.assign(name);
    return *this;
}

TreeWriter& TreeWriter::null() {
    put(Tree());
    return *this;
}

TreeWriter& TreeWriter::boolean(bool value) {
    put(Tree(value));
    return *this;
}

TreeWriter& TreeWriter::integer(std::uint64_t value) {
    put(Tree(value));
    return *this;
}

// Stored as a signed number even when it is not negative, which read_tree_unsigned accepts as
// well.
TreeWriter& TreeWriter::signed_integer(std::int64_t value) {
    put(Tree(value));
    return *this;
}

TreeWriter& TreeWriter::f32(float value) {
    // Widening to double is exact, so reading it back as float gives the same value.
    put(Tree(static_cast<double>(value)));
    return *this;
}

TreeWriter& TreeWriter::f64(double value) {
    put(Tree(value));
    return *this;
}

TreeWriter& TreeWriter::string(std::string_view text) {
    put(Tree(std::string(text)));
    return *this;
}

TreeWriter& TreeWriter::tree(const Tree& value) {
    put(value);
    return *this;
}

Tree TreeWriter::take() {
    assert(open_.empty() && "every begin has its end");
    // Leaves a null root behind, so the writer can build another tree.
    return std::exchange(root_, Tree());
}

}  // namespace brivanta::core::json
