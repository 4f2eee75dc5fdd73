#include "core/ChangeFollower.h"

#include "gateway/ChangeListener.h"

namespace zk {
namespace {

// Long enough to gather what one save of a settings page announces, short against the second
// within which an operator expects to see the office's change.
constexpr int kSettleMs = 20;
// How soon to look again while a command runs.
constexpr int kRetryMs = 200;

}  // namespace

const QString ChangeFollower::kEverything = QStringLiteral("*");

ChangeFollower::ChangeFollower(ChangeListener& listener, MayReload mayReload, Reload reload,
                               QObject* parent)
    : QObject(parent), mayReload_(std::move(mayReload)), reload_(std::move(reload)) {
    settle_.setSingleShot(true);
    connect(&settle_, &QTimer::timeout, this, &ChangeFollower::apply);
    connect(&listener, &ChangeListener::changed, this, &ChangeFollower::take);
    connect(&listener, &ChangeListener::missedChanges, this, [this] { take({kEverything}); });
}

void ChangeFollower::forget() {
    pending_.clear();
    settle_.stop();
}

void ChangeFollower::take(const QStringList& parts) {
    for (const QString& part : parts) {
        pending_.insert(part);
    }
    if (!settle_.isActive()) {
        settle_.start(kSettleMs);
    }
}

void ChangeFollower::apply() {
    if (pending_.isEmpty()) {
        return;
    }
    if (!mayReload_()) {
        settle_.start(kRetryMs);
        return;
    }
    const QSet<QString> parts = std::exchange(pending_, {});
    reload_(parts);
    Q_EMIT followed(parts);
}

}  // namespace zk
