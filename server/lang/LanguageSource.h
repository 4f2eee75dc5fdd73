#pragma once

#include "lang/ZKlangutils.h"

#include <QStringList>

namespace zk {

// The editable source of the language file: UTF-8 lines "key<TAB>English<TAB>Russian", '#'
// comments, and \n, \t, \\ escapes inside texts.
struct LanguageSourceResult {
    QVector<LanguageEntry> entries;
    QStringList errors;  // "line N: what is wrong"
};

LanguageSourceResult parseLanguageSource(const QByteArray& utf8);

}  // namespace zk
