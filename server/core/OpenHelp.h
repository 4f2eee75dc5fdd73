#pragma once

#include "lang/ZKlangutils.h"

#include <QUrl>

namespace zk {

class Messenger;

// help/eng or help/rus beside the program's working folder, at the given topic path
// ("/html/what_is.html").
QUrl helpUrl(const QString& topic, Language language, const QString& baseDir);
void OpenHelp(Messenger& messenger, const QString& topic);

}  // namespace zk
