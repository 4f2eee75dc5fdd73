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

// Whether the benchmark named so runs: all of them, unless ZK_BENCH_ONLY names some, separated by
// commas, so that one figure can be measured again without the half hour of the others.
bool chosen(const char* name);

}  // namespace zk::bench
