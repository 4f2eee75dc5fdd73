#pragma once

namespace zk::bench {

// The period report of a busy month (100,000 sessions, 20,000 goods sales, 50,000 log rows),
// written and made into its page, against psql's \copy of the same queries into files; prints
// both times, their ratio and the memory the report took.
void runReportBench();

}  // namespace zk::bench
