#pragma once

namespace zk::bench {

// Nine club computers send 200 datagrams a second of one kind for a few seconds, kind after kind
// (hardware reports nobody asked for, each item changing every time; task lists; info texts;
// "restarting"; customer logons with wrong passwords), while the window's thread is watched.
// Prints per kind the longest time that thread did not get round to a waiting timer, the rows
// the database gained and the growth of the program's memory; a report nobody asked for that
// writes a row, or logons never answered, fail the run.
void runDatagramFlood();

}  // namespace zk::bench
