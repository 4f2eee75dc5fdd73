#include "zkinstall/ScriptReader.h"

#include "zkinstall/InstallError.h"
#include "zkinstall/ScriptCipher.h"

#include <QIODevice>

namespace zk::install {

ScriptReader::ScriptReader(QIODevice& device, const ScriptCipher& cipher)
    : device_(device), cipher_(cipher) {}

std::optional<QByteArray> ScriptReader::nextLine() {
    char count = 0;
    if (!device_.getChar(&count)) {
        return std::nullopt;
    }
    ++lineNumber_;
    const qsizetype expected = qsizetype(static_cast<quint8>(count)) * ScriptCipher::kBlockSize;
    const QByteArray blocks = device_.read(expected);
    if (blocks.size() != expected) {
        throw InstallError(
            QStringLiteral(
                "The script ends inside line %1: its record needs %2 bytes, %3 are left.")
                .arg(lineNumber_)
                .arg(expected)
                .arg(blocks.size()));
    }
    QByteArray line = cipher_.decodeBlocks(blocks);
    // Records carry no checksum; text that is not UTF-8 is what a wrong key or a damaged file
    // gives, and running such a script would "succeed" without doing anything.
    if (!line.isValidUtf8()) {
        throw InstallError(QStringLiteral("Line %1 of the script does not decipher to UTF-8 text: "
                                          "the script key is wrong or the file is damaged.")
                               .arg(lineNumber_));
    }
    return line;
}

}  // namespace zk::install
