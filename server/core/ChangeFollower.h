#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace zk {

class ChangeListener;

// The parts of the club that the database names when it announces a change (the triggers of
// database/functions/changes.sql).
namespace changed {
inline constexpr char kTariffs[] = "tariffs";
inline constexpr char kGoods[] = "goods";
inline constexpr char kOptions[] = "options";
inline constexpr char kComputers[] = "computers";
inline constexpr char kAccounts[] = "accounts";
inline constexpr char kRights[] = "rights";
inline constexpr char kMappings[] = "mappings";
}  // namespace changed

// Reads anew, on the window's thread, the parts of the club that the database announces as
// changed while the desk is logged on. The parts announced within a moment are read once, and
// never while a command runs: its dialog acts on what it showed, and the database refuses what
// no longer holds. After the listening connection was lost everything is read anew.
class ChangeFollower : public QObject {
    Q_OBJECT
public:
    // The part that stands for all of them.
    static const QString kEverything;

    using MayReload = std::function<bool()>;
    using Reload = std::function<void(const QSet<QString>& parts)>;
    ChangeFollower(ChangeListener& listener, MayReload mayReload, Reload reload,
                   QObject* parent = nullptr);

    // Log-off: what was announced and not read yet is forgotten.
    void forget();

Q_SIGNALS:
    // After the parts were read anew.
    void followed(const QSet<QString>& parts);

private:
    void take(const QStringList& parts);
    void apply();

    MayReload mayReload_;
    Reload reload_;
    QSet<QString> pending_;
    QTimer settle_;
};

}  // namespace zk
