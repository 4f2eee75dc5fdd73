#include "hardware/HardwarePageModel.h"

#include "gateway/Gateway.h"
#include "options/Store.h"

namespace zk {

bool HardwarePageModel::enabled() const {
    return Store(gateway_).read(store::kActivateHardwareControl);
}

void HardwarePageModel::setEnabled(bool on) {
    Store(gateway_).write(store::kActivateHardwareControl, on);
}

}  // namespace zk
