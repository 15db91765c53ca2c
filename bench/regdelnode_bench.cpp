// Benchmarks of RegDelnode on the stand-in registry: how the cost of deleting
// one key changes with the size and shape of the tree.
//
// Each iteration builds a fresh tree under the target (bench/target.h) outside the
// timed region, then times one RegDelnode call with manual timing. Keys are
// created in the order the registry lists them (parents first, names in
// order), as an import of an exported tree would create them.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "bench/target.h"
#include "platform/platform.h"
#include "platform/standin/testing.h"
#include "regtree/regdelnode.h"

namespace {

const std::u16string kTarget = bench::TargetOf<char16_t>().data();

enum class Shape : int { kWide, kBushy, kDeep };
enum class Sink : int { kDevNull, kCapture };

const char* ShapeName(Shape shape) {
  switch (shape) {
    case Shape::kWide:
      return "wide";
    case Shape::kBushy:
      return "bushy";
    case Shape::kDeep:
      return "deep";
  }
  return "?";
}

const char* SinkName(Sink sink) { return sink == Sink::kDevNull ? "devnull" : "capture"; }

// Fixed-width decimal names keep listing order equal to creation order.
std::u16string Number(std::size_t value, std::size_t width) {
  std::u16string text(width, u'0');
  for (std::size_t i = width; i-- > 0;) {
    text[i] = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  }
  return text;
}

// One level of `keys` siblings.
void BuildWide(std::size_t keys) {
  const std::u16string prefix = kTarget + u"\\";
  for (std::size_t i = 0; i < keys; ++i) {
    standin::CreateKey(HKEY_CURRENT_USER, prefix + Number(i, 7));
  }
}

// Complete 10-ary tree of `keys` keys, numbered breadth-first (key i has the
// children 10i+1 .. 10i+10), named by their digit among their siblings.
// Only leaves are created: CreateKey makes the parents on the way, so keys
// appear in pre-order.
constexpr std::size_t kFanOut = 10;

void BuildBushy(std::size_t index, std::size_t keys, std::u16string& path) {
  const std::size_t first = index * kFanOut + 1;
  if (first >= keys) {
    standin::CreateKey(HKEY_CURRENT_USER, path);
    return;
  }
  const std::size_t length = path.size();
  for (std::size_t child = first; child < first + kFanOut && child < keys; ++child) {
    path += u'\\';
    path += static_cast<char16_t>(u'0' + (child - first));
    BuildBushy(child, keys, path);
    path.resize(length);
  }
}

void BuildBushy(std::size_t keys) {
  // The target is key 0, so keys + 1 numbers give `keys` keys below it.
  std::u16string path = kTarget;
  BuildBushy(0, keys + 1, path);
}

// Chains of kChain keys: a head named by its number (four digits), then
// one-character names. The deepest path is 16 + 5 + 2 * 249 = 519
// characters, the most the 520-character path buffer holds.
constexpr std::size_t kChain = 250;

void BuildDeep(std::size_t keys) {
  for (std::size_t chain = 0; chain * kChain < keys; ++chain) {
    std::u16string path = kTarget + u"\\" + Number(chain, 4);
    const std::size_t length = keys - chain * kChain < kChain ? keys - chain * kChain : kChain;
    for (std::size_t i = 1; i < length; ++i) {
      path += u"\\a";
    }
    standin::CreateKey(HKEY_CURRENT_USER, path);
  }
}

void Build(Shape shape, std::size_t keys) {
  standin::Reset();
  switch (shape) {
    case Shape::kWide:
      BuildWide(keys);
      break;
    case Shape::kBushy:
      BuildBushy(keys);
      break;
    case Shape::kDeep:
      BuildDeep(keys);
      break;
  }
}

// The capture is emptied every few thousand calls so that it stays small,
// as a console that only scrolls would.
constexpr std::uint64_t kCaptureDrainCalls = 4096;

class OutputSink {
 public:
  explicit OutputSink(Sink sink) : sink_(sink) {}

  void Begin() {
    if (sink_ == Sink::kDevNull) {
      std::fflush(stdout);
      saved_ = dup(STDOUT_FILENO);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDOUT_FILENO);
      close(null);
    } else {
      standin::StartCapture();
      standin::SetAfterHook([](const standin::Call& call) {
        if (call.number % kCaptureDrainCalls == 0) {
          standin::TakeCapture();
        }
      });
    }
  }

  // Output still buffered belongs to the run: flushing it is timed.
  void Flush() {
    if (sink_ == Sink::kDevNull) {
      std::fflush(stdout);
    }
  }

  void End() {
    if (sink_ == Sink::kDevNull) {
      dup2(saved_, STDOUT_FILENO);
      close(saved_);
    } else {
      standin::SetAfterHook(nullptr);
      standin::StopCapture();
    }
  }

 private:
  Sink sink_;
  int saved_ = -1;
};

// A hardware counter of this thread in user space. Instructions are the same
// from run to run on a shared machine; cycles count only while the thread
// runs, so they leave out the time the virtual machine is descheduled;
// last-level cache misses show what the size of the tree costs in memory.
// Absent where the kernel or the virtual machine gives no hardware counters.
class HardwareCounter {
 public:
  explicit HardwareCounter(std::uint64_t event) {
    perf_event_attr attr{};
    attr.type = PERF_TYPE_HARDWARE;
    attr.size = sizeof(attr);
    attr.config = event;
    attr.disabled = 1;
    attr.exclude_kernel = 1;
    attr.exclude_hv = 1;
    fd_ = static_cast<int>(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
  }
  ~HardwareCounter() {
    if (fd_ >= 0) {
      close(fd_);
    }
  }
  HardwareCounter(const HardwareCounter&) = delete;
  HardwareCounter& operator=(const HardwareCounter&) = delete;

  bool Available() const { return fd_ >= 0; }
  void Start() {
    if (fd_ >= 0) {
      ioctl(fd_, PERF_EVENT_IOC_ENABLE, 0);
    }
  }
  void Stop() {
    if (fd_ >= 0) {
      ioctl(fd_, PERF_EVENT_IOC_DISABLE, 0);
    }
  }
  // Total over every Start..Stop so far.
  std::uint64_t Total() const {
    std::uint64_t value = 0;
    if (fd_ < 0 || read(fd_, &value, sizeof(value)) != static_cast<ssize_t>(sizeof(value))) {
      return 0;
    }
    return value;
  }

 private:
  int fd_ = -1;
};

// Arguments: shape, keys below the target, output sink.
void BM_RegDelnode(benchmark::State& state) {
  const auto shape = static_cast<Shape>(state.range(0));
  const auto keys = static_cast<std::size_t>(state.range(1));
  const auto sink = static_cast<Sink>(state.range(2));
  state.SetLabel(std::string(ShapeName(shape)) + "/" + SinkName(sink));

  // Every key below the target, and the target itself.
  const auto deleted = static_cast<double>(keys + 1);
  std::uint64_t calls = 0;
  OutputSink output(sink);
  HardwareCounter instructions(PERF_COUNT_HW_INSTRUCTIONS);
  HardwareCounter cycles(PERF_COUNT_HW_CPU_CYCLES);
  HardwareCounter misses(PERF_COUNT_HW_CACHE_MISSES);
  while (state.KeepRunning()) {
    Build(shape, keys);
    const std::uint64_t before = standin::CallCount();
    output.Begin();
    const auto start = std::chrono::steady_clock::now();
    instructions.Start();
    cycles.Start();
    misses.Start();
    const BOOL result = RegDelnode(HKEY_CURRENT_USER, kTarget.c_str());
    output.Flush();
    misses.Stop();
    cycles.Stop();
    instructions.Stop();
    const auto stop = std::chrono::steady_clock::now();
    output.End();
    state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    calls += standin::CallCount() - before;
    if (result != TRUE || standin::KeyExists(HKEY_CURRENT_USER, kTarget)) {
      state.SkipWithError("the tree was not deleted");
      break;
    }
  }
  standin::Reset();

  const auto total = deleted * static_cast<double>(state.iterations());
  state.counters["keys"] = static_cast<double>(keys);
  state.counters["keys_per_s"] = benchmark::Counter(total, benchmark::Counter::kIsRate);
  state.counters["time_per_key"] = benchmark::Counter(total, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["calls_per_key"] = static_cast<double>(calls) / total;
  if (instructions.Available()) {
    state.counters["instructions_per_key"] = static_cast<double>(instructions.Total()) / total;
  }
  if (cycles.Available()) {
    state.counters["cycles_per_key"] = static_cast<double>(cycles.Total()) / total;
  }
  if (misses.Available()) {
    state.counters["cache_misses_per_key"] = static_cast<double>(misses.Total()) / total;
  }
}

// The library picks the iterations from --benchmark_min_time; a tree of a
// million keys takes one.
void Sizes(benchmark::internal::Benchmark* b) {
  for (Sink sink : {Sink::kCapture, Sink::kDevNull}) {
    for (Shape shape : {Shape::kWide, Shape::kBushy, Shape::kDeep}) {
      for (std::int64_t keys : {1000, 10000, 100000, 1000000}) {
        b->Args({static_cast<std::int64_t>(shape), keys, static_cast<std::int64_t>(sink)});
      }
    }
  }
  b->ArgNames({"shape", "keys", "sink"});
}

// Checks once that the builders make exactly the trees they claim to.
bool TreesHaveTheirSizes() {
  for (Shape shape : {Shape::kWide, Shape::kBushy, Shape::kDeep}) {
    for (std::size_t keys : {std::size_t{1000}, std::size_t{2345}}) {
      Build(shape, keys);
      const std::size_t listed = standin::ListTree(HKEY_CURRENT_USER, kTarget).size();
      if (listed != keys) {
        std::fprintf(stderr, "%s tree of %zu keys has %zu\n", ShapeName(shape), keys, listed);
        return false;
      }
    }
  }
  standin::Reset();
  return true;
}

}  // namespace

BENCHMARK(BM_RegDelnode)->Apply(Sizes)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (!TreesHaveTheirSizes()) {
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
