#pragma once

#include <QByteArray>
#include <QByteArrayView>

class QIODevice;

namespace zk::install {

class ScriptCipher;

// A plain script (lines ended by LF or CR LF) as records, one per line, so that record numbers
// are the plain script's line numbers. Throws InstallError naming the line that cannot be
// enciphered.
QByteArray encipherScript(QByteArrayView plainText, const ScriptCipher& cipher);

// The plain text of an enciphered script, every line ended by LF.
QByteArray decipherScript(QIODevice& enciphered, const ScriptCipher& cipher);

}  // namespace zk::install
