/*
 * ProcCall collects named parameters in call order through chained setters, each stored as one
 * alternative of the ProcValue variant. statement() builds a SELECT of the named procedure with
 * one numbered placeholder and type cast per parameter. boundValues() returns the text of each
 * value in that same order, so placeholder $n matches element n-1. classicText() instead writes
 * the whole call as one line with literal values inline. Each helper visits the variant through
 * Overloaded, with one lambda for each alternative.
 */
#include "gateway/ProcCall.h"

#include "base/ValueText.h"

#include <QLocale>
#include <QRegularExpression>

namespace zk {
namespace {

// Merges the lambdas into a single visitor for std::visit; the deduction guide below lets
// Overloaded{...} deduce its lambda types.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// Example: O'Brien becomes 'O''Brien'.
QString quoted(const QString& text) {
    QString doubled = text;
    doubled.replace(u'\'', QStringLiteral("''"));
    return u'\'' + doubled + u'\'';
}

// Every element quoted, so that no text (not even "NULL") reads as anything but itself.
QString arrayLiteral(const QStringList& values) {
    // Example: the values a"b and c\d give {"a\"b","c\\d"}; an empty list gives {}.
    QStringList elements;
    elements.reserve(values.size());
    for (QString v : values) {
        // Backslashes are escaped before quotes; in the other order, the backslashes added for the
        // quotes would be doubled.
        v.replace(u'\\', QStringLiteral("\\\\"));
        v.replace(u'"', QStringLiteral("\\\""));
        elements << u'"' + v + u'"';
    }
    return u'{' + elements.join(u',') + u'}';
}

// Example: 1, 2 gives {1,2}.
QString integerArrayLiteral(const QList<int>& values) {
    QStringList elements;
    elements.reserve(values.size());
    for (const int v : values) {
        elements << QString::number(v);
    }
    return u'{' + elements.join(u',') + u'}';
}

QString classicValue(const ProcValue& value) {
    return std::visit(
        Overloaded{
            [](const ProcInt& v) -> QString { return QString::number(v.value); },
            [](const ProcBool& v) -> QString { return BoolText(v.value); },
            [](const ProcMoney& v) -> QString { return FormatProcMoney(v.value); },
            [](const ProcDate& v) -> QString {
                // Dates are quoted without the N prefix that ProcText gets.
                return u'\'' + FormatProcDateTime(v.value) + u'\'';
            },
            [](const ProcText& v) -> QString { return u'N' + quoted(v.value); },
            [](const ProcPlainText& v) -> QString { return quoted(v.value); },
            [](const ProcTextList& v) -> QString { return quoted(arrayLiteral(v.value)); },
            [](const ProcIntegerList& v) -> QString {
                return quoted(integerArrayLiteral(v.value));
            },
        },
        value);
}

const char* sqlType(const ProcValue& value) {
    return std::visit(Overloaded{
                          [](const ProcInt& v) { return v.wide ? "bigint" : "integer"; },
                          [](const ProcBool&) { return "integer"; },
                          [](const ProcMoney&) { return "numeric"; },
                          [](const ProcDate&) { return "timestamp"; },
                          [](const ProcText&) { return "text"; },
                          [](const ProcPlainText&) { return "text"; },
                          [](const ProcTextList&) { return "text[]"; },
                          [](const ProcIntegerList&) { return "integer[]"; },
                      },
                      value);
}

QByteArray boundValue(const ProcValue& value) {
    return std::visit(
        Overloaded{
            [](const ProcInt& v) -> QByteArray { return QByteArray::number(v.value); },
            [](const ProcBool& v) -> QByteArray { return QByteArray(v.value ? "1" : "0"); },
            [](const ProcMoney& v) -> QByteArray { return FormatProcMoney(v.value).toLatin1(); },
            // Seconds only, as the classic text carries them.
            [](const ProcDate& v) -> QByteArray {
                // Fractions of a second are dropped.
                return v.value.toQDateTime()
                    .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                    .toLatin1();
            },
            [](const ProcText& v) -> QByteArray { return v.value.toUtf8(); },
            [](const ProcPlainText& v) -> QByteArray { return v.value.toUtf8(); },
            [](const ProcTextList& v) -> QByteArray { return arrayLiteral(v.value).toUtf8(); },
            [](const ProcIntegerList& v) -> QByteArray {
                return integerArrayLiteral(v.value).toLatin1();
            },
        },
        value);
}

// Example: the name a"b becomes "a""b"; a quoted identifier is case-sensitive in PostgreSQL, so
// names must match the database's spelling exactly.
QString identifier(const QString& name) {
    QString doubled = name;
    doubled.replace(u'"', QStringLiteral("\"\""));
    return u'"' + doubled + u'"';
}

}  // namespace

ProcCall& ProcCall::integer(const QString& param, qint64 value) {
    params_.append({param, ProcInt{value}});
    return *this;
}

ProcCall& ProcCall::bigInteger(const QString& param, qint64 value) {
    // The same as integer(), except that the wide flag makes the cast bigint.
    params_.append({param, ProcInt{value, true}});
    return *this;
}

ProcCall& ProcCall::boolean(const QString& param, bool value) {
    params_.append({param, ProcBool{value}});
    return *this;
}

ProcCall& ProcCall::money(const QString& param, double value) {
    params_.append({param, ProcMoney{value}});
    return *this;
}

ProcCall& ProcCall::dateTime(const QString& param, TDateTime value) {
    params_.append({param, ProcDate{value}});
    return *this;
}

ProcCall& ProcCall::text(const QString& param, const QString& value) {
    params_.append({param, ProcText{value}});
    return *this;
}

ProcCall& ProcCall::plainText(const QString& param, const QString& value) {
    params_.append({param, ProcPlainText{value}});
    return *this;
}

ProcCall& ProcCall::textList(const QString& param, const QStringList& values) {
    params_.append({param, ProcTextList{values}});
    return *this;
}

ProcCall& ProcCall::integerList(const QString& param, const QList<int>& values) {
    params_.append({param, ProcIntegerList{values}});
    return *this;
}

QString ProcCall::classicText() const {
    QStringList parts;
    for (const ProcParam& p : params_) {
        parts << u'@' + p.name + u'=' + classicValue(p.value);
    }
    // Example: a call P with integer x=1 gives "P @x=1"; with no parameters it gives the name
    // alone, which here is not quoted.
    return parts.isEmpty() ? name_ : name_ + u' ' + parts.join(QStringLiteral(", "));
}

QString ProcCall::statement() const {
    QStringList args;
    for (qsizetype i = 0; i < params_.size(); ++i) {
        // Example: one plain-text parameter "key" on RegistrySelect gives SELECT * FROM
        // "RegistrySelect"("key" => $1::text); placeholders count from 1 in params_ order.
        args << identifier(params_[i].name) + QStringLiteral(" => $") + QString::number(i + 1) +
                    QStringLiteral("::") + QLatin1String(sqlType(params_[i].value));
    }
    return QStringLiteral("SELECT * FROM ") + identifier(name_) + u'(' +
           args.join(QStringLiteral(", ")) + u')';
}

QVector<QByteArray> ProcCall::boundValues() const {
    QVector<QByteArray> values;
    for (const ProcParam& p : params_) {
        // Appended in params_ order, the same order statement() numbers its placeholders.
        values.append(boundValue(p.value));
    }
    return values;
}

}  // namespace zk
