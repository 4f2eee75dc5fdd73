/*
 * Reads the mapping list into memory and sends additions and deletions straight to the database
 * through stored procedures. InsertMapping and DeleteMapping leave the loaded list untouched, so
 * it shows their effect only after the next LoadMappings.
 */
#include "traffic/TMappings.h"

#include "gateway/Gateway.h"

namespace zk {

void TMappings::LoadMappings(Gateway& gateway) {
    const ResultSet rows = gateway.OpenQuery(ProcCall(QStringLiteral("MappingsSelect")));
    items_.clear();
    for (int r = 0; r < rows.rowCount(); ++r) {
        // The port columns are narrowed to quint16 and keep only their low 16 bits, so a stored
        // 65537 would read as port 1.
        items_.append({int(rows.integer(r, QStringLiteral("id"))),
                       quint16(rows.integer(r, QStringLiteral("listenport"))),
                       rows.text(r, QStringLiteral("mappedip")),
                       quint16(rows.integer(r, QStringLiteral("mappedport"))),
                       rows.integer(r, QStringLiteral("version"))});
    }
}

void TMappings::InsertMapping(Gateway& gateway, quint16 listenPort, quint16 mappedPort,
                              const QString& mappedIp) {
    gateway.ExecProc(ProcCall(QStringLiteral("MappingsAdd"))
                         .integer(QStringLiteral("listenport"), listenPort)
                         .integer(QStringLiteral("mappedport"), mappedPort)
                         .text(QStringLiteral("mappedip"), mappedIp));
}

void TMappings::DeleteMapping(Gateway& gateway, const TMapping& shown) {
    gateway.ExecProc(ProcCall(QStringLiteral("MappingsDelete"))
                         .integer(QStringLiteral("id"), shown.id)
                         .bigInteger(QStringLiteral("version"), shown.version));
}

}  // namespace zk
