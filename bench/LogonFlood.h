#pragma once

namespace zk::bench {

// Ten club computers send 200 customer logons a second for a few seconds while the window's
// thread is watched; prints the longest time it did not get round to a waiting timer.
void runLogonFlood();

}  // namespace zk::bench
