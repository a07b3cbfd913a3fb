#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json/codecs.hpp"
#include "core/json/tree.hpp"

// Writing a described value as a tree instead of text: the same codec `write` calls as the compact
// writer, building an ordered tree. Stores that keep what they do not know (a settings file merged
// over its stored value) write their records this way. A float becomes the double of its exact
// value, so a dumped tree keeps the digits it always had ("0.36000001430511475" for 0.36f) where
// the compact writer would give the shortest ("0.36").
namespace brivanta::core::json {

class TreeWriter {
public:
    TreeWriter& begin_object();
    TreeWriter& end_object();
    TreeWriter& begin_array();
    TreeWriter& end_array();
    TreeWriter& key(std::string_view name);

    TreeWriter& null();
    TreeWriter& boolean(bool value);
    TreeWriter& integer(std::uint64_t value);
    TreeWriter& signed_integer(std::int64_t value);
    TreeWriter& f32(float value);
    TreeWriter& f64(double value);
    TreeWriter& string(std::string_view text);
    // A value kept as a tree (a member the record holds unread).
    TreeWriter& tree(const Tree& value);

    // The finished value; the writer is empty afterwards.
    Tree take();

private:
    void put(Tree value);

    struct Open {
        Tree value;
        std::string key;  // objects: the key of the next member
    };
    std::vector<Open> open_;
    Tree root_;
};

// ---- Tree-only codecs: members a record holds unread, written back as they came. They have no
// text read and no compact write, so a record holding one is read and written as a tree only. ----

// Any value.
struct TreeValue {
    using Value = Tree;
    static TreeResult<Tree> read_tree(const Tree& value) { return value; }
    static void write(TreeWriter& writer, const Tree& value) { writer.tree(value); }
};

// An object ("a map" in messages).
struct TreeObject {
    using Value = Tree;
    static TreeResult<Tree> read_tree(const Tree& value) {
        if (!value.is_object()) return std::unexpected(tree_invalid_type(value, "a map"));
        return value;
    }
    static void write(TreeWriter& writer, const Tree& value) { writer.tree(value); }
};

// `value` as a tree, through its codec (`Codec<T>` unless another is named).
template <class T, class C = Codec<T>>
Tree write_tree_value(const T& value) {
    TreeWriter writer;
    C::write(writer, value);
    return writer.take();
}

}  // namespace brivanta::core::json
