// Reader speed and memory on a generated 200 KB movie of shapes, sprites and actions:
// full decode (target 150 MB/s), tag-header scan (target 1 GB/s), and the live heap of a decoded
// movie as a multiple of the file size (target at most 4).

#include "bench/swf/sample_movie.h"
#include "swf/builder.h"
#include "swf/instruction.h"
#include "swf/reader.h"
#include "swf/writer.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <malloc.h>
#include <new>
#include <random>

namespace {

std::atomic<std::int64_t> liveBytes{0};

} // namespace

// Counting allocator: the heap blocks' usable sizes, as the C library reports them. GCC cannot
// tell that these replace the global operators and takes free() here for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    void* pointer = std::malloc(size ? size : 1);
    if (!pointer) throw std::bad_alloc();
    liveBytes += static_cast<std::int64_t>(malloc_usable_size(pointer));
    return pointer;
}
void operator delete(void* pointer) noexcept {
    if (!pointer) return;
    liveBytes -= static_cast<std::int64_t>(malloc_usable_size(pointer));
    std::free(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept {
    operator delete(pointer);
}

namespace {

const std::vector<std::uint8_t>& sampleMovie() {
    static const auto bytes = swfbench::makeSampleMovie(200 * 1024);
    return bytes;
}

void FullDecode(benchmark::State& state) {
    const auto& file = sampleMovie();
    for (auto _ : state) {
        auto movie = swf::readMovie(file);
        if (!movie.ok()) state.SkipWithError(movie.error().describe().c_str());
        benchmark::DoNotOptimize(movie);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(file.size()));
}
BENCHMARK(FullDecode);

void ScanTagHeaders(benchmark::State& state) {
    const auto& file = sampleMovie();
    std::span<const std::uint8_t> tags(file.data() + 21, file.size() - 21); // after the header
    for (auto _ : state) {
        auto locations = swf::scanTags(tags, 21);
        if (!locations.ok()) state.SkipWithError(locations.error().describe().c_str());
        benchmark::DoNotOptimize(locations);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(tags.size()));
}
BENCHMARK(ScanTagHeaders);

// The worst case for the scan: nothing but small tags (PlaceObject2 moves and ShowFrames).
void ScanDenseTagHeaders(benchmark::State& state) {
    swf::MovieBuilder builder;
    for (int i = 0; i < 20000; ++i)
        builder.place({.depth = 1, .move = true, .matrix = swf::Matrix::translation(i, i)})
            .showFrame();
    const auto file = builder.write().value();
    std::span<const std::uint8_t> tags(file.data() + 21, file.size() - 21);
    for (auto _ : state)
        benchmark::DoNotOptimize(swf::scanTags(tags, 21));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(tags.size()));
}
BENCHMARK(ScanDenseTagHeaders);

void DecodeActions(benchmark::State& state) {
    std::mt19937 random(3);
    auto block = swfbench::sampleScript(random);
    for (auto _ : state)
        benchmark::DoNotOptimize(swf::decodeActions(block));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(block.size()));
}
BENCHMARK(DecodeActions);

void WriteMovie(benchmark::State& state) {
    auto movie = swf::readMovie(sampleMovie()).value();
    for (auto _ : state)
        benchmark::DoNotOptimize(swf::writeMovie(movie));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(sampleMovie().size()));
}
BENCHMARK(WriteMovie);

// Not a timing: the heap a decoded movie keeps, per byte of file.
void DecodedMemory(benchmark::State& state) {
    const auto& file = sampleMovie();
    double ratio = 0;
    for (auto _ : state) {
        std::int64_t before = liveBytes;
        auto movie = swf::readMovie(file);
        ratio = double(liveBytes - before) / double(file.size());
        benchmark::DoNotOptimize(movie);
    }
    state.counters["file_bytes"] = double(file.size());
    state.counters["memory_per_file_byte"] = ratio;
}
BENCHMARK(DecodedMemory)->Iterations(3);

} // namespace
