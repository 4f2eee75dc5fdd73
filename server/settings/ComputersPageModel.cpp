/*
 * Keeps the computer list that the `ComputersSelect` procedure returns, together with each row's
 * version. It sends additions, updates and removals as procedure calls. Update and remove pass the
 * row's id and the version as read, so the database can refuse a row that changed since. Each
 * change that returns reads the whole list again, replacing `rows_` and `versions_` together.
 */
#include "settings/ComputersPageModel.h"

#include "club/ComputerTable.h"
#include "gateway/Gateway.h"
#include "lang/ZKlangutils.h"

#include <stdexcept>

namespace zk {

void ComputersPageModel::reread() {
    rows_.clear();
    // `rows_` and `versions_` are parallel: index r in one belongs to index r in the other.
    versions_.clear();
    const ResultSet rows = gateway_.OpenQuery(ProcCall(QStringLiteral("ComputersSelect")));
    for (int r = 0; r < rows.rowCount(); ++r) {
        rows_.append(computerOfRow(rows, r));
        versions_.append(rows.integer(r, QStringLiteral("version")));
    }
}

bool ComputersPageModel::addEnabled(const QString& number, const QString& ip) {
    return !number.isEmpty() && ip.size() > 6;
}

int ComputersPageModel::parseNumber(const QString& number) {
    bool ok = false;
    // The text is trimmed first, so " 12 " gives 12. "12a" or an empty field throws, quoting the
    // text as typed.
    const int value = number.trimmed().toInt(&ok);
    if (!ok) {
        const QString why =
            Translate(QStringLiteral("ErrComputerNumber")) + QStringLiteral(": ") + number;
        throw std::invalid_argument(why.toStdString());
    }
    return value;
}

void ComputersPageModel::add(const QString& number, const QString& ip, bool vip, bool signedLink) {
    gateway_.ExecProc(ProcCall(QStringLiteral("ComputersAdd"))
                          .integer(QStringLiteral("number"), parseNumber(number))
                          .text(QStringLiteral("ipaddress"), ip)
                          .integer(QStringLiteral("vip"), vip ? 1 : 0)
                          .integer(QStringLiteral("signed"), signedLink ? 1 : 0));
    // The list is read again only when `ExecProc` returned; a refusal throws and leaves the list
    // as it was read.
    reread();
}

void ComputersPageModel::update(int row, const QString& number, const QString& ip, bool vip,
                                bool signedLink) {
    // A row outside the list is ignored without calling the database.
    if (row < 0 || row >= rows_.size()) {
        return;
    }
    gateway_.ExecProc(ProcCall(QStringLiteral("ComputersUpdate"))
                          .integer(QStringLiteral("idComp"), rows_[row].id)
                          .integer(QStringLiteral("number"), parseNumber(number))
                          .text(QStringLiteral("ipaddress"), ip)
                          .integer(QStringLiteral("vip"), vip ? 1 : 0)
                          .integer(QStringLiteral("signed"), signedLink ? 1 : 0)
                          .bigInteger(QStringLiteral("version"), versions_[row]));
    reread();
}

void ComputersPageModel::remove(int row) {
    if (row < 0 || row >= rows_.size()) {
        return;
    }
    gateway_.ExecProc(ProcCall(QStringLiteral("ComputersDelete"))
                          .integer(QStringLiteral("idComp"), rows_[row].id)
                          .bigInteger(QStringLiteral("version"), versions_[row]));
    reread();
}

QString ComputersPageModel::vipText(bool vip) {
    // This text is not translated, unlike `signedLinkText`.
    return vip ? QStringLiteral("VIP Computer") : QString();
}

QString ComputersPageModel::signedLinkText(bool signedLink) {
    return signedLink ? Translate(QStringLiteral("SignedLink")) : QString();
}

}  // namespace zk
