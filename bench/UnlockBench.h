#pragma once

namespace zk::bench {

// From the operator's start of a session to the club computer's lock window gone, with the real
// server and a real zkcl on a virtual display; and back, from the stop to the lock window shown.
// Once over the unsigned link and once over the signed one.
void runUnlockBench();

}  // namespace zk::bench
