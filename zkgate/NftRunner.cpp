/*
 * Runs one nft process per command with the given arguments and blocks for up to ten seconds,
 * filling `said`, which is written on every path and so must not be null.
 */
#include "zkgate/NftRunner.h"

#include <QProcess>

namespace zk {

bool NftProgram::run(const QStringList& arguments, QString* said) {
    QProcess nft;
    nft.start(program_, arguments);
    // On timeout the process is killed and waited for, so no nft is left running behind a failed
    // call.
    if (!nft.waitForFinished(10000)) {
        nft.kill();
        nft.waitForFinished();
        *said = QStringLiteral("%1 did not finish: %2").arg(program_, nft.errorString());
        return false;
    }
    if (nft.exitStatus() != QProcess::NormalExit || nft.exitCode() != 0) {
        *said = QString::fromLocal8Bit(nft.readAllStandardError()).trimmed();
        if (said->isEmpty()) {
            *said = nft.errorString();
        }
        return false;
    }
    *said = QString::fromLocal8Bit(nft.readAllStandardOutput());
    return true;
}

}  // namespace zk
