#include "markdown/commonmark_tree.hpp"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace brivanta::markdown {
namespace {

// Where each line of the text starts; lines end at "\n", "\r\n" or "\r", as the parser counts them.
class LineTable {
public:
    explicit LineTable(std::string_view text) : text_(text) {
        starts_.push_back(0);
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            if (text[i] == '\n' || text[i] == '\r') starts_.push_back(i + 1);
        }
    }

    // The byte before which column `column` (1-based) of line `line` (1-based) begins.
    std::size_t at(int line, int column) const {
        if (line < 1) return 0;
        if (static_cast<std::size_t>(line) > starts_.size()) return text_.size();
        return std::min(text_.size(), starts_[static_cast<std::size_t>(line) - 1] + static_cast<std::size_t>(std::max(column, 1) - 1));
    }

    // The first byte of a continuation line's content: after the block-quote markers and the
    // indentation that the parser strips (a continuation line cannot start with a marker of its own).
    std::size_t content_start(int line) const {
        std::size_t p = at(line, 1);
        while (p < text_.size() && (text_[p] == ' ' || text_[p] == '\t' || text_[p] == '>')) ++p;
        return p;
    }

private:
    std::string_view text_;
    std::vector<std::size_t> starts_;
};

// The paragraph, heading or table cell whose inline content the parser reports positions in.
// It reports the columns of a later line as if that line's content began where the first line's
// did, so those are moved to the line's own content start.
struct InlineHost {
    int line = 0;
    std::size_t column = 0;  // 0-based byte column of the first line's content
};

void ensure_extensions() {
    static std::once_flag once;
    std::call_once(once, [] { cmark_gfm_core_extensions_ensure_registered(); });
}

struct ParserDeleter {
    void operator()(cmark_parser* parser) const { cmark_parser_free(parser); }
};
struct NodeDeleter {
    void operator()(cmark_node* node) const { cmark_node_free(node); }
};
struct IterDeleter {
    void operator()(cmark_iter* iter) const { cmark_iter_free(iter); }
};

bool is_inline_host(ParseNode::Kind kind) {
    return kind == ParseNode::Kind::Paragraph || kind == ParseNode::Kind::Heading || kind == ParseNode::Kind::TableCell;
}

bool is_block(ParseNode::Kind kind) {
    using K = ParseNode::Kind;
    return kind == K::Paragraph || kind == K::Heading || kind == K::BlockQuote || kind == K::CodeBlock ||
           kind == K::HtmlBlock || kind == K::List || kind == K::Item || kind == K::Table || kind == K::Rule;
}

ParseNode::Kind kind_of(cmark_node* node) {
    using K = ParseNode::Kind;
    const auto type = cmark_node_get_type(node);
    switch (type) {
        case CMARK_NODE_PARAGRAPH: return K::Paragraph;
        case CMARK_NODE_HEADING: return K::Heading;
        case CMARK_NODE_BLOCK_QUOTE: return K::BlockQuote;
        case CMARK_NODE_CODE_BLOCK: return K::CodeBlock;
        case CMARK_NODE_HTML_BLOCK: return K::HtmlBlock;
        case CMARK_NODE_LIST: return K::List;
        case CMARK_NODE_ITEM: return K::Item;
        case CMARK_NODE_THEMATIC_BREAK: return K::Rule;
        case CMARK_NODE_TEXT: return K::Text;
        case CMARK_NODE_CODE: return K::Code;
        case CMARK_NODE_HTML_INLINE: return K::HtmlInline;
        case CMARK_NODE_SOFTBREAK: return K::SoftBreak;
        case CMARK_NODE_LINEBREAK: return K::HardBreak;
        case CMARK_NODE_EMPH: return K::Emphasis;
        case CMARK_NODE_STRONG: return K::Strong;
        case CMARK_NODE_LINK: return K::Link;
        case CMARK_NODE_IMAGE: return K::Image;
        default: break;
    }
    // The extensions' node types are known to this library version only by their names.
    const std::string_view name = cmark_node_get_type_string(node);
    if (name == "table") return K::Table;
    if (name == "table_header" || name == "table_row") return K::TableRow;
    if (name == "table_cell") return K::TableCell;
    if (name == "strikethrough") return K::Strikethrough;
    return K::OtherContainer;
}

// Whether the node has a start and an end of its own in the event stream.
bool opens(ParseNode::Kind kind) {
    using K = ParseNode::Kind;
    return kind != K::Text && kind != K::Code && kind != K::HtmlInline && kind != K::SoftBreak && kind != K::HardBreak &&
           kind != K::Rule;
}

std::string literal(cmark_node* node) {
    const char* text = cmark_node_get_literal(node);
    return text ? std::string(text) : std::string();
}

class TreeBuilder {
public:
    explicit TreeBuilder(std::string_view text) : text_(text), lines_(text) {}

    core::Result<CommonMarkTree> run(cmark_node* document) {
        const std::unique_ptr<cmark_iter, IterDeleter> iter(cmark_iter_new(document));
        std::size_t events = 0;
        for (auto event = cmark_iter_next(iter.get()); event != CMARK_EVENT_DONE; event = cmark_iter_next(iter.get())) {
            cmark_node* node = cmark_iter_get_node(iter.get());
            if (node == document) continue;
            if (++events > kMarkdownEventLimit) return markdown_too_complex();
            if (event == CMARK_EVENT_EXIT) {
                close();
                continue;
            }
            auto parsed = make_node(node);
            const bool container = cmark_node_first_child(node) != nullptr || opens(parsed.kind);
            const bool leaf_in_cmark = parsed.kind == ParseNode::Kind::CodeBlock || parsed.kind == ParseNode::Kind::HtmlBlock ||
                                       !container;
            if (opens(parsed.kind) && open_.size() + 1 > kMarkdownNestingLimit) return markdown_too_complex();
            protect(parsed);
            if (leaf_in_cmark) {
                append(std::move(parsed));
                continue;
            }
            std::optional<InlineHost> host;
            if (is_inline_host(parsed.kind)) {
                const int line = cmark_node_get_start_line(node);
                host = InlineHost{line, parsed.start - std::min(parsed.start, lines_.at(line, 1))};
            }
            hosts_.push_back(host);
            open_.push_back(std::move(parsed));
        }
        if (!open_.empty()) return markdown_too_complex();
        clamp_block_ends(tree_.roots, text_);
        std::ranges::sort(tree_.protected_ranges, {}, &ByteRange::start);
        return std::move(tree_);
    }

private:
    std::size_t position(cmark_node* node, bool end, const std::optional<InlineHost>& host) const {
        const int line = end ? cmark_node_get_end_line(node) : cmark_node_get_start_line(node);
        const int column = (end ? cmark_node_get_end_column(node) + 1 : cmark_node_get_start_column(node));
        if (!host || line <= host->line) return lines_.at(line, column);
        const std::size_t shift = static_cast<std::size_t>(std::max(column - 1, 0));
        const std::size_t from = lines_.content_start(line);
        return std::min(text_.size(), from + (shift > host->column ? shift - host->column : 0));
    }

    ParseNode make_node(cmark_node* node) {
        ParseNode parsed;
        parsed.kind = kind_of(node);
        using K = ParseNode::Kind;
        const auto inline_host = is_block(parsed.kind) || parsed.kind == K::TableRow || parsed.kind == K::TableCell
                                     ? std::optional<InlineHost>{}
                                     : current_host();
        if (cmark_node_get_start_line(node) == 0) {
            // Breaks carry no position: they sit where the content before them ends.
            parsed.start = parsed.end = last_end();
        } else {
            parsed.start = position(node, false, inline_host);
            parsed.end = std::max(parsed.start, position(node, true, inline_host));
            // A list is reported as ending at the start of the line after it: every block ends
            // with its last line's content.
            if (is_block(parsed.kind))
                while (parsed.end > parsed.start && (text_[parsed.end - 1] == '\n' || text_[parsed.end - 1] == '\r')) --parsed.end;
        }
        switch (parsed.kind) {
            case K::Text:
            case K::Code:
            case K::CodeBlock: parsed.text = literal(node); break;
            case K::Heading: parsed.level = static_cast<std::uint8_t>(cmark_node_get_heading_level(node)); break;
            case K::List:
                if (cmark_node_get_list_type(node) == CMARK_ORDERED_LIST)
                    parsed.list_start = static_cast<std::uint64_t>(std::max(cmark_node_get_list_start(node), 0));
                break;
            case K::Link:
                if (const char* url = cmark_node_get_url(node)) parsed.text = url;
                break;
            case K::Table: {
                const auto columns = cmark_gfm_extensions_get_table_columns(node);
                const std::uint8_t* marks = cmark_gfm_extensions_get_table_alignments(node);
                for (std::uint16_t c = 0; c < columns; ++c) {
                    const std::uint8_t mark = marks ? marks[c] : 0;
                    parsed.alignments.push_back(mark == 'l'   ? TableAlignment::Left
                                                : mark == 'c' ? TableAlignment::Center
                                                : mark == 'r' ? TableAlignment::Right
                                                              : TableAlignment::None);
                }
                break;
            }
            default: break;
        }
        int fence_length = 0, fence_offset = 0;
        char fence_character = 0;
        if (parsed.kind == K::CodeBlock && cmark_node_get_fenced(node, &fence_length, &fence_offset, &fence_character)) {
            const char* info = cmark_node_get_fence_info(node);
            parsed.info = info ? std::string(info) : std::string();
        }
        return parsed;
    }

    std::optional<InlineHost> current_host() const {
        for (auto it = hosts_.rbegin(); it != hosts_.rend(); ++it)
            if (*it) return *it;
        return std::nullopt;
    }

    std::size_t last_end() const {
        if (open_.empty()) return tree_.roots.empty() ? 0 : tree_.roots.back().end;
        const auto& parent = open_.back();
        return parent.children.empty() ? parent.start : parent.children.back().end;
    }

    // Code spans are reported without their backtick fences; the fences are verbatim too.
    void protect(const ParseNode& node) {
        using K = ParseNode::Kind;
        if (node.kind == K::Code) {
            std::size_t start = node.start, end = node.end;
            if (start > 0 && (text_[start - 1] == ' ' || text_[start - 1] == '\n') && start > 1 && text_[start - 2] == '`') --start;
            while (start > 0 && text_[start - 1] == '`') --start;
            if (end < text_.size() && (text_[end] == ' ' || text_[end] == '\n') && end + 1 < text_.size() && text_[end + 1] == '`') ++end;
            while (end < text_.size() && text_[end] == '`') ++end;
            tree_.protected_ranges.push_back({start, end});
        } else if (node.kind == K::CodeBlock || node.kind == K::HtmlBlock || node.kind == K::Link || node.kind == K::Image ||
                   node.kind == K::HtmlInline) {
            tree_.protected_ranges.push_back({node.start, node.end});
        }
    }

    void append(ParseNode node) {
        if (open_.empty()) tree_.roots.push_back(std::move(node));
        else open_.back().children.push_back(std::move(node));
    }

    void close() {
        if (open_.empty()) return;
        auto node = std::move(open_.back());
        open_.pop_back();
        hosts_.pop_back();
        append(std::move(node));
    }

    // The parser can report a block (a setext heading) as reaching into the block after it.
    static void clamp_block_ends(std::vector<ParseNode>& nodes, std::string_view text) {
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            auto& node = nodes[i];
            if (i + 1 < nodes.size() && is_block(node.kind) && nodes[i + 1].start >= node.start && nodes[i + 1].start < node.end) {
                // Like every other block, it ends with its last line's content, not the line break.
                node.end = nodes[i + 1].start;
                while (node.end > node.start && (text[node.end - 1] == '\n' || text[node.end - 1] == '\r')) --node.end;
            }
            clamp_block_ends(node.children, text);
        }
    }

    std::string_view text_;
    LineTable lines_;
    CommonMarkTree tree_;
    std::vector<ParseNode> open_;
    std::vector<std::optional<InlineHost>> hosts_;  // one per open node
};

}  // namespace

core::Result<CommonMarkTree> parse_commonmark(std::string_view text) {
    ensure_extensions();
    // The parser reads NUL as U+FFFD, three bytes for one, which would shift every position after it.
    std::string input(text);
    std::ranges::replace(input, '\0', ' ');
    const std::unique_ptr<cmark_parser, ParserDeleter> parser(cmark_parser_new(CMARK_OPT_DEFAULT));
    for (const char* name : {"table", "strikethrough"})
        if (auto* extension = cmark_find_syntax_extension(name)) cmark_parser_attach_syntax_extension(parser.get(), extension);
    cmark_parser_feed(parser.get(), input.data(), input.size());
    const std::unique_ptr<cmark_node, NodeDeleter> document(cmark_parser_finish(parser.get()));
    if (!document) return core::Error::internal("Markdown 解析器没有返回文档");
    return TreeBuilder(text).run(document.get());
}

}  // namespace brivanta::markdown
