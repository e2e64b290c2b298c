// Log throughput and emitter latency: eight threads each emit a number of lines
// to a file, first through the suite's log manager, then through spdlog's
// asynchronous file logger in the same run, as a reference.
//
//   log_bench [lines-per-thread]
//
// Prints lines per second (from the first line to the file being complete) and
// the 50th and 99th percentile of the time one emitting call takes.
#include <spdlog/async.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/log.h"
#include "platform/text.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kThreads = 8;

struct Figures {
  double linesPerSecond;
  double p50us;
  double p99us;
  uintmax_t fileBytes;
};

// Runs `emit` kThreads x lines times; `finish` must return once the file is complete.
Figures run(int lines, const std::function<void(int, int)>& emit, const std::function<void()>& finish,
            const std::string& file) {
  std::vector<std::vector<double>> latencies(kThreads);
  const auto start = Clock::now();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      auto& lat = latencies[t];
      lat.reserve(lines);
      for (int i = 0; i < lines; ++i) {
        const auto t0 = Clock::now();
        emit(t, i);
        lat.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
      }
    });
  for (auto& th : threads) th.join();
  finish();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

  std::vector<double> all;
  for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
  std::sort(all.begin(), all.end());
  auto pct = [&](double p) { return all[std::min(all.size() - 1, size_t(p * all.size()))]; };
  return {double(all.size()) / seconds, pct(0.50), pct(0.99), std::filesystem::file_size(file)};
}

void print(const char* name, const Figures& f) {
  std::printf("%-28s %12.0f lines/s   emit p50 %7.2f us   p99 %8.2f us   file %10ju bytes\n", name,
              f.linesPerSecond, f.p50us, f.p99us, f.fileBytes);
}

}  // namespace

int main(int argc, char** argv) {
  const int lines = argc > 1 ? std::atoi(argv[1]) : 100'000;
  char templ[] = "/tmp/kwlogbench-XXXXXX";
  const std::string dir = ::mkdtemp(templ);
  const std::string ourFile = dir + "/suite.log";
  const std::string refFile = dir + "/spdlog.log";
  std::printf("%d threads x %d lines\n", kThreads, lines);

  KW::startLogging(u"bench");
  KW::setLogLevel(KW::LogLevelTrace);
  KW::setLogFile(kwplat::toUtf16(ourFile), 1ull << 40);
  const Figures ours = run(
      lines, [](int t, int i) { KW::LogI(u"Bench") << "thread " << t << " line " << i << " of the benchmark"; },
      [] { KW::stopLogging(); }, ourFile);
  print("log manager (UTF-16LE)", ours);

  spdlog::init_thread_pool(1 << 16, 1);
  auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(refFile, true);
  auto logger = std::make_shared<spdlog::async_logger>("bench", sink, spdlog::thread_pool(),
                                                       spdlog::async_overflow_policy::block);
  logger->set_pattern("[%m/%d %H:%M:%S:%e] [%l] [%P] [%t] [Bench] %v");
  const Figures ref = run(
      lines, [&](int t, int i) { logger->info("thread {} line {} of the benchmark", t, i); },
      [&] {
        logger->flush();
        spdlog::shutdown();
      },
      refFile);
  print("spdlog async file (UTF-8)", ref);
  std::printf("ratio lines/s suite/spdlog: %.2f\n", ours.linesPerSecond / ref.linesPerSecond);

  std::filesystem::remove_all(dir);
  return 0;
}
