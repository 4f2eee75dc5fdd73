#include "gateway/ProcCall.h"

#include <QLocale>
#include <QRegularExpression>

namespace zk {
namespace {

template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

QString quoted(const QString& text) {
    QString doubled = text;
    doubled.replace(u'\'', QStringLiteral("''"));
    return u'\'' + doubled + u'\'';
}

QString classicValue(const ProcValue& value) {
    return std::visit(Overloaded{
                          [](const ProcInt& v) -> QString { return QString::number(v.value); },
                          [](const ProcBool& v) -> QString { return BoolText(v.value); },
                          [](const ProcMoney& v) -> QString { return FormatProcMoney(v.value); },
                          [](const ProcDate& v) -> QString {
                              return u'\'' + FormatProcDateTime(v.value) + u'\'';
                          },
                          [](const ProcText& v) -> QString { return u'N' + quoted(v.value); },
                          [](const ProcPlainText& v) -> QString { return quoted(v.value); },
                      },
                      value);
}

const char* sqlType(const ProcValue& value) {
    return std::visit(Overloaded{
                          [](const ProcInt&) { return "integer"; },
                          [](const ProcBool&) { return "integer"; },
                          [](const ProcMoney&) { return "numeric"; },
                          [](const ProcDate&) { return "timestamp"; },
                          [](const ProcText&) { return "text"; },
                          [](const ProcPlainText&) { return "text"; },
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
                return v.value.toQDateTime()
                    .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                    .toLatin1();
            },
            [](const ProcText& v) -> QByteArray { return v.value.toUtf8(); },
            [](const ProcPlainText& v) -> QByteArray { return v.value.toUtf8(); },
        },
        value);
}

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

QString ProcCall::classicText() const {
    QStringList parts;
    for (const ProcParam& p : params_) {
        parts << u'@' + p.name + u'=' + classicValue(p.value);
    }
    return parts.isEmpty() ? name_ : name_ + u' ' + parts.join(QStringLiteral(", "));
}

QString ProcCall::statement() const {
    QStringList args;
    for (qsizetype i = 0; i < params_.size(); ++i) {
        args << identifier(params_[i].name) + QStringLiteral(" => $") + QString::number(i + 1) +
                    QStringLiteral("::") + QLatin1String(sqlType(params_[i].value));
    }
    return QStringLiteral("SELECT * FROM ") + identifier(name_) + u'(' +
           args.join(QStringLiteral(", ")) + u')';
}

QVector<QByteArray> ProcCall::boundValues() const {
    QVector<QByteArray> values;
    for (const ProcParam& p : params_) {
        values.append(boundValue(p.value));
    }
    return values;
}

QString MonthName(int month) {
    static const char* const names[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                        "jul", "aug", "sep", "oct", "nov", "dec"};
    if (month < 1 || month > 12) {
        return QStringLiteral("oops!");
    }
    return QLatin1String(names[month - 1]);
}

QString FormatProcDateTime(TDateTime value) {
    // Whole seconds: the fraction is dropped, not rounded.
    const QDateTime dt = TDateTime{value.value}.toQDateTime();
    const QDate d = dt.date();
    const QTime t = dt.time();
    return QStringLiteral("%1 %2 %3 %4:%5:%6")
        .arg(d.day())
        .arg(MonthName(d.month()))
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(t.hour())
        .arg(t.minute())
        .arg(t.second());
}

QString FormatProcMoney(double value) {
    // General format with 15 significant digits; the exponent is written as 1E20 / 1E-7.
    QString text = QLocale::c().toString(value, 'g', 15);
    static const QRegularExpression exponent(QStringLiteral("e([+-])0*(\\d+)"));
    const QRegularExpressionMatch m = exponent.match(text);
    if (m.hasMatch()) {
        const QString sign = m.captured(1) == u'-' ? QStringLiteral("-") : QString();
        text.replace(m.capturedStart(), m.capturedLength(), u'E' + sign + m.captured(2));
    }
    return text;
}

QString BoolText(bool value) {
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

}  // namespace zk
