/*
 * Chooses the script cipher's 32-byte key. The key comes from 64 hex digits in ZK_SCRIPT_KEY, from
 * a file named by ZK_SCRIPT_KEY_FILE holding raw bytes or hex, or, when neither is set, from a key
 * built into the program. Every malformed setting ends the run with an InstallError instead of
 * falling back.
 */
#include "zkinstall/ScriptKey.h"

#include "zkinstall/InstallError.h"

#include <QFile>
#include <cctype>
#include <optional>

namespace zk::install {
namespace {

const QString kKeyVariable = QStringLiteral("ZK_SCRIPT_KEY");
const QString kKeyFileVariable = QStringLiteral("ZK_SCRIPT_KEY_FILE");

// Accepts exactly 64 characters that are all hex digits, in upper or lower case. Anything else,
// inner blanks included, gives nullopt, because QByteArray::fromHex would otherwise skip bad
// characters without notice.
std::optional<QByteArray> keyFromHex(const QByteArray& text) {
    if (text.size() != 2 * kScriptKeySize) {
        return std::nullopt;
    }
    for (const char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return std::nullopt;
        }
    }
    return QByteArray::fromHex(text);
}

QByteArray keyFromVariable(const QString& value) {
    // Surrounding blanks are trimmed; a character outside Latin-1 turns into a byte that is not a
    // hex digit and is refused.
    const std::optional<QByteArray> key = keyFromHex(value.trimmed().toLatin1());
    if (!key) {
        throw InstallError(kKeyVariable + QStringLiteral(" must hold exactly 64 hex digits."));
    }
    return *key;
}

QByteArray keyFromFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw InstallError(QStringLiteral("Cannot read the script key file \"%1\" named by %2: %3")
                               .arg(path, kKeyFileVariable, file.errorString()));
    }
    const QByteArray content = file.readAll();
    // Exactly 32 bytes are taken as raw key bytes, checked before hex, so a 32-byte file is never
    // read as text.
    if (content.size() == kScriptKeySize) {
        return content;
    }
    // Otherwise surrounding blanks and newlines are trimmed, and the rest must be 64 hex digits.
    const std::optional<QByteArray> key = keyFromHex(content.trimmed());
    if (!key) {
        throw InstallError(
            QStringLiteral("The script key file \"%1\" must hold 32 raw bytes or 64 hex digits.")
                .arg(path));
    }
    return *key;
}

}  // namespace

QByteArray builtInScriptKey() {
    // Grown byte by byte so that the key never sits in the program as one searchable run. It keeps
    // the install script from casual reading and editing; it is no secret.
    QByteArray key(kScriptKeySize, Qt::Uninitialized);
    quint8 state = 0x6B;
    for (int i = 0; i < kScriptKeySize; ++i) {
        // quint8 arithmetic wraps modulo 256, so each step yields the next byte of a fixed
        // sequence, which is then mixed with its index.
        state = static_cast<quint8>(state * 5 + 0x3D);
        key[i] = static_cast<char>(state ^ static_cast<quint8>(i << 2));
    }
    return key;
}

QByteArray scriptKeyFromEnvironment(const QProcessEnvironment& environment) {
    const QString value = environment.value(kKeyVariable);
    const QString path = environment.value(kKeyFileVariable);
    // An empty variable counts as unset.
    if (!value.isEmpty() && !path.isEmpty()) {
        throw InstallError(
            QStringLiteral("Set either %1 or %2, not both.").arg(kKeyVariable, kKeyFileVariable));
    }
    if (!value.isEmpty()) {
        return keyFromVariable(value);
    }
    if (!path.isEmpty()) {
        return keyFromFile(path);
    }
    return builtInScriptKey();
}

}  // namespace zk::install
