#pragma once

namespace zk::bench {

// The 5-second tick of a club of 300 computers, half of them silent, with the database 5 ms
// away each way (bench/DistantDatabase), beside a club of 100 with the database at hand: the
// longest stall of the window's thread in each round and each tick's length, median and worst.
// Goal: under 20 ms of stall at 300 computers.
void runDistantTick();

}  // namespace zk::bench
