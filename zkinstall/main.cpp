/*
 * Converts the arguments after the program name from the local 8-bit encoding and returns
 * runInstall's result as the exit status.
 */
#include "zkinstall/InstallProgram.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

int main(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    return zk::install::runInstall(arguments, QProcessEnvironment::systemEnvironment());
}
