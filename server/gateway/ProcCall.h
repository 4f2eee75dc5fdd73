#pragma once

#include "datetime/zkdatetime.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <variant>

namespace zk {

// The kinds of value a stored procedure takes. Each renders in the classic call text for logs
// and tests, and binds as a typed parameter when the call runs.
struct ProcInt {
    qint64 value;
    bool wide = false;  // bound as bigint: counts that pass 2^31 (traffic bytes)
};
struct ProcBool {
    bool value;
};
struct ProcMoney {
    double value;
};
struct ProcDate {
    TDateTime value;
};
struct ProcText {
    QString value;
};  // N'...' in the classic text
struct ProcPlainText {
    QString value;
};  // '...' in the classic text
struct ProcTextList {
    QStringList value;
};  // bound as text[]; '{"a","b"}' in the classic text
struct ProcIntegerList {
    QList<int> value;
};  // bound as integer[]; '{1,2}' in the classic text

using ProcValue = std::variant<ProcInt, ProcBool, ProcMoney, ProcDate, ProcText, ProcPlainText,
                               ProcTextList, ProcIntegerList>;

struct ProcParam {
    QString name;  // without the '@'
    ProcValue value;
};

// One stored-procedure call: a name and its named values, in the order they are given.
class ProcCall {
public:
    explicit ProcCall(QString name) : name_(std::move(name)) {}

    ProcCall& integer(const QString& param, qint64 value);
    ProcCall& bigInteger(const QString& param, qint64 value);
    ProcCall& boolean(const QString& param, bool value);
    ProcCall& money(const QString& param, double value);
    ProcCall& dateTime(const QString& param, TDateTime value);
    ProcCall& text(const QString& param, const QString& value);
    ProcCall& plainText(const QString& param, const QString& value);
    ProcCall& textList(const QString& param, const QStringList& values);
    ProcCall& integerList(const QString& param, const QList<int>& values);

    const QString& name() const { return name_; }

    // "Name @a=1, @b=N'x'": the form the club's operators and logs know. Apostrophes inside
    // texts are doubled, so the text always reads back as the value that was sent.
    QString classicText() const;

    // The statement that runs it: SELECT * FROM "Name"("a" => $1::integer, ...).
    QString statement() const;
    // The bound values, in the order of the placeholders of statement().
    QVector<QByteArray> boundValues() const;

private:
    QString name_;
    QVector<ProcParam> params_;
};

}  // namespace zk
