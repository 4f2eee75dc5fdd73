/*
 * Gathers script lines into batch_ until a GO line, then hands the batch back and starts an empty
 * one. The first collected line and its number are kept for messages, and the GO line's number is
 * stored when the batch ends.
 */
#include "zkinstall/BatchCollector.h"

#include <utility>

namespace zk::install {

std::optional<ScriptBatch> BatchCollector::take(const QByteArray& line, int lineNumber) {
    // Only a truly empty line is skipped; a line of blanks is collected.
    if (line.isEmpty()) {
        return std::nullopt;
    }
    if (isGoLine(line)) {
        // A GO with nothing before it gives nothing, so "GO" twice in a row yields one batch, not
        // an empty second one.
        if (batch_.text.isEmpty()) {
            return std::nullopt;
        }
        batch_.goLineNumber = lineNumber;
        return std::exchange(batch_, ScriptBatch{});
    }
    QByteArray statementLine = line;
    // Tabs are removed, also from the firstLine kept for messages.
    statementLine.removeIf([](char c) { return c == '\t'; });
    if (batch_.text.isEmpty()) {
        batch_.firstLine = statementLine;
        batch_.firstLineNumber = lineNumber;
    }
    batch_.text += statementLine;
    // Each line ends in a space before the newline.
    batch_.text += " \n";
    return std::nullopt;
}

bool BatchCollector::isGoLine(const QByteArray& line) {
    return line.trimmed().toUpper() == "GO";
}

}  // namespace zk::install
