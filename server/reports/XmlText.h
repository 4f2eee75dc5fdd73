#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace zk {

// Appends UTF-8 text so that it reads back unchanged from an attribute value: markup characters
// and line breaks become references, and what XML 1.0 cannot hold at all (control characters,
// U+FFFE, U+FFFF) is left out.
void appendXmlEscaped(QByteArray& out, QByteArrayView utf8);

// A column name as an attribute name in lower case: characters a name cannot hold become "_",
// and a name that cannot start as it does gets a "_" in front.
QByteArray xmlAttributeName(const QString& columnName);

}  // namespace zk
