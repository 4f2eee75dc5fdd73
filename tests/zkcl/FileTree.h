#pragma once

#include <QString>
#include <QStringList>

namespace zk::cl::test {

// Every entry under `root`, as "path type detail", sorted: a file's text, a link's target. Two
// folders with the same tree hold the same names, kinds, texts and links.
QStringList treeOf(const QString& root);

}  // namespace zk::cl::test
