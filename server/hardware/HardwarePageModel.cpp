/*
 * Reads and writes the hardware-control switch through a Store built on the gateway; both calls
 * pass the same shown_ texts.
 */
#include "hardware/HardwarePageModel.h"

#include "gateway/Gateway.h"
#include "options/Store.h"

namespace zk {

bool HardwarePageModel::enabled() {
    return Store(gateway_, &shown_).read(store::kActivateHardwareControl);
}

void HardwarePageModel::setEnabled(bool on) {
    Store(gateway_, &shown_).write(store::kActivateHardwareControl, on);
}

}  // namespace zk
