#pragma once

#include <QMap>
#include <QString>
#include <QTime>

class QSettings;

namespace zk::cl {

// What the club server tells the client with its "opt." messages, kept across restarts so that a
// client that comes back without the server still knows how to behave.
struct ClientOptions {
    bool sessionWithoutServer = false;
    QString computerName;
    QString stopMessage;
    QString freeMessage;
    QString defaultBlock;  // block letters when the client must lock on its own
    bool autoBlock = false;
    int autoBlockMinutes = 10;
    int sounds = 0;  // 0 none, 1 English, 2 Russian
    bool timeStop = false;
    QTime timeStopAt;
    bool cardsSupport = false;
    bool autoRestart = false;
    int autoRestartSeconds = 60;
    int authorizeSeconds = 45;
    int notOrderedSeconds = 60;

    static constexpr int kMaxMinutes = 24 * 60;
    static constexpr int kMaxSeconds = 24 * 3600;

    // Takes one "opt." message (the keyword without "opt."). A known option with a value it
    // cannot hold (a negative or absurd number, a bad time) keeps its previous value. The
    // result is the log line: empty when the value was taken.
    QString apply(const QString& key, const QString& value);
    // The letters to lock with when the server is not there to say: never none at all.
    QString ownBlock() const;

    void save(QSettings& store) const;
    static ClientOptions load(const QSettings& store);

private:
    QMap<QString, QString> accepted_;  // as the server sent them, to be replayed at the next start
};

}  // namespace zk::cl
