#pragma once

namespace zk::bench {

// Throughput through one mapping of the traffic relay on loopback, for 1, 10 and 50 parallel
// connections, beside socat relaying the same traffic in the same run; prints the ratio, the
// bytes relayed and counted, and the longest stall of the window's thread meanwhile. Then one
// computer downloads alone and again while another opens connections as fast as it can: prints
// both speeds, their ratio and the relay's sockets.
void runRelayBench();

}  // namespace zk::bench
