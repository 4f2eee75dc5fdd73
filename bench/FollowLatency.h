#pragma once

namespace zk::bench {

// From a change the management commits (a tariff variant's price, a club-client option) to the
// logged-on desk having read it anew, and for the option to a club computer having received it:
// median and worst of twenty changes each. Goal: under a second.
void runFollowLatency();

}  // namespace zk::bench
