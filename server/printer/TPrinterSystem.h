#pragma once

#include <QString>

namespace zk {

class TClub;
class ZKServerCore;

// Printer control: charges the pages of the print log to the sessions of the computers that
// printed them. Loaded at logon, it scans the log on every tick while its switch (a club option,
// read anew when it changes) is on.
class TPrinterSystem {
public:
    TPrinterSystem(ZKServerCore& core, TClub& club);

    // Fills the logon, log-off and tick steps that belong to printer control.
    void attach();
    // The club's page price becomes the printer page's price.
    void Load();
    // Has the database charge the print jobs logged since the last scan, on the worker: the
    // jobs are announced when its answer comes.
    void Scan();

private:
    // A job the database charged to the session idSessions on computer idComp (0 when it found
    // neither): the desk's copy of the session follows, and the operator is told.
    void announce(const QString& source, int pages, int idComp, int idSessions);

    ZKServerCore& core_;
    TClub& club_;
    bool loaded_ = false;
    // One scan waits for the worker at a time (log-off drops the answer that would clear it).
    bool scanPosted_ = false;
};

}  // namespace zk
