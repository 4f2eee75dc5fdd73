#pragma once

#include "datetime/zkdatetime.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace zk {

// A field that a value does not have.
inline constexpr const char* kParamMissing = "ParamNotExists$gdsfgdg4g65";

struct DecodedMessage {
    QString version;
    QString name;
    QString value;
    bool hasValue = false;  // an "=" followed the name, even with nothing after it
};

// "v01." + body; the gateway's internet messages go without it.
QString EncodeMessage(const QString& body);
bool isGatewayMessage(const QString& body);
// Trims, then splits "v01.name=value": name up to the first "=", the value (at most 1000
// characters) after it; the fourth character is skipped whatever it is.
DecodedMessage DecodeMessage(const QString& text);
// Field n (0-based) of a value split by `separator`; kParamMissing past the last field.
QString GetParam(const QString& value, int n, QChar separator = u'/');
// 2004-3-5-14-7-9: year, month, day, hour, minute, second without leading zeros.
QString FormatWireDate(TDateTime value);
// The reverse: an invalid QDateTime for anything that is not such a date.
QDateTime ParseWireDate(const QString& text);

// The 8-bit text of the wire. The club clients in the field speak Windows-1251; UTF-8 is the
// other choice. Characters a code page lacks become "?".
enum class WireEncoding { Cp1251, Utf8 };
QByteArray encodeWire(const QString& text, WireEncoding encoding);
QString decodeWire(const QByteArray& bytes, WireEncoding encoding);

}  // namespace zk
