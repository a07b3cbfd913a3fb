// batch_export_probe FOLDER QUALITY FILE...
//
// The batch tool's job on its own, as its window runs it: one plan over the files, every item
// converted to JPEG at QUALITY into FOLDER on every core; prints the saved and failed counts.
// bench/batch_vs_mogrify.sh times this whole process beside ImageMagick's mogrify.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "tools/batch_export.hpp"

int main(int argc, char** argv) {
    namespace tools = brivanta::tools;
    if (argc < 4) {
        std::fprintf(stderr, "usage: batch_export_probe FOLDER QUALITY FILE...\n");
        return 2;
    }
    tools::BatchExportOptions options;
    options.folder = argv[1];
    options.encoding.format = brivanta::image::ImageFormat::Jpeg;
    options.encoding.jpeg_quality = static_cast<std::uint8_t>(std::atoi(argv[2]));
    const std::vector<std::filesystem::path> sources(argv + 3, argv + argc);
    auto plan = tools::plan_batch_export(sources, options, tools::kBatchJobLimits, 1);
    if (!plan) {
        std::fprintf(stderr, "%s\n", plan.error().message().en.c_str());
        return 1;
    }
    std::vector<std::size_t> indices(sources.size());
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = i;
    tools::BatchResultSlots slots;
    slots.slots.resize(sources.size());
    const auto report = tools::run_batch_items(*plan, 1, indices, {}, std::nullopt, {}, slots, std::thread::hardware_concurrency());
    if (!report) {
        std::fprintf(stderr, "%s\n", report.error().message().en.c_str());
        return 1;
    }
    std::size_t saved = 0;
    for (const auto& item : report->items) {
        if (item.outcome == tools::BatchItemOutcomeKind::Saved) ++saved;
        else if (item.outcome == tools::BatchItemOutcomeKind::Failed) std::fprintf(stderr, "%s\n", item.message.en.c_str());
    }
    std::printf("saved %zu of %zu\n", saved, sources.size());
    return saved == sources.size() ? 0 : 1;
}
