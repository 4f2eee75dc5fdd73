/*
 * Reads benchmark settings from the environment: the load share once per process, the selection
 * anew on each call. It also holds one failure flag.
 */
#include "bench/Scale.h"

#include <QString>
#include <QStringList>

namespace zk::bench {
namespace {

bool failed = false;

}  // namespace

double loadScale() {
    static const double scale = [] {
        bool ok = false;
        const double value = qEnvironmentVariable("ZK_BENCH_SCALE").toDouble(&ok);
        // Zero, negatives, values over 1 and text all give the full load.
        return ok && value > 0 && value <= 1 ? value : 1.0;
    }();
    return scale;
}

void markFailed() {
    failed = true;
}

bool anyFailed() {
    return failed;
}

bool chosen(const char* name) {
    const QString only = qEnvironmentVariable("ZK_BENCH_ONLY");
    return only.isEmpty() || only.split(u',').contains(QLatin1String(name));
}

}  // namespace zk::bench
