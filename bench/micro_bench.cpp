// Micro-benchmarks of the per-entry and per-line work: extraction, number reading, number text.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "check/extraction.h"
#include "check/serial_number.h"
#include "text/number_read.h"
#include "text/number_text.h"

namespace {

std::vector<std::string> frame_names() {
  std::vector<std::string> names;
  for (int i = 1; i <= 4096; ++i) {
    std::string digits = std::to_string(i);
    // Zeros pad the number to seven digits, so 12 gives shot.0000012.exr.
    names.push_back("shot." + std::string(7 - digits.size(), '0') + digits + ".exr");
  }
  return names;
}

void extraction(benchmark::State& state, qvn::Rule rule) {
  // Built before the timed loop, so making the names is not measured.
  const std::vector<std::string> names = frame_names();
  std::size_t i = 0;
  for (auto _ : state) {
    // The mask wraps the index from 4095 back to 0; it fits only while frame_names returns 4096
    // names, a power of two. DoNotOptimize keeps the compiler from dropping the unused result.
    benchmark::DoNotOptimize(qvn::extract_serial(names[i++ & 4095], rule, {6, 5}));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(extraction, leading, qvn::Rule::leading);
BENCHMARK_CAPTURE(extraction, trailing, qvn::Rule::trailing);
BENCHMARK_CAPTURE(extraction, position, qvn::Rule::position);
BENCHMARK_CAPTURE(extraction, frame, qvn::Rule::frame);

void read_number(benchmark::State& state, const char* text) {
  // The qvn:: prefix is needed, since the plain name here means this benchmark itself.
  for (auto _ : state) benchmark::DoNotOptimize(qvn::read_number(text));
}
BENCHMARK_CAPTURE(read_number, whole, "12");
BENCHMARK_CAPTURE(read_number, fraction, "-12.5e3");

void serial_text(benchmark::State& state, qvn::SerialNumber value) {
  std::string out;
  for (auto _ : state) {
    // Without this the text would grow with every iteration; clearing leaves the buffer in place
    // for the next append.
    out.clear();
    qvn::append_serial_text(out, value);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK_CAPTURE(serial_text, whole, qvn::serial_of(1234567));
BENCHMARK_CAPTURE(serial_text, fraction, *qvn::serial_of_value(1.5));

void number_text_double(benchmark::State& state) {
  // 0.1 has no exact binary64 form, so the value converted is a rounded one.
  for (auto _ : state) benchmark::DoNotOptimize(qvn::number_text(0.1));
}
BENCHMARK(number_text_double);

}  // namespace
