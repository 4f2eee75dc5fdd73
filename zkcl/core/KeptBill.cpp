/*
 * Keeps the lock window's last bill in a file. The constructor loads the file's lines and hands
 * them to the engine. After that, every viewChanged runs follow. follow rewrites or removes the
 * file only when the view's lastBill differs from kept_, the copy last written or read, so
 * unchanged views cost no disk work.
 */
#include "core/KeptBill.h"

#include "core/ClientEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

namespace zk::cl {
namespace {

Q_LOGGING_CATEGORY(lcBill, "zkcl")

}  // namespace

KeptBill::KeptBill(QString path, ClientEngine& engine, QObject* parent)
    : QObject(parent), path_(std::move(path)), engine_(engine) {
    QFile file(path_);
    if (file.open(QIODevice::ReadOnly)) {
        const QString text = QString::fromUtf8(file.readAll());
        // An empty file gives an empty list, not the one empty line that split would give.
        if (!text.isEmpty()) {
            kept_ = text.split(u'\n');
        }
    }
    connect(&engine_, &ClientEngine::viewChanged, this, &KeptBill::follow);
    engine_.showLastBill(kept_);
}

void KeptBill::follow() {
    const QStringList& shown = engine_.view().lastBill;
    if (shown == kept_) {
        return;
    }
    kept_ = shown;
    if (shown.isEmpty()) {
        if (QFile::exists(path_) && !QFile::remove(path_)) {
            qCWarning(lcBill).noquote() << "the last bill cannot be removed from" << path_;
        }
        return;
    }
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QSaveFile file(path_);
    // QSaveFile writes to a temporary file and replaces the old one only on commit.
    if (!file.open(QIODevice::WriteOnly) || file.write(shown.join(u'\n').toUtf8()) < 0 ||
        !file.commit()) {
        qCWarning(lcBill).noquote() << "the last bill cannot be kept in" << path_;
    }
}

}  // namespace zk::cl
