#pragma once

#include <QString>

namespace zk {

// One line for whoever reads the headless server's output: a tag, then the text with its line
// breaks folded, so that a reader may take the output line by line.
void logLine(const char* tag, const QString& text);
// The same on standard error, for what went wrong.
void logErrorLine(const char* tag, const QString& text);

}  // namespace zk
