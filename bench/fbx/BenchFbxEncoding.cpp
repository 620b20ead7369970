// One hour of a take at 60 Hz (216,000 samples, 13 curves) encoded into a file
// in /tmp through the file sink, in both encodings. Targets: binary within
// 0.5 s, text within 1.5 s, the export's peak memory within 250 MB.
//
// The second argument chooses how key attributes are laid out: one shared by
// all keys (run-length merged), or one per key as some writers store them.

#include "format/FbxEncoder.h"
#include "format/FbxFileSink.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// 60 samples a second for 3,600 seconds.
constexpr std::size_t kSamples = 216000;
constexpr int kCurves = 13;
constexpr std::int64_t kTicksPerFrame60 = 769769300;

// Named records that hold children. The third argument is true here, as for the "Properties70"
// record built in `properties`.
fbx::Record block(std::string name, std::vector<fbx::Value> values = {}) {
    return fbx::Record(std::move(name), std::move(values), true);
}

// Property entries carry five values: name, type, an empty string, flags and the value itself.
fbx::Record numberProperty(const std::string &name, double value) {
    return fbx::Record("P", {name, std::string("Number"), std::string(), std::string("A"), value});
}

fbx::Record enumProperty(const std::string &name, std::int32_t value) {
    return fbx::Record("P", {name, std::string("enum"), std::string(), std::string(), value});
}

// A properties block of `count` plausible entries: what templates and the
// camera attribute carry besides the keys.
fbx::Record properties(const std::string &prefix, int count) {
    // Every third entry is an enum and the rest are numbers. For count 4: enum at 0 and 3, numbers
    // 1.4333… and 1.5333… at 1 and 2. The third adds digits that a text encoding must spell out.
    fbx::Record block("Properties70", {}, true);
    for (int i = 0; i < count; ++i) {
        if (i % 3 == 0)
            block.add(enumProperty(prefix + std::to_string(i), i));
        else
            block.add(numberProperty(prefix + std::to_string(i), 0.1 * i + 1.0 / 3.0));
    }
    return block;
}

// `index` shifts each curve's phase and offset, so the 13 curves hold different values.
fbx::Record curve(std::int64_t id, int index, bool attributePerKey) {
    fbx::Record record =
        block("AnimationCurve", {id, fbx::ObjectName{"", "AnimCurve"}, std::string()});
    std::vector<std::int64_t> times(kSamples);
    std::vector<float> values(kSamples);
    for (std::size_t i = 0; i < kSamples; ++i) {
        times[i] = static_cast<std::int64_t>(i) * kTicksPerFrame60;
        // Values that change every frame, with all digits in use, as tracked ones do.
        values[i] = static_cast<float>(100.0 * std::sin(0.001 * i + index) + 0.37 * index);
    }
    // Shared layout: one attribute whose reference count is kSamples. Per-key layout: kSamples
    // attributes, each counted once. Four floats each gives 4 floats against 864,000.
    const std::size_t attributes = attributePerKey ? kSamples : 1;
    std::vector<float> data;
    data.reserve(attributes * 4);
    for (std::size_t i = 0; i < attributes; ++i)
        data.insert(data.end(), {0.0f, 0.0f, 4.0999461e-31f, 0.0f});

    record.add(fbx::Record("Default", {0.0}));
    record.add(fbx::Record("KeyVer", {std::int32_t(4008)}));
    // Moving the arrays hands the 216,000-element vectors to the record without a second copy.
    record.add(fbx::Record("KeyTime", {std::move(times)}));
    record.add(fbx::Record("KeyValueFloat", {std::move(values)}));
    record.add(
        fbx::Record("KeyAttrFlags", {std::vector<std::int32_t>(attributes, std::int32_t(260))}));
    record.add(fbx::Record("KeyAttrDataFloat", {fbx::FloatBitsArray{std::move(data)}}));
    record.add(
        fbx::Record("KeyAttrRefCount",
                    {std::vector<std::int32_t>(
                        attributes, attributePerKey ? 1 : static_cast<std::int32_t>(kSamples))}));
    return record;
}

// Each reference taken from `sections` or `documents` is used only before the next element is
// added to that same container, because adding can reallocate and leave the reference dangling.
// Keep that order when inserting sections.
std::vector<fbx::Record> hourLongTake(bool attributePerKey) {
    std::vector<fbx::Record> sections;
    fbx::Record &settings = sections.emplace_back(block("GlobalSettings"));
    settings.add(fbx::Record("Version", {std::int32_t(1000)}));
    settings.add(properties("Setting", 20));

    fbx::Record &documents = sections.emplace_back(block("Documents"));
    documents.add(fbx::Record("Count", {std::int32_t(1)}));
    fbx::Record &document =
        documents.add(block("Document", {std::int64_t(1), std::string(), std::string("Scene")}));
    document.add(properties("Document", 2));
    document.add(fbx::Record("RootNode", {std::int64_t(0)}));
    sections.push_back(block("References"));

    fbx::Record &definitions = sections.emplace_back(block("Definitions"));
    definitions.add(fbx::Record("Version", {std::int32_t(100)}));
    // Seven object types, each with a template of 30 properties.
    for (const char *type : {"GlobalSettings", "AnimationStack", "AnimationLayer", "NodeAttribute",
                             "Model", "AnimationCurveNode", "AnimationCurve"})
        definitions.add(block("ObjectType", {std::string(type)}))
            .add(block("PropertyTemplate", {std::string("Fbx") + type}))
            .add(properties(type, 30));

    fbx::Record &objects = sections.emplace_back(block("Objects"));
    objects
        .add(block("NodeAttribute", {std::int64_t(2), fbx::ObjectName{"Camera", "NodeAttribute"},
                                     std::string("Camera")}))
        .add(properties("Camera", 40));
    objects
        .add(block("Model", {std::int64_t(3), fbx::ObjectName{"CameraNode", "Model"},
                             std::string("Camera")}))
        .add(properties("Node", 15));
    objects
        .add(block("AnimationStack",
                   {std::int64_t(4), fbx::ObjectName{"Stack", "AnimStack"}, std::string()}))
        .add(properties("Stack", 4));
    objects.add(block("AnimationLayer",
                      {std::int64_t(5), fbx::ObjectName{"Layer0", "AnimLayer"}, std::string()}));
    // Curve nodes take ids 10 to 17 and curves take ids 20 to 32.
    for (int i = 0; i < 8; ++i)
        objects
            .add(
                block("AnimationCurveNode",
                      {std::int64_t(10 + i), fbx::ObjectName{"T", "AnimCurveNode"}, std::string()}))
            .add(properties("d|", 3));
    for (int i = 0; i < kCurves; ++i)
        objects.add(curve(20 + i, i, attributePerKey));

    fbx::Record &connections = sections.emplace_back(block("Connections"));
    // `i / 2` sends two consecutive first ids to each second id, e.g. i = 4 and 5 give 24 and 25
    // to 12.
    for (int i = 0; i < 30; ++i)
        connections.add(fbx::Record("C", {std::string("OP"), std::int64_t(20 + i),
                                          std::int64_t(10 + i / 2), std::string("d|X")}));
    fbx::Record &takes = sections.emplace_back(block("Takes"));
    takes.add(fbx::Record("Current", {std::string("Stack")}));
    takes.add(block("Take", {std::string("Stack")}))
        .add(fbx::Record("LocalTime",
                         {std::int64_t(0), std::int64_t(kSamples - 1) * kTicksPerFrame60}));
    return sections;
}

// The peak never falls within a process, so a later argument set reports at least the peaks of
// those run before it.
double peakResidentMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

void encodeHourLongTake(benchmark::State &state) {
    const auto encoding = state.range(0) == 0 ? fbx::Encoding::Binary : fbx::Encoding::Ascii;
    const bool attributePerKey = state.range(1) != 0;
    const std::vector<fbx::Record> sections = hourLongTake(attributePerKey);
    // Read before any encoding, so `tree_rss_MB` holds what the record tree alone brought the peak
    // to.
    const double treeMegabytes = peakResidentMegabytes();

    // The process id keeps concurrent benchmark processes from writing the same file.
    const std::string path = "/tmp/bench_fbx_encoding_" + std::to_string(::getpid()) +
                             (encoding == fbx::Encoding::Binary ? "_binary.fbx" : "_ascii.fbx");
    fbx::DocumentInfo info;
    info.created = fbx::currentFileStamp();
    info.creator = "bench_fbx_encoding";
    info.fileName = path;

    for (auto _ : state) {
        state.PauseTiming();
        std::remove(path.c_str()); // the sink would move the last one aside and keep it
        state.ResumeTiming();
        fbx::FileSink sink;
        // On failure the loop is left at once, and the counters below still record whatever file
        // exists.
        if (!sink.open(path)) {
            state.SkipWithError(sink.errorText().c_str());
            break;
        }
        fbx::encodeDocument(sections, info, encoding, sink.stream());
        if (!sink.commit()) {
            state.SkipWithError(sink.errorText().c_str());
            break;
        }
    }

    // Size of the file written by the last iteration, found by seeking to its end.
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (file) {
        std::fseek(file, 0, SEEK_END);
        state.counters["file_MB"] = std::ftell(file) / 1e6;
        std::fclose(file);
    }
    std::remove(path.c_str());
    state.counters["tree_rss_MB"] = treeMegabytes;
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}

} // namespace

BENCHMARK(encodeHourLongTake)
    ->ArgNames({"ascii", "attribute_per_key"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Plain console output. No ratios are reported for this file.
BENCHMARK_MAIN();
