#pragma once

#include "zkinstall/ScriptParts.h"

namespace zk {
class DbConnection;
}

namespace zk::install {

class BatchRunner;

// Brings the database to what the script describes. A script without parts runs as it stands,
// batch by batch, with no transaction around it. A marked script installs the baseline on a
// database that holds no club yet, applies the upgrade steps that the database does not have
// (each once, in its own transaction, recorded in upgradesteps), then re-creates the functions
// in one transaction that ends with the access-rule check. Everything but the baseline runs as
// zk_owner. Refuses a database whose applied steps the script does not hold unchanged. Throws
// InstallError; a part that fails is undone and named.
void installScript(const ScriptParts& script, DbConnection& connection, BatchRunner& runner);

}  // namespace zk::install
