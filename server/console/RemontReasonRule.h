#pragma once

#include <QString>

namespace zk {

// A long repair needs a reason the journal can show: five characters at least, and no quotes
// (what else it holds is cleaned before it is stored).
bool remontReasonAccepted(const QString& reason);

}  // namespace zk
