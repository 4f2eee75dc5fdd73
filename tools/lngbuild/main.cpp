// Builds the binary language file from its editable source:
//   zklngbuild SOURCE.tsv OUTPUT.lng
#include "lang/LanguageSource.h"
#include "lang/ZKlangutils.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // Exit code 2 means wrong usage. Every other failure exits with 1.
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: zklngbuild SOURCE.tsv OUTPUT.lng\n");
        return 2;
    }
    QFile source(args[1]);
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "zklngbuild: cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    // Every parse error is printed, each prefixed with the source path, before giving up. No
    // output file is written when there are errors.
    const zk::LanguageSourceResult parsed = zk::parseLanguageSource(source.readAll());
    for (const QString& error : parsed.errors) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(args[1]), qPrintable(error));
    }
    if (!parsed.errors.isEmpty()) {
        return 1;
    }
    // The count is checked before anything is appended, so no output is written for an oversized
    // source.
    if (parsed.entries.size() > zk::LanguageTable::kCapacity) {
        std::fprintf(stderr, "zklngbuild: %d keys, more than the table holds (%d)\n",
                     int(parsed.entries.size()), zk::LanguageTable::kCapacity);
        return 1;
    }
    zk::LanguageTable table;
    for (const zk::LanguageEntry& entry : parsed.entries) {
        table.append(entry);
    }
    // The output is written only after all entries are in the table.
    if (!table.save(args[2])) {
        std::fprintf(stderr, "zklngbuild: cannot write %s\n", qPrintable(args[2]));
        return 1;
    }
    return 0;
}
