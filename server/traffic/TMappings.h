#pragma once

#include <QString>
#include <QVector>

namespace zk {

class Gateway;

// One TCP port mapping: the server listens on listenport and relays to mappedip:mappedport.
struct TMapping {
    int id = 0;
    quint16 listenport = 0;
    QString mappedip;
    quint16 mappedport = 0;
    qint64 version = 0;  // of the row as read
};

// The club's mappings as the database lists them; the relay opens them at logon.
class TMappings {
public:
    void LoadMappings(Gateway& gateway);
    static void InsertMapping(Gateway& gateway, quint16 listenPort, quint16 mappedPort,
                              const QString& mappedIp);
    // Removes the mapping as it was read; the database refuses (DbError::changedSinceRead) when
    // it changed or went since.
    static void DeleteMapping(Gateway& gateway, const TMapping& shown);

    int count() const { return int(items_.size()); }
    const TMapping& at(int i) const { return items_.at(i); }
    const QVector<TMapping>& items() const { return items_; }

private:
    QVector<TMapping> items_;
};

}  // namespace zk
