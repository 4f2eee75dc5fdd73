#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace zk {
class DbConnection;
}

namespace zk::clubday {

// One line of the closing table: a figure, or an invariant with what was found.
struct LedgerLine {
    QString name;
    QString value;
    bool invariant = false;
    bool holds = true;
};

// The ledger's invariants read at the end of the day, as the superuser sees the tables, with the
// open shift's figure as the desk's own login reads it.
class LedgerCheck {
public:
    // `superuser` reads the tables; `cashier` is a club login that may read the shift report.
    // `settledAt` is the database's moment by which every session due to end had to be stopped.
    LedgerCheck(DbConnection& superuser, DbConnection& cashier, QString settledAt)
        : superuser_(superuser), cashier_(cashier), settledAt_(std::move(settledAt)) {}

    QVector<LedgerLine> run();

private:
    void accountsAgreeWithMovements();
    void closesAgreeWithCash();
    void sessionsAgreeWithParts();
    void printJobsChargedOnce();
    void figures();

    QString scalar(const QString& sql, const QVector<QByteArray>& values = {});
    // Each row the query returns breaks the invariant; shows up to a few of them.
    void noRows(const QString& name, const QString& sql, const QVector<QByteArray>& values = {});
    void check(const QString& name, bool holds, const QString& value);
    void figure(const QString& name, const QString& value);

    DbConnection& superuser_;
    DbConnection& cashier_;
    QString settledAt_;
    QString upto_;
    QVector<LedgerLine> lines_;
};

}  // namespace zk::clubday
