#include "printer/TPrinterSystem.h"

#include "base/ValueText.h"
#include "base/zkcommon.h"
#include "club/TClub.h"
#include "core/ZKServerCore.h"
#include "gateway/ProcCall.h"
#include "lang/ZKlangutils.h"
#include "options/Store.h"
#include "printer/PrinterPageModel.h"

#include <QHostAddress>
#include <QHostInfo>

namespace zk {

QString resolveIPv4(const QString& name) {
    QHostAddress literal;
    if (literal.setAddress(name)) {
        return literal.protocol() == QAbstractSocket::IPv4Protocol ? literal.toString() : QString();
    }
    for (const QHostAddress& address : QHostInfo::fromName(name).addresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol) {
            return address.toString();
        }
    }
    return QString();
}

TPrinterSystem::TPrinterSystem(ZKServerCore& core, TClub& club)
    : core_(core), club_(club), resolve_(resolveIPv4) {}

void TPrinterSystem::attach() {
    core_.loaders().startPrinterScanner.fill([this] { Load(); });
    core_.loaders().freePrinterScanner.fill([this] { loaded_ = false; });
    core_.tickSteps().scanPrinters.fill([this] { Scan(); });
}

void TPrinterSystem::Load() {
    core_.options().DefaultPrinterPrice = PrinterPagePrice(core_.gateway());
    loaded_ = true;
}

void TPrinterSystem::Scan() {
    Gateway& gateway = core_.gateway();
    if (core_.isManager() || !gateway.IsConnected() || !loaded_) {
        return;
    }
    // The switch is read on every scan, so that the management turns printer control on or off
    // from its own server and the desk follows at once.
    Store values(gateway);
    if (!values.read(store::kPrintersActive)) {
        return;
    }
    int lastId = values.read(store::kPrinterScanId);
    const ResultSet jobs = gateway.OpenQuery(
        ProcCall(QStringLiteral("PrinterScan")).integer(QStringLiteral("idLast"), lastId));
    if (jobs.isEmpty()) {
        return;
    }
    // A job is charged once: when charging one fails, the jobs before it are recorded as done.
    int doneId = lastId;
    try {
        for (int row = 0; row < jobs.rowCount(); ++row) {
            lastId = int(jobs.integer(row, QStringLiteral("id")));
            charge(jobs.text(row, QStringLiteral("ip")),
                   int(jobs.integer(row, QStringLiteral("ppages"))));
            doneId = lastId;
        }
    } catch (...) {
        if (doneId != lastId) {
            values.write(store::kPrinterScanId, doneId);
        }
        throw;
    }
    values.write(store::kPrinterScanId, lastId);
}

void TPrinterSystem::charge(const QString& source, int pages) {
    QString name = source;
    if (name.startsWith(QLatin1String("\\\\"))) {
        name.remove(0, 2);
    }
    const QString address = name.isEmpty() ? QString() : resolve_(name);
    TComputer* printedFrom = nullptr;
    for (int i = 0; i < club_.computers().count(); ++i) {
        if (!address.isEmpty() && club_.computers().at(i).ip == address) {
            printedFrom = &club_.computers().at(i);
        }
    }
    const QString when = FormatProcDateTime(core_.gateway().ServerNow()) + QStringLiteral(" >");
    const QString pagesText = QStringLiteral(", ") + QString::number(pages) + u' ' +
                              Translate(QStringLiteral("PrintedPages"));
    if (printedFrom && printedFrom->session) {
        club_.AddPrinted(*printedFrom, pages);
        core_.console().Add(kIconPrinting, kPriorityInfo,
                            when + Translate(QStringLiteral("PrintingFromComputer")) +
                                ComputerDisplayName(*printedFrom) + pagesText);
    } else {
        core_.console().Add(
            kIconPrinting, kPriorityAudit,
            when + Translate(QStringLiteral("PrintingFromIP")) + address + pagesText);
    }
}

}  // namespace zk
