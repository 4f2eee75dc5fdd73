/*
 * Sends kill commands for named programs to club computers and keeps the club's kill template,
 * saving it through the gateway after each change; each tick autoKill ends the template's programs
 * on computers whose sessions ended long enough ago.
 */
#include "link/TaskKilling.h"

#include "club/TClub.h"
#include "core/ZKServerCore.h"
#include "link/ClientLink.h"
#include "protocol/Wire.h"
#include "tariffs/TariffEngine.h"

namespace zk {

TaskKilling::TaskKilling(ZKServerCore& core, TClub& club, ClientLink& link, QObject* parent)
    : QObject(parent), core_(core), club_(club), link_(link) {
    core_.tickSteps().autoKillTasks.fill([this] { autoKill(); });
}

QStringList TaskKilling::taskNames(const QString& list) {
    QStringList names;
    // Reads fields by index until GetParam reports kParamMissing.
    for (int n = 0;; ++n) {
        const QString field = GetParam(list, n);
        if (field == QLatin1String(kParamMissing)) {
            break;
        }
        // With neither separator both searches give -1, so cut + 1 is 0 and the whole field is
        // kept; "C:\Games\run.exe" gives "run.exe".
        const qsizetype cut = std::max(field.lastIndexOf(u'\\'), field.lastIndexOf(u':'));
        names << field.mid(cut + 1);
    }
    return names;
}

void TaskKilling::requestTasks(const TComputer& computer) {
    link_.askTasks(computer);
}

void TaskKilling::kill(const TComputer& computer, const QStringList& names) {
    for (const QString& name : names) {
        // One datagram per name.
        link_.SendToClient(computer.ip, wire::assign(wire::kKillTask) + name);
    }
}

void TaskKilling::killTemplate(const TComputer& computer) {
    kill(computer, templateNames());
}

const QStringList& TaskKilling::templateNames() const {
    return core_.options().TasksTemplate.names();
}

bool TaskKilling::addToTemplate(const QString& name) {
    if (!core_.options().TasksTemplate.add(name)) {
        return false;
    }
    SaveTasksTemplate(core_.gateway(), core_.options());
    return true;
}

bool TaskKilling::removeFromTemplate(const QString& name) {
    if (!core_.options().TasksTemplate.remove(name)) {
        return false;
    }
    SaveTasksTemplate(core_.gateway(), core_.options());
    return true;
}

void TaskKilling::autoKill() {
    // A manager's desk never kills, nor does any desk when the option is off.
    if (core_.isManager() || !core_.options().TasksTemplateAutoKill) {
        return;
    }
    const TDateTime now = core_.gateway().ServerNow();
    for (int i = 0; i < club_.computers().count(); ++i) {
        TComputer& c = club_.computers().at(i);
        // A busy computer keeps killPending until it is free again.
        if (c.busy || !c.killPending) {
            continue;
        }
        if (SecondsOf(now - c.sessionEnd) > core_.options().TasksTemplateAutoKillMins) {
            // Cleared first, so each pending flag leads to one kill.
            c.killPending = false;
            killTemplate(c);
        }
    }
}

}  // namespace zk
