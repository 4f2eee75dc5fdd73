#pragma once

#include <QByteArray>
#include <optional>

namespace zk::install {

// A run of script lines that goes to the server as one command text.
struct ScriptBatch {
    QByteArray text;
    QByteArray firstLine;  // as it stands in the batch, to say in messages where the batch begins
    int firstLineNumber = 0;
    int goLineNumber = 0;
};

// Collects script lines into batches; a line that reads "GO" ends one.
class BatchCollector {
public:
    // Takes the next script line. Returns the finished batch when the line ends one and lines
    // were collected before it.
    std::optional<ScriptBatch> take(const QByteArray& line, int lineNumber);

    // Whether lines were collected since the last "GO"; they are never sent.
    bool hasUnfinishedBatch() const { return !batch_.text.isEmpty(); }

    static bool isGoLine(const QByteArray& line);

private:
    ScriptBatch batch_;
};

}  // namespace zk::install
