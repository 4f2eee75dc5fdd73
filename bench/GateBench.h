#pragma once

namespace zk::bench {

// zkgate under a thousand datagrams a second from the club server, every one a change of a
// computer's state, against the real nft in a table of its own; prints whether it kept up, its
// longest backlog, how often it ran nft and whether the set ended as the messages left it.
void runGateBench();

}  // namespace zk::bench
