#include "assembly/HeadlessLog.h"

#include <cstdio>

namespace zk {

namespace {

void writeLine(FILE* stream, const char* tag, const QString& text) {
    QString folded = text;
    folded.replace(u'\r', u' ').replace(u'\n', QStringLiteral(" | "));
    const QByteArray line = QByteArray(tag) + ' ' + folded.toUtf8() + '\n';
    // The driver reads the output as it comes: no line may wait in a buffer.
    std::fwrite(line.constData(), 1, size_t(line.size()), stream);
    std::fflush(stream);
}

}  // namespace

void logLine(const char* tag, const QString& text) {
    writeLine(stdout, tag, text);
}

void logErrorLine(const char* tag, const QString& text) {
    writeLine(stderr, tag, text);
}

}  // namespace zk
