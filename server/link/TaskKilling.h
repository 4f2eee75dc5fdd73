#pragma once

#include <QObject>
#include <QStringList>

namespace zk {

class ClientLink;
class TClub;
struct TComputer;
class ZKServerCore;

// Ending programs on club computers: the process list a computer reports, the club's template
// of names to kill, and the automatic kill some seconds after a session ends.
class TaskKilling : public QObject {
    Q_OBJECT
public:
    TaskKilling(ZKServerCore& core, TClub& club, ClientLink& link, QObject* parent = nullptr);

    // File names of a reported list of full paths (the text after the last "\" or ":").
    static QStringList taskNames(const QString& list);

    void requestTasks(const TComputer& computer);
    void kill(const TComputer& computer, const QStringList& names);
    void killTemplate(const TComputer& computer);
    // Adds or removes a template name and stores the template; false when nothing changed.
    bool addToTemplate(const QString& name);
    bool removeFromTemplate(const QString& name);
    const QStringList& templateNames() const;
    void autoKill();  // every tick

private:
    ZKServerCore& core_;
    TClub& club_;
    ClientLink& link_;
};

}  // namespace zk
