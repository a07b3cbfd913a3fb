/*
 * Builds a document model from Markdown with embedded formulas by parsing the text twice. The
 * first parse yields the ranges in which the formula scan must not look; the formulas found are
 * then masked and the masked text is parsed for the real tree. Builder puts the formulas back into
 * that tree and converts it to blocks and inlines, slicing the original text by offsets that hold
 * for both versions. Content that cannot be converted is kept as source text, and spans left
 * unmatched and tables over the limits get a note.
 */
#include "markdown/markdown_document.hpp"

#include <algorithm>

#include "markdown/commonmark_tree.hpp"
#include "markdown/math_scan.hpp"
#include "settings/text_rules.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::markdown {
namespace {

using Kind = ParseNode::Kind;

inline constexpr std::size_t kTableColumnLimit = 32;
inline constexpr std::size_t kTableRowLimit = 512;
// Counted over all the tables accepted in one document, unlike the two limits above, which apply
// to a single table.
inline constexpr std::size_t kTableCellLimit = 4'096;

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// Pure ASCII without a run of three letters outside command names.
bool ascii_without_words(std::string_view text) {
    // Counts the letters in a row outside a command. "\alpha+xy" passes with a run of two, while
    // "\alpha xyz" fails because the space ends the command and three letters follow.
    std::size_t run = 0;
    bool in_command = false;
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
        if (c == '\\') {
            in_command = true;
            run = 0;
            continue;
        }
        if (!is_ascii_letter(c)) {
            in_command = false;
            run = 0;
            continue;
        }
        // The test for a command comes first, so letters of a command name do not raise the count.
        if (!in_command && ++run >= 3) return false;
    }
    return true;
}

// The first word of a fenced block's info string, words parted by Unicode white space.
std::optional<std::string> first_word(std::string_view info) {
    std::size_t start = 0;
    std::size_t length = 0;
    for (std::size_t at = 0; at < info.size(); at += length) {
        const char32_t c = settings::decode_utf8_at(info, at, length);
        if (!settings::is_white_space(c)) continue;
        // White space at the very start only moves the start forward, so "  cpp title" gives
        // "cpp". An info string of nothing but white space gives no word.
        if (at > start) return std::string(info.substr(start, at - start));
        start = at + length;
    }
    if (start < info.size()) return std::string(info.substr(start));
    return std::nullopt;
}

// Converts one parsed tree into document blocks. It holds views of both texts and a reference to
// the spans, so these must outlive it. cut_formulas has to run before blocks, and take_table_notes
// after it, since the notes arise while tables are built.
class Builder {
public:
    Builder(std::string_view source, std::string_view masked, std::vector<MathSpan>& spans)
        : source_(source), masked_(masked), spans_(spans) {}

    // Turns the parser's text into formulas where the masked text shows one of the spans whole.
    void cut_formulas(std::vector<ParseNode>& nodes) {
        std::vector<ParseNode> cut;
        cut.reserve(nodes.size());
        for (auto& node : nodes) {
            // Children are handled before the node is moved into the new list.
            cut_formulas(node.children);
            if (node.kind != Kind::Text) {
                cut.push_back(std::move(node));
                continue;
            }
            // Finds the first span that ends after the node starts. The binary search needs the
            // spans ordered by their end.
            auto span = std::ranges::upper_bound(spans_, node.start, {}, &MathSpan::end);
            if (span == spans_.end() || span->start >= node.end) {
                cut.push_back(std::move(node));
                continue;
            }
            std::size_t cursor = node.start;
            const auto text_piece = [&](std::size_t end) {
                if (end <= cursor) return;
                ParseNode piece;
                piece.start = cursor;
                piece.end = end;
                // Text beside a formula is sliced from the original source, because the node's own
                // text still holds the mask. This needs the mask to keep the byte offsets.
                piece.text = slice(cursor, end);
                cut.push_back(std::move(piece));
            };
            for (; span != spans_.end() && span->start < node.end; ++span) {
                // A span is used when it lies wholly in this node and its masked form survives
                // there unchanged. For a node at 10 to 30 and a span at 12 to 18, the result is
                // text 10 to 12, the formula, and text 18 to 30.
                const bool whole = span->valid && span->start >= node.start && span->end <= node.end &&
                                   node.text.find(masked_.substr(span->start, span->end - span->start)) != std::string::npos;
                if (!whole) continue;
                text_piece(span->start);
                // Spans that never get this mark are reported later by parse_markdown_document.
                span->matched = true;
                ParseNode formula;
                formula.kind = Kind::Math;
                formula.start = span->start;
                formula.end = span->end;
                formula.text = slice(span->content_start, span->content_end);
                formula.display = span->display;
                cut.push_back(std::move(formula));
                cursor = span->end;
            }
            text_piece(node.end);
        }
        nodes = std::move(cut);
    }

    std::vector<MarkdownBlock> blocks(const std::vector<ParseNode>& nodes) {
        std::vector<MarkdownBlock> out;
        // Inline nodes standing directly among blocks are gathered here and become paragraphs when
        // the next block or the end is reached.
        std::vector<const ParseNode*> run;
        const auto flush = [&] {
            paragraphs(run, out);
            run.clear();
        };
        for (const auto& node : nodes) {
            if (!is_block_node(node)) {
                run.push_back(&node);
                continue;
            }
            flush();
            block(node, out);
        }
        flush();
        return out;
    }

    std::vector<MarkdownNote> take_table_notes() { return std::move(table_notes_); }

private:
    static bool is_block_node(const ParseNode& node) {
        switch (node.kind) {
            case Kind::Paragraph:
            case Kind::Heading:
            case Kind::BlockQuote:
            case Kind::CodeBlock:
            case Kind::HtmlBlock:
            case Kind::List:
            case Kind::Table:
            case Kind::Rule: return true;
            // A display formula stands as a block, whereas an inline one joins the run around it.
            case Kind::Math: return node.display;
            default: return false;
        }
    }

    // Both ends are clamped to the source, and an end before the start gives an empty string. In a
    // source of 10 bytes, 8 to 15 gives the last 2.
    std::string slice(std::size_t start, std::size_t end) const {
        start = std::min(start, source_.size());
        return std::string(source_.substr(start, std::min(end, source_.size()) - std::min(start, end)));
    }

    MarkdownBlock with_source(MarkdownBlock::Kind kind, std::size_t start, std::size_t end) const {
        MarkdownBlock block;
        block.kind = kind;
        block.source = slice(start, end);
        return block;
    }

    // Inline nodes, cut at every display formula: paragraphs of the runs between, math blocks of
    // the formulas.
    void paragraphs(const std::vector<const ParseNode*>& nodes, std::vector<MarkdownBlock>& out) {
        std::vector<const ParseNode*> run;
        const auto flush = [&] {
            // Without this check, a formula at the start or two in a row would produce empty
            // paragraphs.
            if (run.empty()) return;
            // The source runs from the first node to the last, so it also holds any markup between
            // them.
            auto paragraph = with_source(MarkdownBlock::Kind::Paragraph, run.front()->start, run.back()->end);
            paragraph.inlines = inlines(run);
            out.push_back(std::move(paragraph));
            run.clear();
        };
        for (const auto* node : nodes) {
            if (node->kind == Kind::Math && node->display) {
                flush();
                out.push_back(math_block(*node));
            } else {
                run.push_back(node);
            }
        }
        flush();
    }

    MarkdownBlock math_block(const ParseNode& node) const {
        auto block = with_source(MarkdownBlock::Kind::MathBlock, node.start, node.end);
        block.latex = node.text;
        return block;
    }

    void block(const ParseNode& node, std::vector<MarkdownBlock>& out) {
        using B = MarkdownBlock::Kind;
        switch (node.kind) {
            case Kind::Paragraph: {
                std::vector<const ParseNode*> children;
                for (const auto& child : node.children) children.push_back(&child);
                // One parsed paragraph may become several blocks: text, a display formula and more
                // text give a paragraph, a math block and a paragraph.
                paragraphs(children, out);
                return;
            }
            case Kind::Heading: {
                auto heading = with_source(B::Heading, node.start, node.end);
                heading.level = std::clamp<std::uint8_t>(node.level, 1, 6);
                // Headings do not pass through paragraphs, so a display formula here stays an
                // inline formula within the heading.
                heading.inlines = inlines(node.children);
                out.push_back(std::move(heading));
                return;
            }
            case Kind::BlockQuote: {
                auto quote = with_source(B::BlockQuote, node.start, node.end);
                quote.blocks = blocks(node.children);
                out.push_back(std::move(quote));
                return;
            }
            case Kind::CodeBlock: {
                auto code = with_source(B::CodeBlock, node.start, node.end);
                if (node.info) code.language = first_word(*node.info);
                code.code = node.text;
                out.push_back(std::move(code));
                return;
            }
            case Kind::List: {
                auto list = with_source(B::List, node.start, node.end);
                list.start = node.list_start;
                // Each item becomes its own list of blocks, through the same path as the
                // document's top level.
                for (const auto& item : node.children) list.items.push_back(blocks(item.children));
                out.push_back(std::move(list));
                return;
            }
            case Kind::Table: out.push_back(table(node)); return;
            case Kind::Math: out.push_back(math_block(node)); return;
            case Kind::Rule: out.push_back(with_source(B::Rule, node.start, node.end)); return;
            // Kinds without a case above, such as HTML blocks, are shown as their source.
            default: out.push_back(source_paragraph(node)); return;
        }
    }

    MarkdownBlock source_paragraph(const ParseNode& node) const {
        auto paragraph = with_source(MarkdownBlock::Kind::Paragraph, node.start, node.end);
        paragraph.inlines.push_back({MarkdownInline::Kind::Text, paragraph.source, {}});
        return paragraph;
    }

    MarkdownBlock table(const ParseNode& node) {
        std::size_t cells = 0;
        for (const auto& row : node.children) cells += row.children.size();
        // Tests the total before adding it, so a refused table uses none of the budget: with 4,000
        // cells taken, a table of 97 is refused but a later one of 96 still fits.
        if (node.alignments.size() > kTableColumnLimit || node.children.size() > kTableRowLimit ||
            cells_ + cells > kTableCellLimit) {
            table_notes_.push_back({std::string(settings::pick_ui_text("表格超过呈现上限，已保留完整源文",
                                                                       "The table exceeds display limits; the complete source is preserved")),
                                    node.start, node.end});
            return source_paragraph(node);
        }
        cells_ += cells;
        auto table = with_source(MarkdownBlock::Kind::Table, node.start, node.end);
        table.alignments = node.alignments;
        for (const auto& row : node.children) {
            auto& cells_of_row = table.rows.emplace_back();
            for (const auto& cell : row.children) cells_of_row.push_back(inlines(cell.children));
        }
        return table;
    }

    std::vector<MarkdownInline> inlines(const std::vector<ParseNode>& nodes) {
        std::vector<const ParseNode*> pointers;
        for (const auto& node : nodes) pointers.push_back(&node);
        return inlines(pointers);
    }

    std::vector<MarkdownInline> inlines(const std::vector<const ParseNode*>& nodes) {
        using I = MarkdownInline::Kind;
        std::vector<MarkdownInline> out;
        // Joins neighbouring text into one item, so that text the parser delivered in several
        // nodes is not left in fragments.
        const auto text = [&out](std::string piece) {
            if (!out.empty() && out.back().kind == I::Text) out.back().text += piece;
            else out.push_back({I::Text, std::move(piece), {}});
        };
        for (const auto* node : nodes) {
            switch (node->kind) {
                case Kind::Text: text(node->text); break;
                case Kind::Code: out.push_back({I::Code, node->text, {}}); break;
                case Kind::Math: out.push_back({I::Math, node->text, {}}); break;
                case Kind::SoftBreak: out.push_back({I::SoftBreak, {}, {}}); break;
                case Kind::HardBreak: out.push_back({I::HardBreak, {}, {}}); break;
                case Kind::Emphasis: out.push_back({I::Emphasis, {}, inlines(node->children)}); break;
                case Kind::Strong: out.push_back({I::Strong, {}, inlines(node->children)}); break;
                case Kind::Strikethrough: out.push_back({I::Strikethrough, {}, inlines(node->children)}); break;
                // The node's text is kept on the link itself, apart from the visible children.
                case Kind::Link: out.push_back({I::Link, node->text, inlines(node->children)}); break;
                // Other kinds keep their markup as text, which joins the text around it.
                default: text(slice(node->start, node->end)); break;
            }
        }
        return out;
    }

    std::string_view source_;
    std::string_view masked_;
    // Not const, because cut_formulas marks the spans it places.
    std::vector<MathSpan>& spans_;
    std::size_t cells_ = 0;
    std::vector<MarkdownNote> table_notes_;
};

}  // namespace

// Expects text already trimmed. A leading command such as "\alpha" is enough, whatever follows.
// Otherwise words rule it out, and an operator or bracket, or a length of one or two letters or
// digits, is needed: "x+1", "ab" and "12" pass, "abc" and "123" do not.
bool is_bare_formula(std::string_view trimmed) {
    if (trimmed.empty()) return false;
    if (trimmed.size() >= 2 && trimmed[0] == '\\' && is_ascii_letter(trimmed[1])) return true;
    if (!ascii_without_words(trimmed)) return false;
    if (trimmed.find_first_of("=+-*/_^<>(){}\\") != std::string_view::npos) return true;
    return trimmed.size() <= 2 && std::ranges::all_of(trimmed, [](char c) { return is_ascii_letter(c) || is_ascii_digit(c); });
}

core::Result<MarkdownDocument> parse_markdown_document(std::string_view text, bool bare_formula_as_math) {
    // The limit counts bytes, not characters.
    if (text.size() > kMarkdownSourceLimit)
        return core::Error::budget({"文档过长，请分段处理", "The document is too long; split it into smaller parts"});
    BRIVANTA_TRY(const auto structure, parse_commonmark(text));
    BRIVANTA_TRY(auto scan, scan_math_spans(text, structure.protected_ranges));
    const std::string masked = mask_math_spans(text, scan.spans);
    // Masking must not cut through a multi-byte character. The fault is reported only if the
    // source itself was valid.
    if (!settings::is_valid_utf8(masked) && settings::is_valid_utf8(text))
        return core::Error::internal("公式遮盖后的文本不是有效的 UTF-8");
    BRIVANTA_TRY(auto tree, parse_commonmark(masked));

    Builder builder(text, masked, scan.spans);
    // This must come before the loop over the spans, which reads the marks set here.
    builder.cut_formulas(tree.roots);
    MarkdownDocument document;
    document.source = std::string(text);
    document.notes = std::move(scan.notes);
    for (const auto& span : scan.spans)
        if (span.valid && !span.matched)
            document.notes.push_back({std::string(settings::pick_ui_text("数学定界无法独立解析，已保留源文",
                                                                         "Math delimiters could not be parsed separately; the source is preserved")),
                                      span.start, span.end});
    document.blocks = builder.blocks(tree.roots);
    // Table notes exist only once the blocks are built, so they follow the scan and delimiter
    // notes.
    for (auto& note : builder.take_table_notes()) document.notes.push_back(std::move(note));

    const auto trimmed = settings::trim_unicode(text);
    // The whole text is taken as one formula only if it has no delimited spans, raised no note and
    // parsed to a single paragraph.
    if (bare_formula_as_math && scan.spans.empty() && document.notes.empty() && tree.roots.size() == 1 &&
        tree.roots.front().kind == Kind::Paragraph && is_bare_formula(trimmed)) {
        MarkdownBlock formula;
        formula.kind = MarkdownBlock::Kind::MathBlock;
        formula.source = document.source;
        // The formula loses the outer white space, while the block's source keeps the text as
        // given.
        formula.latex = std::string(trimmed);
        document.blocks = {std::move(formula)};
    }
    return document;
}

bool document_has_rich_content(const MarkdownDocument& document) {
    using I = MarkdownInline::Kind;
    // Looking at the top level is enough, because a block other than a paragraph already counts as
    // rich, as does any inline container. HTML blocks and refused tables became paragraphs of
    // plain text, so they do not count.
    return std::ranges::any_of(document.blocks, [](const MarkdownBlock& block) {
        return block.kind != MarkdownBlock::Kind::Paragraph ||
               std::ranges::any_of(block.inlines, [](const MarkdownInline& item) {
                   return item.kind != I::Text && item.kind != I::SoftBreak && item.kind != I::HardBreak;
               });
    });
}

}  // namespace brivanta::markdown
