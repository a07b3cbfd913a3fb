/*
 * Follows a table model's output on its way to a grid: the vocabulary and the input tensor, the
 * choice of outputs by shape, and the decoding of tokens together with one box per step. Most
 * tests use hand-made tokens and boxes, in which a token and its box share the same index. The
 * last test generates a small ONNX model and takes it through the runtime, where the vocabulary
 * read from the model's metadata is needed both to find the structure output and to decode it.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "fixtures.hpp"
#include "ocr/ppocr/assets.hpp"
#include "ocr/ppocr/table_structure.hpp"

namespace brivanta::ocr::ppocr {
namespace {

namespace fs = std::filesystem;

// Box output with one cell box per step: step t covers columns [t*40, t*40+40) of row 0 at 488 px.
TableModelOutput boxes_for(std::size_t steps, const std::vector<std::array<float, 4>>& rects) {
    // The output has eight numbers per step. Steps without a rectangle keep eight zeros, and
    // rectangles beyond the last step are ignored.
    TableModelOutput boxes{"boxes", {1, steps, 8}, std::vector<float>(steps * 8, 0.0f)};
    for (std::size_t t = 0; t < rects.size() && t < steps; ++t) {
        const auto& r = rects[t];
        // A rectangle is left, top, right, bottom, and becomes its four corners clockwise from the
        // top left: {0.4, 0, 0.8, 0.2} gives (0.4, 0), (0.8, 0), (0.8, 0.2), (0.4, 0.2).
        const float values[8] = {r[0], r[1], r[2], r[1], r[2], r[3], r[0], r[3]};
        std::copy(values, values + 8, boxes.data.begin() + static_cast<std::ptrdiff_t>(t * 8));
    }
    return boxes;
}

// Every token gets its own position as its step and the score 0.9, which is why the decoded grid's
// score is expected to be 0.9 too.
std::vector<StructureToken> tokens_of(const std::vector<std::string>& texts) {
    std::vector<StructureToken> tokens;
    for (std::size_t i = 0; i < texts.size(); ++i)
        tokens.push_back({texts[i], i, 0.9f});
    return tokens;
}

// Every step's box: a 0.1 × 0.1 square at (0.1 × column guess, 0.1 × row guess) is good enough when
// the test supplies real boxes only where cells start.
TableModelOutput boxes_at(const std::vector<std::string>& texts,
                          const std::vector<std::array<float, 4>>& cell_rects) {
    std::vector<std::array<float, 4>> per_step(texts.size(), {0, 0, 0, 0});
    std::size_t next = 0;
    for (std::size_t i = 0; i < texts.size() && next < cell_rects.size(); ++i) {
        // A rectangle is used up at each token that opens a cell, whether it is a whole
        // "<td></td>" or just "<td". For a cell split over several tokens the box therefore sits
        // at its first one.
        if (texts[i].starts_with("<td")) per_step[i] = cell_rects[next++];
    }
    return boxes_for(texts.size(), per_step);
}

TEST(TableStructure, DecodesRowsSpansAndContainers) {
    const std::vector<std::string> simple{"<table>",   "<tbody>", "<tr>",     "<td></td>",
                                          "<td></td>", "</tr>",   "</tbody>", "</table>"};
    auto grid = decode_table_tokens(
        tokens_of(simple), boxes_at(simple, {{0, 0, 0.4f, 0.2f}, {0.4f, 0, 0.8f, 0.2f}}), 488, 488);
    ASSERT_TRUE(grid) << grid.error().message().zh;
    EXPECT_EQ(grid->column_edges.size(), 3u);
    EXPECT_EQ(grid->source, TableSource::StructureModel);
    EXPECT_FLOAT_EQ(grid->score, 0.9f);

    // Here the cell is spelled in pieces, with its attribute as a token of its own. Its box ends
    // at 0.8 of 488 pixels, which rounds to 390, and the edge between its two columns falls
    // halfway, at 195.
    const std::vector<std::string> spanned{"<tr>", "<td", " colspan=2", ">", "</td>", "</tr>"};
    grid =
        decode_table_tokens(tokens_of(spanned), boxes_at(spanned, {{0, 0, 0.8f, 0.2f}}), 488, 488);
    ASSERT_TRUE(grid) << grid.error().message().zh;
    ASSERT_EQ(grid->cells.size(), 1u);
    EXPECT_EQ(grid->cells[0].column_span, 2u);
    // The middle column edge has no cell of its own and is interpolated.
    EXPECT_EQ(grid->column_edges, (std::vector<std::uint32_t>{0, 195, 390}));

    const std::vector<std::string> row_span{"<tr>", "<td rowspan=2></td>", "<td></td>", "</tr>",
                                            "<tr>", "<td></td>",           "</tr>"};
    grid = decode_table_tokens(
        tokens_of(row_span),
        boxes_at(row_span, {{0, 0, 0.4f, 0.4f}, {0.4f, 0, 0.8f, 0.2f}, {0.4f, 0.2f, 0.8f, 0.4f}}),
        488, 488);
    ASSERT_TRUE(grid) << grid.error().message().zh;
    // The first cell still occupies column 0 in the second row, so that row's only cell moves on
    // to column 1.
    EXPECT_EQ(grid->cells[2].column, 1u);
    EXPECT_EQ(grid->row_edges.size(), 3u);
}

TEST(TableStructure, RefusesBadTokenSequences) {
    struct Case {
        std::vector<std::string> tokens;
        const char* message;
    };
    // Each sequence breaks one rule, and the message tells which. Two of them leave the grid
    // uneven: a cell spanning two rows when only one row exists, and a second row with one cell
    // under a row of two. Tag names must match in case, so "<TR>" is refused as a token out of
    // order.
    const Case cases[] = {
        {{"<tr>", "<td rowspan=2></td>", "</tr>"}, "表格结构存在缺格或越界合并格"},
        {{"<tr>", "<td colspan='2></td>", "</tr>"}, "表格跨度引号未闭合"},
        {{"<tr>", "<td colspan=2x></td>", "</tr>"}, "表格跨度属性没有分隔"},
        {{"<tr>", "<td width=5></td>", "</tr>"}, "表格单元格包含未知属性"},
        {{"<tr>", "<td colspan=0></td>", "</tr>"}, "表格跨度超过预算或重复定义"},
        {{"<tr>", "<td colspan=2 colspan=2></td>", "</tr>"}, "表格跨度超过预算或重复定义"},
        {{"<tr>", "<td colspan></td>", "</tr>"}, "表格跨度属性无效"},
        {{"<tr>", "<td colspan=-1></td>", "</tr>"}, "表格跨度不是整数"},
        {{"<tr>", "<td>>", "</tr>"}, "表格单元格描述包含额外内容"},
        {{"<tr>", "<table>"}, "表格结构 token 顺序无效"},
        {{"<TR>"}, "表格结构 token 顺序无效"},
        {{"<table>", "<table>"}, "表格结构包含嵌套或重复容器"},
        {{"<table>", "</tbody>"}, "表格结构容器没有正确闭合"},
        {{"<tr>", "<td", " colspan=2"}, "表格单元格描述未闭合"},
        {{}, "表格结构未完整闭合"},
        {{"<tr>", "<td></td>", "<td></td>", "</tr>", "<tr>", "<td></td>", "</tr>"},
         "表格结构存在缺格或越界合并格"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Every step gets a usable box, so the failure comes from the tokens and not from missing
        // coordinates. The empty sequence still gets an output of one step.
        const auto grid = decode_table_tokens(
            tokens_of(c.tokens),
            boxes_for(std::max<std::size_t>(c.tokens.size(), 1),
                      std::vector<std::array<float, 4>>(c.tokens.size(), {0, 0, 0.3f, 0.3f})),
            488, 488);
        ASSERT_FALSE(grid);
        EXPECT_EQ(grid.error().message().zh, c.message);
    }
    // A container may come again once the first is closed, unlike the "<table>", "<table>" case
    // above, and a row may stand outside any container.
    EXPECT_TRUE(decode_table_tokens(
        tokens_of({"<table>", "</table>", "<table>", "</table>", "<tr>", "<td></td>", "</tr>"}),
        boxes_for(7, std::vector<std::array<float, 4>>(7, {0, 0, 0.3f, 0.3f})), 488, 488));
    // Coordinates are fractions of the image, so a cell from 1.5 to 1.6 lies wholly past the right
    // edge and keeps no width inside it.
    const auto collapsed = decode_table_tokens(
        tokens_of({"<tr>", "<td></td>", "</tr>"}),
        boxes_for(3, std::vector<std::array<float, 4>>(3, {1.5f, 0, 1.6f, 0.3f})), 488, 488);
    ASSERT_FALSE(collapsed);
    EXPECT_EQ(collapsed.error().message().zh, "表格模型单元格缺少有效坐标");
}

TEST(TableStructure, VocabularyInputAndHelpers) {
    const auto vocabulary = load_table_vocabulary("<td>\n<td></td>\n<tr>\r\n</tr>");
    ASSERT_TRUE(vocabulary);
    // The carriage return is stripped, "<td>" is left out beside "<td></td>", and "sos" and "eos"
    // are put around the list. Token numbers are positions in this final list, not in the text
    // that was loaded.
    EXPECT_EQ(*vocabulary, (TableVocabulary{"sos", "<td></td>", "<tr>", "</tr>", "eos"}));
    EXPECT_EQ(load_table_vocabulary("<tr>").error().message().zh, "表格模型字符表无效");
    EXPECT_EQ(load_table_vocabulary("").error().message().zh, "表格模型字符表缺失或超过预算");

    // Scaling 1000 by 500 to a width of 488 gives a height of 244, so the image fills rows 0 to
    // 243 and the rest is padding.
    image::BgraImage wide{std::vector<std::uint8_t>(1000 * 500 * 4, 0), 0, 1000, 500};
    const auto input = prepare_table_model_input(wide);
    ASSERT_TRUE(input);
    const std::size_t plane = 488 * 488;
    // Transparent pixels read as white; rows 244 and below stay zero.
    EXPECT_NEAR(input->data[0], (1.0f - 0.485f) / 0.229f, 1e-5);
    EXPECT_EQ(input->data[244 * 488], 0.0f);
    // The tensor holds one whole colour plane after another. This index is the third plane, row
    // 243, column 487: the last pixel that still belongs to the image.
    EXPECT_NEAR(input->data[2 * plane + 243 * 488 + 487], (1.0f - 0.406f) / 0.225f, 1e-5);
    // At this scale a height of 1 shrinks to about 0.24 pixels, and an input must come out all the
    // same.
    image::BgraImage thin{std::vector<std::uint8_t>(2000 * 4, 255), 0, 2000, 1};
    ASSERT_TRUE(prepare_table_model_input(thin));

    EXPECT_EQ(*median_value({3, 1, 2}), 2.0f);
    // An even count takes the mean of the two middle values: 1, 2, 3, 4 gives (2 + 3) / 2.
    EXPECT_EQ(*median_value({4, 1, 2, 3}), 2.5f);
    EXPECT_FALSE(median_value({}));
    // Both 3 and 1 are valid among four lines, so it is their falling order that is refused.
    EXPECT_FALSE(table_line_coverage_mask(4, std::vector<std::uint64_t>{3, 1}));
    EXPECT_EQ(*table_line_coverage_mask(3, std::vector<std::uint64_t>{}),
              (std::vector<std::uint8_t>{0, 0, 0}));
    // No list at all means that every line is covered, whereas the empty list above means that
    // none is.
    EXPECT_EQ(*table_line_coverage_mask(2, std::nullopt), (std::vector<std::uint8_t>{1, 1}));
}

TEST(TableStructure, CoverageComparison) {
    using Lines = std::vector<std::uint64_t>;
    // The result is 0 when the first list covers all of the second's lines and more. Lists that
    // each miss a line of the other give 2, as with {0, 2} and {0, 1}.
    EXPECT_EQ(compare_table_line_coverage(Lines{0, 1, 2}, 3, false, {Lines{0, 2}, 0}), 0);
    EXPECT_EQ(compare_table_line_coverage(Lines{0, 2}, 3, false, {Lines{0, 1}, 0}), 2);
    EXPECT_EQ(compare_table_line_coverage(Lines{0, 2}, 3, false, {Lines{2, 1}, 0}), 2);
    EXPECT_EQ(compare_table_line_coverage(Lines{0, 1}, 3, false, {Lines{0, 1}, 0}), 2);
    // Equal coverage is decided by the flag: 1 when it is set, 2 when it is not. Two absent lists
    // also count as equal.
    EXPECT_EQ(compare_table_line_coverage(Lines{0, 1}, 3, true, {Lines{0, 1}, 0}), 1);
    EXPECT_EQ(compare_table_line_coverage(std::nullopt, 3, true, {std::nullopt, 0}), 1);
}

TEST(TableStructure, OutputsAreFoundByShape) {
    std::vector<TableModelOutput> outputs{{"a", {1, 4, 8}, std::vector<float>(32)},
                                          {"b", {1, 4, 5}, std::vector<float>(20)}};
    // The vocabulary size, 5, matches the last dimension of "b" alone, so "b" is the structure
    // output although it comes second.
    const auto found = read_table_model_outputs(outputs, 5);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->structure->name, "b");
    // With eight tokens the structure output has the box output's shape too.
    const std::vector<TableModelOutput> alike{{"a", {1, 4, 8}, std::vector<float>(32)},
                                              {"b", {1, 4, 8}, std::vector<float>(32)}};
    const auto ambiguous = read_table_model_outputs(alike, 8);
    ASSERT_FALSE(ambiguous);
    EXPECT_EQ(ambiguous.error().message().zh, "表格模型缺少唯一结构输出");
    // The structure now has three steps against four boxes, so steps and boxes can no longer be
    // paired.
    outputs[1].shape = {1, 3, 5};
    EXPECT_EQ(read_table_model_outputs(outputs, 5).error().message().zh,
              "表格模型结构与四角框序列不一致");
}

// A generated structure model: constant outputs spelling "<tr>", "<td></td>", "<td></td>", "</tr>",
// "eos" with boxes for two side-by-side cells, and its token list in the "character" metadata.
fs::path generate_structure_model(const fs::path& folder) {
    // The numbers in steps index the vocabulary as load_table_vocabulary builds it from the
    // metadata, without "<td>" and with "sos" and "eos" added, so the script's vocab must keep
    // that order. Each step gives its token 0.95 and the four others 0.0125, which adds up to 1.
    // The boxes at steps 1 and 2 belong to the two cells. The graph lists "loc" before
    // "structure", so taking outputs by position would mix them up.
    const fs::path model = folder / "table.onnx";
    const std::string script =
        "import sys, onnx\n"
        "from onnx import helper, TensorProto\n"
        "vocab = ['sos', '<tr>', '</tr>', '<td></td>', 'eos']\n"
        "steps = [1, 3, 3, 2, 4]\n"
        "probs = []\n"
        "for k in steps:\n"
        "    probs += [0.95 if i == k else 0.0125 for i in range(len(vocab))]\n"
        "boxes = [0]*8 + [0,0,0.4,0,0.4,0.2,0,0.2] + [0.4,0,0.8,0,0.8,0.2,0.4,0.2] + [0]*16\n"
        "s = helper.make_tensor('s', TensorProto.FLOAT, [1, 5, 5], probs)\n"
        "b = helper.make_tensor('b', TensorProto.FLOAT, [1, 5, 8], boxes)\n"
        "nodes = [helper.make_node('Constant', [], ['structure'], value=s),\n"
        "         helper.make_node('Constant', [], ['loc'], value=b)]\n"
        "graph = helper.make_graph(nodes, 'g',\n"
        "    [helper.make_tensor_value_info('x', TensorProto.FLOAT, [1, 3, 488, 488])],\n"
        "    [helper.make_tensor_value_info('loc', TensorProto.FLOAT, [1, 5, 8]),\n"
        "     helper.make_tensor_value_info('structure', TensorProto.FLOAT, [1, 5, 5])])\n"
        "model = helper.make_model(graph, opset_imports=[helper.make_opsetid('', 13)])\n"
        "model.ir_version = 8\n"
        "helper.set_model_props(model, {'character': '<tr>\\n</tr>\\n<td>\\n<td></td>'})\n"
        "onnx.save(model, sys.argv[1])\n";
    // A failed script is only recorded here, and the path is returned anyway; the test then stops
    // where it asserts that the session was created.
    EXPECT_TRUE(test_fixtures::run_python(folder, script, {model.string()}));
    return model;
}

TEST(TableStructure, GeneratedModelRunsThroughTheWholeRoad) {
    const auto locations = default_asset_locations(test_fixtures::engine_environment());
    ASSERT_TRUE(locations);
    core::CancelSource token;
    const auto assets = prepare_ocr_assets(OcrProfile::Tiny, *locations, token, true);
    ASSERT_TRUE(assets);
    // The runtime library has to be bound before a session can be created from the model file.
    ASSERT_TRUE(bind_onnx_runtime(assets->runtime_library, assets->manifest.runtime.version));
    testing::TempDataDir folder;
    const auto session = create_ocr_session(generate_structure_model(folder.path()), 1);
    ASSERT_TRUE(session) << session.error().message().zh;
    const auto metadata = read_model_metadata(*session, "character");
    // Two things are checked: that the metadata could be read, and that it holds the key.
    ASSERT_TRUE(metadata && *metadata);
    const auto vocabulary = load_table_vocabulary(**metadata);
    ASSERT_TRUE(vocabulary);
    // The metadata lists four tokens; dropping "<td>" and adding "sos" and "eos" makes five, the
    // last dimension of the structure output.
    ASSERT_EQ(vocabulary->size(), 5u);

    const image::BgraImage image{std::vector<std::uint8_t>(976 * 400 * 4, 255), 0, 976, 400};
    auto input = prepare_table_model_input(image);
    ASSERT_TRUE(input);
    auto options = OcrRunOptions::create(token);
    ASSERT_TRUE(options);
    auto tensors = run_ocr_model_outputs(*options, *session, *input);
    ASSERT_TRUE(tensors) << tensors.error().message().zh;
    // The tensors are moved into the named outputs, so they must not be used after this call.
    const auto outputs = collect_table_model_outputs(session->output_names, std::move(*tensors));
    ASSERT_TRUE(outputs);
    const auto found = read_table_model_outputs(*outputs, vocabulary->size());
    ASSERT_TRUE(found) << found.error().message().zh;
    // The size passed is that of the source image, not of the 488 pixel input, so the edges come
    // out in image pixels: 0.4 × 976 = 390.4 gives 390, and 0.8 × 976 = 780.8 gives 781.
    const auto grid =
        decode_table_structure_output(*found->structure, *found->boxes, *vocabulary, 976, 400);
    ASSERT_TRUE(grid) << grid.error().message().zh;
    EXPECT_EQ(grid->cells.size(), 2u);
    EXPECT_EQ(grid->column_edges, (std::vector<std::uint32_t>{0, 390, 781}));
    EXPECT_FLOAT_EQ(grid->score, 0.95f);
}

} // namespace
} // namespace brivanta::ocr::ppocr
