#pragma once

#include "traffic/TMappings.h"
#include "traffic/TProxy.h"

#include <memory>

namespace zk {

class TClub;
class ZKServerCore;

// Traffic control inside the server: loads the mappings at logon, runs the relay while it is
// switched on, and answers the sessions' questions about the computers' internet and traffic.
class TrafficControl {
public:
    TrafficControl(ZKServerCore& core, TClub& club);
    ~TrafficControl();
    TrafficControl(const TrafficControl&) = delete;
    TrafficControl& operator=(const TrafficControl&) = delete;

    TMappings& mappings() { return mappings_; }
    // The running relay; nullptr while traffic control is off.
    TProxy* proxy() { return proxy_.get(); }

private:
    void start();
    void stop();

    ZKServerCore& core_;
    TClub& club_;
    TMappings mappings_;
    std::unique_ptr<TProxy> proxy_;
};

}  // namespace zk
