/*
 * Turns each hardware report that a client link delivers into one database comparison. attach
 * routes the link's signal to Compare, which parses the report and posts a HardwareCompare call to
 * the gateway's worker without waiting. Failures from either step are shown as events.
 */
#include "hardware/HardwareControl.h"

#include "club/TClub.h"
#include "core/ZKServerCore.h"
#include "gateway/ProcCall.h"
#include "hardware/HardwareList.h"
#include "link/ClientLink.h"

namespace zk {

void HardwareControl::attach(ClientLink& link) {
    // core_ is the receiving context, and guarded turns an exception from Compare into an event
    // instead of letting it leave the slot.
    QObject::connect(&link, &ClientLink::hardwareReported, &core_,
                     [this](int computerIndex, const QString& report) {
                         core_.guarded([&] { Compare(report, computerIndex); },
                                       ZKServerCore::FailureShown::Event);
                     });
}

void HardwareControl::Compare(const QString& report, int computerIndex) {
    // The two lists stay aligned item by item, so the database pairs names[i] with hw_values[i];
    // an empty report still posts the call, with empty lists.
    QStringList names;
    QStringList values;
    for (const THardware& item : parseHardwareReport(report)) {
        names << item.name;
        values << item.value;
    }
    // The database compares and writes the whole report in one call, off the window's thread.
    core_.gateway().worker().post(
        ProcCall(QStringLiteral("HardwareCompare"))
            .integer(QStringLiteral("idComputers"), club_.computers().at(computerIndex).id)
            .textList(QStringLiteral("names"), names)
            .textList(QStringLiteral("hw_values"), values),
        [](const ResultSet&) {},
        [this](const DbError& error) {
            core_.showFailure(error, ZKServerCore::FailureShown::Event);
        });
}

}  // namespace zk
