#pragma once

namespace zk::bench {

// Throughput through one mapping of the traffic relay on loopback, for 1, 10 and 50 parallel
// connections, beside socat relaying the same traffic in the same run; prints the ratio, the
// bytes relayed and counted, and the longest stall of the window's thread meanwhile.
void runRelayBench();

}  // namespace zk::bench
