/*
 * Exercises the OCR runtime layer through ONNX Runtime itself, with tiny models written by Python
 * scripts and with the real classification model. Tests that open a session first call the shared
 * binding helper, because the library is bound once for the whole process; they then create run
 * options from a cancel source and run a tensor, a text line or a whole image. Where an error's
 * wording is compared, it shows which check answered. Generated and saved models live in temporary
 * folders, while the binding outlasts the test that made it.
 */
#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <fstream>
#include <thread>

#include "fixtures.hpp"
#include "ocr/ppocr/assets.hpp"
#include "ocr/ppocr/detection.hpp"
#include "ocr/ppocr/engine.hpp"
#include "ocr/ppocr/optimised_models.hpp"
#include "ocr/ppocr/recognizer.hpp"
#include "ocr/ppocr/runtime.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::ocr::ppocr {
namespace {

namespace test_fixtures = ocr::test_fixtures;

namespace fs = std::filesystem;

// Writes a small ONNX model with python3-onnx: input "x" [1, 3, 48, W], output a constant
// [1, steps, classes] tensor of probabilities, so the recogniser sees a fixed reading.
fs::path generate_constant_model(const fs::path& folder, int steps, int classes) {
    // The name is fixed, so a second call with the same folder replaces the model of the first.
    const fs::path model = folder / "constant.onnx";
    const std::string script =
        "import sys, onnx\n"
        "from onnx import helper, TensorProto\n"
        "steps, classes = int(sys.argv[2]), int(sys.argv[3])\n"
        "values = [1.0 / classes] * (steps * classes)\n"
        "const = helper.make_tensor('c', TensorProto.FLOAT, [1, steps, classes], values)\n"
        "node = helper.make_node('Constant', [], ['y'], value=const)\n"
        "graph = helper.make_graph([node], 'g',\n"
        "    [helper.make_tensor_value_info('x', TensorProto.FLOAT, [1, 3, 48, None])],\n"
        "    [helper.make_tensor_value_info('y', TensorProto.FLOAT, [1, steps, classes])])\n"
        "model = helper.make_model(graph, opset_imports=[helper.make_opsetid('', 13)])\n"
        "model.ir_version = 8\n"
        "onnx.save(model, sys.argv[1])\n";
    // EXPECT rather than ASSERT, since an ASSERT macro cannot return from a function that yields a
    // value. If the script fails, the path is still returned and the caller's session creation
    // reports the absent model.
    EXPECT_TRUE(test_fixtures::run_python(
        folder, script, {model.string(), std::to_string(steps), std::to_string(classes)}));
    return model;
}

// Binds the real runtime the way the engine does, through a verified preparation.
void bind_real_runtime() {
    const auto locations = default_asset_locations(test_fixtures::engine_environment());
    ASSERT_TRUE(locations);
    core::CancelSource token;
    const auto assets = prepare_ocr_assets(OcrProfile::Tiny, *locations, token, true);
    ASSERT_TRUE(assets) << assets.error().message().zh;
    // Several tests may call this in one process, so binding again with the same path and version
    // has to succeed. Only a different binding is refused.
    ASSERT_TRUE(bind_onnx_runtime(assets->runtime_library, assets->manifest.runtime.version));
}

// The budget check has to catch bad shapes before anything is allocated from them, and it tells
// apart three failures: no usable dimension, too many elements, and a product that does not fit
// the integer.
TEST(OcrRuntime, TensorElementBudget) {
    struct Case {
        std::vector<std::uint64_t> shape;
        const char* message;
    };
    // An empty shape is refused like a zero dimension instead of counting as a scalar. 3 · 8192 ·
    // 8192 is 201,326,592, which fits 64 bits but exceeds the budget; 2^40 · 2^40 is 2^80, which
    // would wrap to 0 in 64 bits and so pass a budget test made after the multiplication.
    const Case cases[] = {
        {{}, "OCR tensor 形状无效"},
        {{1, 0, 48}, "OCR tensor 形状无效"},
        {{1, 3, 8192, 8192}, "OCR tensor 超过工作区预算"},
        {{1ull << 40, 1ull << 40}, "OCR tensor 尺寸溢出"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(ocr_tensor_element_count(c.shape).error().message().zh, c.message);
    }
    // 1 · 3 · 48 · 320 = 46,080, a shape within the budget.
    EXPECT_EQ(*ocr_tensor_element_count({1, 3, 48, 320}), 46'080u);
}

TEST(OcrRuntime, ErrorMessagesNameUnknownCodes) {
    // A native message that is present is passed on alone for a known code. The code and its name
    // are added when the message is null, as for 14, or when the code is not in the table, as for
    // 99.
    EXPECT_EQ(compose_runtime_error_message(2, "bad argument"), "bad argument");
    EXPECT_EQ(compose_runtime_error_message(14, nullptr),
              "ORT 原始错误码 14（ORT_NOT_FOUND）：原生错误消息为空");
    // The byte 0xFF can never occur in UTF-8, so it comes out as EF BF BD, the encoding of U+FFFD,
    // and the composed message stays valid text.
    EXPECT_EQ(compose_runtime_error_message(99, "x\xff"),
              "ORT 原始错误码 99（未知或异常原生错误码）：x\xEF\xBF\xBD");
}

TEST(OcrRuntime, BindsOnePathPerProcessAndChecksSessionSettings) {
    bind_real_runtime();
    testing::TempDataDir other;
    // This test puts no library at the second path, yet the error speaks of the existing binding,
    // so that check answers before a load failure can.
    const auto second = bind_onnx_runtime(other.path() / "libonnxruntime.so.1", "1.24.3");
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().message().zh,
              "当前 OCR 进程已绑定另一运行库版本，请在新会话使用新版本");
    // The model file is not created either: the thread count is judged before the path, and 3 lies
    // between accepted values without being one.
    EXPECT_EQ(create_ocr_session(other.path() / "none.onnx", 3).error().message().zh,
              "OCR CPU 线程数仅支持 1、2 或 4");
}

TEST(OcrRuntime, ModelWithTheWrongClassCountIsRefused) {
    bind_real_runtime();
    testing::TempDataDir folder;
    // The output is [1, 10, 7] whatever the input, so the cases below can vary what the caller
    // expects while one session serves them all.
    const fs::path model = generate_constant_model(folder.path(), 10, 7);
    auto session = create_ocr_session(model, 1);
    ASSERT_TRUE(session) << session.error().message().zh;
    core::CancelSource token;
    auto options = OcrRunOptions::create(token);
    ASSERT_TRUE(options);
    // A white image of 64 × 16 pixels with three floats each, 3072 values. The crop below takes
    // its four corners clockwise from the top left and covers the whole image.
    const OcrRgbImage image{64, 16, std::vector<float>(64 * 16 * 3, 255.0f)};
    const auto crop = build_line_crop({OcrPoint{0, 0}, {64, 0}, {64, 16}, {0, 16}});
    ASSERT_TRUE(crop);
    // Four entries go with a model of 6 classes, two more than the dictionary holds. That is why 7
    // classes are refused in the last case and 6 are accepted further down.
    const std::vector<std::string> dictionary{"a", "b", "c", "d"};
    struct Case {
        std::uint64_t profile_classes;
        OcrProfile profile;
        const char* message;
    };
    // The output of 7 classes is measured against the profile first, then against the dictionary.
    const Case cases[] = {
        {6, OcrProfile::Tiny, "OCR tiny 识别输出应为 [1,T,6]，实际 [1, 10, 7]"},
        {9, OcrProfile::Small, "OCR small 识别输出应为 [1,T,9]，实际 [1, 10, 7]"},
        {7, OcrProfile::Tiny, "OCR 模型类别数 7 与词表 4 不匹配"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const auto refused = recognize_line(*session, *options, image, *crop, dictionary,
                                            {48, 192, 48, c.profile_classes, c.profile}, token);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message().zh, c.message);
    }

    // The same model with a matching class count reads as the uniform output says: nothing
    // confident.
    const fs::path matching = generate_constant_model(folder.path(), 10, 6);
    auto good = create_ocr_session(matching, 1);
    ASSERT_TRUE(good);
    const auto reading = recognize_line(*good, *options, image, *crop, dictionary,
                                        {48, 192, 48, 6, OcrProfile::Tiny}, token);
    ASSERT_TRUE(reading) << reading.error().message().zh;
    // The step count is the middle dimension of the output, not something derived from the width
    // of the crop.
    EXPECT_EQ(reading->steps, 10u);
    // An overlong key is an error, whereas a key the model simply does not have is a success
    // holding nothing. Hence the dereference in the second check: it would fail on an error
    // result.
    EXPECT_EQ(read_model_metadata(*good, std::string(1025, 'k')).error().message().zh,
              "模型元数据键无效");
    EXPECT_FALSE(*read_model_metadata(*good, "character"));
}

TEST(OcrRuntime, ARunThatReleasesItsArenaGivesTheSameOutput) {
    bind_real_runtime();
    testing::TempDataDir folder;
    // The output holds 5 · 3 = 15 values of one third, independent of the input, so the two runs
    // can be compared for exact equality.
    auto session = create_ocr_session(generate_constant_model(folder.path(), 5, 3), 1);
    ASSERT_TRUE(session) << session.error().message().zh;
    core::CancelSource token;
    auto options = OcrRunOptions::create(token);
    ASSERT_TRUE(options);
    // The data must have as many floats as the shape says: 3 · 48 · 8 = 1152.
    const OcrTensor input{{1, 3, 48, 8}, std::vector<float>(3 * 48 * 8, 0.5f)};
    // Both runs share one session, and the releasing one comes second, when the arena has already
    // been used.
    const auto kept = run_ocr_model(*options, *session, input, ArenaAfterRun::Keep);
    const auto released = run_ocr_model(*options, *session, input, ArenaAfterRun::Release);
    ASSERT_TRUE(kept && released);
    EXPECT_EQ(kept->shape, released->shape);
    EXPECT_EQ(kept->data, released->data);
}

// The files in a folder, by name.
std::vector<std::string> file_names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // directory_iterator promises no order, so the names are sorted to make comparisons
    // repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(OcrRuntime, AModelKeepsItsOptimisedFormForTheNextStart) {
    bind_real_runtime();
    const auto locations = default_asset_locations(test_fixtures::engine_environment());
    ASSERT_TRUE(locations);
    core::CancelSource token;
    const auto assets = prepare_ocr_assets(OcrProfile::Tiny, *locations, token);
    ASSERT_TRUE(assets) << assets.error().message().zh;
    const auto& model = assets->manifest.models.classification;
    testing::TempDataDir folder;
    // The subfolder "optimised" is not made here. The lookup that follows must therefore treat an
    // absent folder as nothing found, and the first save has to create it.
    const OptimisedModelPlace place =
        optimised_model_place(folder.path() / "optimised", model.name, model.sha256, "1.24.3");
    EXPECT_FALSE(find_optimised_model(place, token));

    // The first session saves the optimised model under its digest, and leaves nothing else.
    auto first = create_session_keeping_optimised(assets->classification, place, 1, token);
    ASSERT_TRUE(first) << first.error().message().zh;
    const auto saved = find_optimised_model(place, token);
    ASSERT_TRUE(saved);
    // A list of exactly one name also rules out a temporary file left over from the saving.
    EXPECT_EQ(file_names(place.folder), std::vector<std::string>{saved->filename().string()});
    // The digest is the second half of the returned pair. Putting it in the file name lets a later
    // start verify the file with no separate record.
    const auto hashed = hash_regular_file(*saved, token);
    ASSERT_TRUE(hashed);
    EXPECT_EQ(saved->filename().string(), place.prefix + hashed->second + ".onnx");

    // The next session, from the saved form, reads like the model itself.
    auto second = create_session_keeping_optimised(assets->classification, place, 1, token);
    // A session straight from the model, without the saved form, is the reference for the
    // comparison.
    auto plain = create_ocr_session(assets->classification, 1);
    ASSERT_TRUE(second && plain);
    auto options = OcrRunOptions::create(token);
    ASSERT_TRUE(options);
    OcrTensor input{{1, 3, 48, 192}, std::vector<float>(3 * 48 * 192)};
    // The values climb from -1 at i % 97 = 0 through 0 at 48 to 1 at 96. A row is 192 wide, no
    // multiple of 97, so neighbouring rows start at different points of the ramp and the input is
    // not the same in every line.
    for (std::size_t i = 0; i < input.data.size(); ++i)
        input.data[i] = static_cast<float>(i % 97) / 48.0f - 1.0f;
    const auto from_saved = run_ocr_model(*options, *second, input);
    const auto from_model = run_ocr_model(*options, *plain, input);
    ASSERT_TRUE(from_saved && from_model);
    EXPECT_EQ(from_saved->data, from_model->data);

    // A saved form that no longer hashes to its name is never loaded and never overwritten: the
    // session comes from the model, whose optimised form is saved again (the runtime's output
    // differs from run to run, so usually under another name).
    {
        // Opening for both reading and writing keeps the contents, where writing alone would
        // truncate the file. One byte is replaced in place, so the size stays the same and only
        // the digest can give the change away. The enclosing block closes the stream, which
        // flushes the byte before the file is hashed.
        std::fstream file(*saved, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(100);
        file.put('\x5a');
    }
    // Taken before the third session, so that the later comparison proves the altered file was
    // left as it was.
    const auto tampered = hash_regular_file(*saved, token);
    EXPECT_FALSE(find_optimised_model(place, token));
    auto third = create_session_keeping_optimised(assets->classification, place, 1, token);
    ASSERT_TRUE(third) << third.error().message().zh;
    EXPECT_EQ(hash_regular_file(*saved, token)->second, tampered->second);
    // Nothing found is acceptable here: if the runtime happens to produce the first digest again,
    // the name it calls for is held by the altered file.
    const auto fresh = find_optimised_model(place, token);
    if (fresh) {
        EXPECT_NE(*fresh, *saved);
    }
    for (const auto& name : file_names(place.folder))
        EXPECT_TRUE(name.starts_with(place.prefix) && name.ends_with(".onnx")) << name;

    // Another model digest or runtime version has a place of its own.
    EXPECT_NE(
        optimised_model_place(place.folder, model.name, std::string(64, '0'), "1.24.3").prefix,
        place.prefix);
    EXPECT_NE(optimised_model_place(place.folder, model.name, model.sha256, "1.24.4").prefix,
              place.prefix);
}

TEST(OcrRuntime, ThreadCountFollowsTheProcessorsThisThreadMayUse) {
    cpu_set_t allowed;
    // Process id 0 stands for the calling thread. The mask is the starting point because a
    // container or a task set may allow fewer processors than the machine has.
    ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
    // The count is rounded down to a supported session value of 1, 2 or 4: three processors give 2
    // threads and five give 4.
    const std::pair<int, int> cases[] = {{1, 1}, {2, 2}, {3, 2}, {4, 4}, {5, 4}};
    for (const auto& [processors, threads] : cases) {
        // A machine with fewer allowed processors skips the larger cases. The check also
        // guarantees that the selection loop below ends, since enough set bits exist.
        if (processors > CPU_COUNT(&allowed)) continue;
        SCOPED_TRACE(processors);
        // The first `processors` of the allowed ones, on a thread of its own so that the narrowed
        // mask never reaches the rest of the test program.
        cpu_set_t narrowed;
        CPU_ZERO(&narrowed);
        // The loop counts processors kept, not processor numbers, because the allowed ones may
        // have gaps. With 0, 2 and 3 allowed and two wanted, the mask becomes 0 and 2.
        for (std::size_t cpu = 0, kept = 0; kept < static_cast<std::size_t>(processors); ++cpu) {
            if (CPU_ISSET(cpu, &allowed)) {
                CPU_SET(cpu, &narrowed);
                ++kept;
            }
        }
        // Written on the helper thread and read after join, which orders the two accesses. A
        // failed ASSERT inside the lambda leaves only the lambda, and the 0 that remains matches
        // no case, so the failure shows here too.
        int counted = 0;
        std::thread([&] {
            ASSERT_EQ(::sched_setaffinity(0, sizeof narrowed, &narrowed), 0);
            counted = ocr_thread_count();
        }).join();
        EXPECT_EQ(counted, threads);
    }
}

// Writes a detection model with python3-onnx that marks dark pixels: sigmoid(-40 · channel mean),
// which is 1 exactly on black, then 1e-7 added, so that text pixels come out a rounding step
// above 1 as the runtime's fused kernels sometimes give. With `halved` the map is pooled to half
// the input's size, as a model of another output scale would return it.
fs::path generate_ink_detector(const fs::path& folder, bool halved) {
    const fs::path model = folder / (halved ? "halved.onnx" : "ink.onnx");
    // A float has steps of about 1.19e-7 just above 1. Adding 1e-7 is more than half a step, so 1
    // rounds up to about 1.00000012; an addend below 6e-8 would vanish and the test would lose its
    // point.
    const std::string script =
        "import sys, onnx\n"
        "from onnx import helper, TensorProto\n"
        "halved = sys.argv[2] == '1'\n"
        "nodes = [helper.make_node('ReduceMean', ['x'], ['m'], axes=[1], keepdims=1)]\n"
        "if halved:\n"
        "    nodes.append(helper.make_node('AveragePool', ['m'], ['p'], kernel_shape=[2, 2],\n"
        "                                  strides=[2, 2]))\n"
        "last = 'p' if halved else 'm'\n"
        "k = helper.make_tensor('k', TensorProto.FLOAT, [], [-40.0])\n"
        "e = helper.make_tensor('e', TensorProto.FLOAT, [], [1e-7])\n"
        "nodes += [helper.make_node('Constant', [], ['kc'], value=k),\n"
        "          helper.make_node('Constant', [], ['ec'], value=e),\n"
        "          helper.make_node('Mul', [last, 'kc'], ['s']),\n"
        "          helper.make_node('Sigmoid', ['s'], ['g']),\n"
        "          helper.make_node('Add', ['g', 'ec'], ['y'])]\n"
        "graph = helper.make_graph(nodes, 'g',\n"
        "    [helper.make_tensor_value_info('x', TensorProto.FLOAT, [1, 3, None, None])],\n"
        "    [helper.make_tensor_value_info('y', TensorProto.FLOAT, [1, 1, None, None])])\n"
        "model = helper.make_model(graph, opset_imports=[helper.make_opsetid('', 13)])\n"
        "model.ir_version = 8\n"
        "onnx.save(model, sys.argv[1])\n";
    EXPECT_TRUE(test_fixtures::run_python(folder, script, {model.string(), halved ? "1" : "0"}));
    return model;
}

TEST(OcrRuntime, DetectionToleratesRoundingAndMapsOfAnotherScale) {
    bind_real_runtime();
    testing::TempDataDir folder;
    // A 1920 × 448 input runs in three rows of two tiles; the dark bar lies inside the second row.
    const std::uint32_t width = 1920, height = 448;
    // Four bytes per pixel, all 255, give opaque white. The bar then clears only the three colour
    // bytes and leaves alpha alone; its first pixel starts at byte (200 · 1920 + 100) · 4 =
    // 1,536,400.
    std::vector<std::uint8_t> pixels(std::size_t{width} * height * 4, 255);
    for (std::uint32_t y = 200; y < 232; ++y) {
        for (std::uint32_t x = 100; x < 500; ++x) {
            std::uint8_t* p = &pixels[(std::size_t{y} * width + x) * 4];
            p[0] = p[1] = p[2] = 0;
        }
    }
    // Guards the premise: with a single tile the test would still pass but would say nothing about
    // joining tiles.
    ASSERT_GT(detection_tiles({width, height}).size(), 1u);
    core::CancelSource token;
    auto options = OcrRunOptions::create(token);
    ASSERT_TRUE(options);
    for (const bool halved : {false, true}) {
        SCOPED_TRACE(halved ? "half-scale map" : "map a hair above 1");
        auto session = create_ocr_session(generate_ink_detector(folder.path(), halved), 1);
        ASSERT_TRUE(session) << session.error().message().zh;
        // The view carries a bare pointer into `pixels`, which must therefore outlive the call.
        const auto boxes =
            detect_text_boxes(*session, *options, BgraPixels{pixels.data(), width, height},
                              first_pass_params(width, height), DetectionNormalisation{}, token, 2);
        ASSERT_TRUE(boxes) << boxes.error().message().zh;
        ASSERT_EQ(boxes->size(), 1u);
        // Coordinates are those of the input image. In the half-scale round an edge left in map
        // units would lie near 250 instead of 500, far outside the tolerance of 32.
        const OcrBox& box = boxes->front().box;
        // Unclipping pushes the box out around the bar by a little less than its height.
        EXPECT_NEAR(box.x, 100.0, 32.0);
        EXPECT_NEAR(box.x + box.width, 500.0, 32.0);
        EXPECT_NEAR(box.y, 200.0, 32.0);
        EXPECT_NEAR(box.y + box.height, 232.0, 32.0);
        // The map values themselves exceed 1, so an unbounded average over the bar would come out
        // above 1 as well.
        EXPECT_LE(boxes->front().score, 1.0f);
    }
}

TEST(OcrRuntime, DictionaryRule) {
    // The literal is split after the byte order mark because a hexadecimal escape takes in every
    // following hex digit, and "a" is one. The mark is dropped, and a carriage return before a
    // line feed does not stay in the entry.
    EXPECT_EQ(split_dictionary_text("\xEF\xBB\xBF"
                                    "a\r\nb\nc"),
              (std::vector<std::string>{"a", "b", "c"}));
    // A closing line feed ends the last entry and does not open an empty third one.
    EXPECT_EQ(split_dictionary_text("a\nb\n"), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(check_ocr_dictionary(OcrProfile::Tiny, {"a", "b"}, 2));
    // The count matches but one entry is empty. The message gives the number of entries present,
    // so it reads 2 although only one is usable.
    EXPECT_EQ(check_ocr_dictionary(OcrProfile::Tiny, {"a", ""}, 2).error().message().zh,
              "OCR tiny 词典应有 2 个非空原始项，实际 2");
    EXPECT_EQ(check_ocr_dictionary(OcrProfile::Small, {"a"}, 2).error().message().zh,
              "OCR small 词典应有 2 个非空原始项，实际 1");
}

} // namespace
} // namespace brivanta::ocr::ppocr
