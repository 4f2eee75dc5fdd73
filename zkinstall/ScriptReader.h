#pragma once

#include <QByteArray>
#include <optional>

class QIODevice;

namespace zk::install {

class ScriptCipher;

// Reads an enciphered script record by record, one line per record.
class ScriptReader {
public:
    ScriptReader(QIODevice& device, const ScriptCipher& cipher);

    // The next line, or nothing at the end of the script. Throws InstallError when the script
    // ends inside a record (a cut-off file must not pass for a complete one) or a line does not
    // decipher to UTF-8 text.
    std::optional<QByteArray> nextLine();

    // The number of the line that nextLine() returned last, counting from 1.
    int lineNumber() const { return lineNumber_; }

private:
    QIODevice& device_;
    const ScriptCipher& cipher_;
    int lineNumber_ = 0;
};

}  // namespace zk::install
