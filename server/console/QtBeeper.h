#pragma once

#include "core/Beeper.h"

#include <QObject>

namespace zk {

// Plays tones as sine waves on the default audio output; silent when there is none.
class QtBeeper : public QObject, public Beeper {
    Q_OBJECT
public:
    using QObject::QObject;
    void play(const QVector<Tone>& tones) override;
};

}  // namespace zk
