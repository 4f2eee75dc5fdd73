#pragma once

#include <QString>

namespace zk {

class ClientLink;
class TClub;
class ZKServerCore;

// Hardware control: compares what a club computer reports with the inventory the database holds
// for it and records every difference in the computer's hardware history and the database log.
class HardwareControl {
public:
    HardwareControl(ZKServerCore& core, TClub& club) : core_(core), club_(club) {}

    // Compares every report the link receives; a failure becomes an event.
    void attach(ClientLink& link);
    void Compare(const QString& report, int computerIndex);

private:
    ZKServerCore& core_;
    TClub& club_;
};

}  // namespace zk
