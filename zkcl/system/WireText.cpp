/*
 * Fits replies into the server's message limit: text is flattened to one line and lists are cut at
 * whole pieces.
 */
#include "system/WireText.h"

namespace zk::cl {

qsizetype valueRoom(QLatin1String keyword) {
    // The 1 is the "="; a 9-character keyword leaves 1000 - 9 - 1 = 990.
    return kServerTextLimit - keyword.size() - 1;
}

QString singleLine(const QString& text) {
    QString line = text;
    for (QChar& c : line) {
        // Controls that are not white space would survive simplified(); as spaces they merge with
        // their neighbours.
        if (c.category() == QChar::Other_Control) {
            c = u' ';
        }
    }
    return line.simplified();
}

QString joinWithin(const QStringList& pieces, QStringView separator, qsizetype room) {
    QString joined;
    for (const QString& piece : pieces) {
        const qsizetype gap = joined.isEmpty() ? 0 : separator.size();
        // Stops at the first piece that does not fit, even when a later, shorter one would.
        if (joined.size() + gap + piece.size() > room) {
            break;
        }
        if (gap > 0) {
            joined += separator;
        }
        joined += piece;
    }
    return joined;
}

}  // namespace zk::cl
