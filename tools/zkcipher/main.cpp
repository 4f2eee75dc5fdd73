// Enciphers a plain install script for zkinstall, or deciphers one to check what it holds.

#include "zkinstall/InstallError.h"
#include "zkinstall/ScriptCipher.h"
#include "zkinstall/ScriptFile.h"
#include "zkinstall/ScriptKey.h"

#include <QBuffer>
#include <QFile>
#include <QProcessEnvironment>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <cstdio>

using namespace zk::install;

namespace {

// Writes to standard error in the local 8-bit encoding, adding a newline.
void printMessage(const QString& message) {
    std::fputs(message.toLocal8Bit().append('\n').constData(), stderr);
}

// Throws InstallError naming the path when the file cannot be opened; otherwise returns all of its
// bytes.
QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw InstallError(QStringLiteral("%1: %2").arg(path, file.errorString()));
    }
    return file.readAll();
}

// Through a save file, so that a failed run never leaves half a script for the installer.
void writeFile(const QString& path, const QByteArray& content) {
    QSaveFile file(path);
    // A short write or a failed commit also throws; QSaveFile then discards its temporary file,
    // and the target keeps its old content.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() ||
        !file.commit()) {
        throw InstallError(QStringLiteral("%1: %2").arg(path, file.errorString()));
    }
}

void encipherFile(const QString& plainPath, const QString& outPath, const ScriptCipher& cipher) {
    QByteArray records;
    try {
        records = encipherScript(readFile(plainPath), cipher);
    } catch (const InstallError& error) {
        throw InstallError(plainPath + QStringLiteral(": ") + error.message());
    }
    writeFile(outPath, records);
}

void decipherFile(const QString& encipheredPath, const QString& outPath,
                  const ScriptCipher& cipher) {
    QByteArray records = readFile(encipheredPath);
    // decipherScript reads from a device, so the file's bytes are wrapped in a read-only in-memory
    // buffer.
    QBuffer buffer(&records);
    buffer.open(QIODevice::ReadOnly);
    QByteArray plainText;
    try {
        plainText = decipherScript(buffer, cipher);
    } catch (const InstallError& error) {
        // The cipher's error gets the enciphered path as a prefix, so the message names the file.
        throw InstallError(encipheredPath + QStringLiteral(": ") + error.message());
    }
    writeFile(outPath, plainText);
}

}  // namespace

int main(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    // --decipher is taken only as the first argument and is dropped before the two paths are
    // counted.
    const bool decipher = arguments.value(0) == QLatin1String("--decipher");
    if (decipher) {
        arguments.removeFirst();
    }
    // Exactly two paths must remain, and a first path starting with '-' is treated as an unknown
    // option.
    if (arguments.size() != 2 || arguments[0].startsWith(u'-')) {
        printMessage(QStringLiteral(
            "Usage: zkcipher PLAIN_SCRIPT ENCIPHERED_OUT\n"
            "       zkcipher --decipher ENCIPHERED_SCRIPT PLAIN_OUT\n"
            "Uses the key in ZK_SCRIPT_KEY or ZK_SCRIPT_KEY_FILE, else the built-in one."));
        return kExitUsage;
    }
    try {
        // The key is read from the environment before any file, so a bad key stops the run with
        // nothing written.
        const ScriptCipher cipher(
            scriptKeyFromEnvironment(QProcessEnvironment::systemEnvironment()));
        if (decipher) {
            decipherFile(arguments[0], arguments[1], cipher);
        } else {
            encipherFile(arguments[0], arguments[1], cipher);
        }
    } catch (const InstallError& error) {
        printMessage(QStringLiteral("zkcipher: ") + error.message());
        // The error decides the exit status.
        return error.exitCode();
    }
    return 0;
}
