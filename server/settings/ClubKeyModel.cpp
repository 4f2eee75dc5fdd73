/*
 * Asks database procedures to read, make or drop the club key, and writes a returned key into a
 * file. `makeInto` and `saveInto` both pass the first row's "key" column to `write`. `write`
 * removes any old file and creates a new one with only owner read and write permission. It throws
 * `std::runtime_error` with the path and the file's error text when opening, writing or flushing
 * fails.
 */
#include "settings/ClubKeyModel.h"

#include "gateway/Gateway.h"

#include <QFile>

#include <stdexcept>

namespace zk {

bool ClubKeyModel::isSet() {
    return gateway_.OpenQuery(ProcCall(QStringLiteral("LinkKeyRead"))).rowCount() > 0;
}

void ClubKeyModel::makeInto(const QString& path) {
    const ResultSet rows = gateway_.OpenQuery(ProcCall(QStringLiteral("LinkKeyMake")));
    write(rows.text(0, QStringLiteral("key")), path);
}

void ClubKeyModel::saveInto(const QString& path) {
    const ResultSet rows = gateway_.OpenQuery(ProcCall(QStringLiteral("LinkKeyRead")));
    // No row means the club has no key, and nothing is written.
    if (rows.rowCount() == 0) {
        throw std::runtime_error("the club has no key");
    }
    write(rows.text(0, QStringLiteral("key")), path);
}

void ClubKeyModel::drop() {
    gateway_.ExecProc(ProcCall(QStringLiteral("LinkKeyDrop")));
}

void ClubKeyModel::write(const QString& key, const QString& path) {
    // Made anew with the owner's rights only, so the key is never readable by others, not even
    // for a moment.
    QFile::remove(path);
    QFile file(path);
    // Because of `NewOnly`, the open fails if a file reappeared at the path after the removal. The
    // key is written as Latin-1 followed by a newline.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(key.toLatin1() + '\n') < 0 || !file.flush()) {
        throw std::runtime_error(
            QStringLiteral("%1: %2").arg(path, file.errorString()).toStdString());
    }
}

}  // namespace zk
