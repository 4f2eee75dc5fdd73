#include "hardware/HardwarePageModel.h"

#include "gateway/Gateway.h"

namespace zk {

namespace {
const QString kActivateKey = QStringLiteral("ActivateHardwareControl");
}

bool HardwarePageModel::enabled() const {
    return gateway_.ReadStoreValue(kActivateKey, QStringLiteral("0")) == u'1';
}

void HardwarePageModel::setEnabled(bool on) {
    gateway_.WriteStoreValue(kActivateKey, on ? QStringLiteral("1") : QStringLiteral("0"));
}

}  // namespace zk
