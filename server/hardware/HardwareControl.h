#pragma once

#include <QString>

namespace zk {

class ClientLink;
class TClub;
class ZKServerCore;

// Hardware control: has the database compare what a club computer reports with the inventory it
// holds for it and record every difference in the computer's hardware history and its log.
class HardwareControl {
public:
    HardwareControl(ZKServerCore& core, TClub& club) : core_(core), club_(club) {}

    // Compares every report the link receives; a failure becomes an event.
    void attach(ClientLink& link);
    // Posts the comparison to the database worker and returns; a failure becomes an event.
    void Compare(const QString& report, int computerIndex);

private:
    ZKServerCore& core_;
    TClub& club_;
};

}  // namespace zk
