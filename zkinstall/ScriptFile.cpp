/*
 * Converts between a plain install script and its enciphered form. encipherScript turns each line
 * into one record, and decipherScript reads the records back through a ScriptReader, ending every
 * line with LF.
 */
#include "zkinstall/ScriptFile.h"

#include "zkinstall/InstallError.h"
#include "zkinstall/ScriptCipher.h"
#include "zkinstall/ScriptReader.h"

#include <QByteArrayList>

namespace zk::install {
namespace {

constexpr QByteArrayView kUtf8ByteOrderMark("\xEF\xBB\xBF");

}  // namespace

QByteArray encipherScript(QByteArrayView plainText, const ScriptCipher& cipher) {
    // Editors on other systems like to add these; in the SQL they would be syntax errors.
    if (plainText.startsWith(kUtf8ByteOrderMark)) {
        plainText = plainText.sliced(kUtf8ByteOrderMark.size());
    }
    QByteArray records;
    if (plainText.isEmpty()) {
        return records;
    }
    // One final newline ends the last line rather than adding an empty one: "a\r\nb\n" gives the
    // records for a and b, while a second trailing newline still yields an empty record.
    if (plainText.endsWith('\n')) {
        plainText.chop(1);
    }
    const QList<QByteArray> lines = plainText.toByteArray().split('\n');
    for (qsizetype index = 0; index < lines.size(); ++index) {
        QByteArrayView line = lines[index];
        // CR LF endings lose the CR, so both line endings give the same records.
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        try {
            records += cipher.encodeRecord(line);
        } catch (const InstallError& error) {
            // Line numbers count from 1, matching the plain script.
            throw InstallError(QStringLiteral("line %1: %2").arg(index + 1).arg(error.message()));
        }
    }
    return records;
}

QByteArray decipherScript(QIODevice& enciphered, const ScriptCipher& cipher) {
    ScriptReader reader(enciphered, cipher);
    QByteArray plainText;
    // Stops when the reader reports no further line.
    while (const std::optional<QByteArray> line = reader.nextLine()) {
        plainText += *line;
        plainText += '\n';
    }
    return plainText;
}

}  // namespace zk::install
