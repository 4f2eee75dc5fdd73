#pragma once

#include <QString>
#include <QStringList>

namespace zk::cl {

// The server names a sound to play by its file name. Only the names the client ships are
// played, so that a datagram can never make the client open a path of its choosing.

// The eight sound files, each occasion in Russian and English.
const QStringList& soundNames();

// Where the client looks for them: sounds/ beside the program, then the installed data folder.
QStringList soundDirs();

// The path of the sound `name` in the first of `searchDirs` that has it; empty when `name` is
// not exactly one of soundNames() or no folder has the file.
QString soundPath(const QString& name, const QStringList& searchDirs);

}  // namespace zk::cl
