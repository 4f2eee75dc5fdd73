#pragma once

#include "club/TComputer.h"

#include <QVector>

namespace zk {

class ActionTable;

// Which session commands the selected computers allow. Returns whether customers may be
// allowed to log on at the first selected computer.
bool UpdateSelectionActions(ActionTable& actions, const QVector<const TComputer*>& selected,
                            bool accountSystemOn, bool manager);

}  // namespace zk
