#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace zk::cl {

// The server keeps at most this many characters of a message after its "v01." prefix: the
// keyword, the "=" and the value together. Whatever lies beyond is lost.
inline constexpr qsizetype kServerTextLimit = 1000;

// The characters left for the value of a reply named `keyword`.
qsizetype valueRoom(QLatin1String keyword);

// The text on one line: control characters and runs of white space become one space, and the
// ends are trimmed.
QString singleLine(const QString& text);

// As many whole pieces from the front as fit into `room` characters, joined by `separator`. A
// list cut here never ends in half a piece, which the server would take for a real one.
QString joinWithin(const QStringList& pieces, QStringView separator, qsizetype room);

}  // namespace zk::cl
