#pragma once

#include <algorithm>

namespace zk::bench {

// The share of each benchmark's load that runs: 1 for the figures, a small share (ZK_BENCH_SCALE)
// for the test that keeps the benchmark command running to its end.
double loadScale();

template <class T>
T scaled(T full, T least) {
    return std::max(least, T(double(full) * loadScale()));
}

// A benchmark whose check failed (counts that differ, results that disagree) makes the command
// end with a failure once every benchmark has run.
void markFailed();
bool anyFailed();

}  // namespace zk::bench
