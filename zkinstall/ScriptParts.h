#pragma once

#include "zkinstall/BatchCollector.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace zk::install {

class ScriptReader;

// The build marks where the parts of the install script begin, each with a line of its own:
//   --zk:baseline          the schema every club database started from
//   --zk:step NNNN_name    one upgrade step; steps follow the baseline in ascending order
//   --zk:functions         the functions, re-created on every install and upgrade
// A script without such lines is one part that runs as it stands.
struct ScriptPart {
    enum class Kind { Whole, Baseline, Step, Functions };

    Kind kind = Kind::Whole;
    QString name;         // a step's name
    QByteArray checksum;  // a step's SHA-256 in hex, over its lines as the script holds them
    QList<ScriptBatch> batches;
};

// Lines of the last part after its last GO, which are never run.
struct ScriptParts {
    QList<ScriptPart> parts;
    bool unfinishedBatch = false;
};

// Reads the whole script before anything runs, so that a damaged file changes nothing. Throws
// InstallError for a marker that is unknown, out of order, or inside a batch.
ScriptParts readScriptParts(ScriptReader& reader);

bool isMarkedScript(const ScriptParts& script);

}  // namespace zk::install
