// Scenario files: decoding throughput, packed size against gzip -9 and xz -9, and the packer
// against an exhaustive parse on small inputs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/Utf8.h"
#include "scenario/ScnFile.h"
#include "scenario/TextCodec.h"
#include "tools/ScnPacker.h"

namespace {

// About 1 MB of scenario text: dialogue, face, background and jump lines drawn from a small
// vocabulary, as a long story repeats its cast, phrases and punctuation.
const std::string& Scenario() {
  // Built once, on the first call, and shared by every benchmark here, so their sizes and ratios
  // all refer to the same text.
  static const std::string text = [] {
    const char* speakers[] = {"A", "B", "C", "H", "N", "ミカ[o]", "_", "/"};
    const char* words[] = {"今日は", "とても",     "いい",   "天気",   "ですね",     "ネコ神さま",
                           "が",     "言った",     "あかり", "は",     "神社",       "へ",
                           "行く",   "ことにした", "でも",   "まだ",   "わからない", "ぶんた",
                           "先生",   "学校",       "の",     "帰り道", "に",         "見た"};
    const char* marks[] = {"。", "、", "…", "！", "？", "〜", "♡", ""};
    // The fixed seed, with raw engine output reduced by % instead of a library distribution, gives
    // the same text on every run, so sizes can be compared between builds.
    std::mt19937 rng(2024);
    std::string out;
    int line = 0;
    // The size is tested only between lines, so the text ends with a whole line and slightly
    // exceeds 1,048,576 bytes.
    while (out.size() < (1 << 20)) {
      // Of the 20 values, 0, 1 and 2 pick a background, face or jump line; the other 17 give
      // dialogue, about 85% of the lines.
      const unsigned r = rng() % 20;
      if (r == 0) out += "2\troom" + std::to_string(rng() % 9);
      else if (r == 1) out += "3\tA" + std::string(rng() % 2 ? "smile" : "calm") + "\tBcalm";
      else if (r == 2) out += "5\t" + std::to_string(rng() % (line + 1));
      else {
        out += "4\t" + std::string(speakers[rng() % 8]) + "\t";
        // Between 10 and 39 words per line.
        for (unsigned w = 10 + rng() % 30; w > 0; --w) {
          out += words[rng() % 24];
          // About one word in four draws a mark, and one of the eight marks is empty.
          if (rng() % 4 == 0) out += marks[rng() % 8];
        }
        if (rng() % 8 == 0) out += "[4 30]";
      }
      out += "\n";
      // Holds the index of the line being written, so a jump's `rng() % (line + 1)` targets that
      // line or an earlier one, and the modulus is 1, not 0, on the first line.
      ++line;
    }
    return out;
  }();
  return text;
}

// A view without a copy: the characters must outlive the span.
std::span<const std::uint8_t> Bytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The size an external compressor reaches on the same text.
double ExternalSize(const char* command) {
  const auto path = std::filesystem::temp_directory_path() / "ks_bench_scenario.txt";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the shell reads it.
  std::ofstream(path, std::ios::binary) << Scenario();
  const std::string cmd = std::string(command) + " < " + path.string() + " | wc -c";
  FILE* pipe = popen(cmd.c_str(), "r");
  double size = 0;
  // An unreadable count becomes 0, which the caller takes as "no size".
  if (pipe && std::fscanf(pipe, "%lf", &size) != 1) size = 0;
  if (pipe) pclose(pipe);
  std::filesystem::remove(path);
  return size;
}

void BM_DecodeScenario(benchmark::State& state) {
  std::string error;
  // Packing happens before the loop, so only decoding, the UTF-8 pass and line splitting are
  // timed.
  const std::optional<PackedScn> packed = PackScn(Scenario(), 1, error);
  if (!packed) return state.SkipWithError(error.c_str());
  for (auto _ : state) {
    auto decoded = DecodeScnFile(packed->scnC, 1, error);
    auto lines = SplitLines(plat::wellFormedUtf8(decoded->bytes));
    benchmark::DoNotOptimize(lines.data());
  }
  // Throughput counts the unpacked text, not the packed input.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Scenario().size()));
  state.counters["text_bytes"] = static_cast<double>(Scenario().size());
}
BENCHMARK(BM_DecodeScenario)->Unit(benchmark::kMillisecond);

void BM_PackScenario(benchmark::State& state) {
  std::size_t base64 = 0;
  for (auto _ : state) {
    std::string error;
    const std::optional<PackedScn> packed = PackScn(Scenario(), 1, error);
    if (!packed) return state.SkipWithError(error.c_str());
    base64 = packed->scnC.size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Scenario().size()));
  // Measured after the loop, so neither this extra compression nor the external tools add to the
  // packing time.
  const std::size_t stream = CompressScn(Bytes(Scenario())).size();
  const double gzip = ExternalSize("gzip -9 -c"), xz = ExternalSize("xz -9 -c");
  state.counters["stream_bytes"] = static_cast<double>(stream);
  state.counters["scn_c_bytes"] = static_cast<double>(base64);
  state.counters["gzip9_bytes"] = gzip;
  state.counters["xz9_bytes"] = xz;
  // Below 1 means the stream is smaller than gzip's output; 0 means that no gzip size was
  // obtained.
  state.counters["stream_per_gzip9"] = gzip > 0 ? static_cast<double>(stream) / gzip : 0;
  state.counters["stream_per_xz9"] = xz > 0 ? static_cast<double>(stream) / xz : 0;
}
BENCHMARK(BM_PackScenario)->Unit(benchmark::kMillisecond)->Iterations(3);

// Slices of the scenario: the packer's size over the exhaustive parse's (1 when optimal).
void BM_PackVsExhaustive(benchmark::State& state) {
  const std::size_t length = static_cast<std::size_t>(state.range(0));
  double packer = 0, exhaustive = 0;
  for (auto _ : state) {
    // Reset in each iteration so the counters describe one pass over the slices.
    packer = exhaustive = 0;
    for (std::size_t at = 0; at < 8 * length; at += length) {
      // Eight slices spread through the text: for length 4096 they start 53,248 bytes apart and
      // the last ends at 376,832, well inside it. Cuts fall on bytes, so a slice may begin or end
      // within a character.
      const auto slice = Bytes(std::string_view(Scenario()).substr(at * 13, length));
      packer += static_cast<double>(CompressScn(slice).size());
      exhaustive += static_cast<double>(ExhaustiveCompressedSize(slice));
    }
  }
  state.counters["packer_bytes"] = packer;
  state.counters["exhaustive_bytes"] = exhaustive;
  // A ratio of the summed sizes, not a mean of eight ratios.
  state.counters["packer_per_exhaustive"] = packer / exhaustive;
}
BENCHMARK(BM_PackVsExhaustive)->Arg(512)->Arg(4096)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
