#pragma once

#include "core/Beeper.h"
#include "core/ServerUi.h"
#include "datetime/clock.h"

#include <QStringList>
#include <QVector>
#include <functional>

namespace zk::test {

// Answers for the core without any window: records what it was asked and replies as preset.
class FakeUi final : public ServerUi {
public:
    struct Notice {
        QString text;
        bool offered;
        bool centred;
    };

    QVector<Notice> notices;
    QStringList errors;  // "caption: text"
    QVector<QUrl> urls;
    QStringList titles;
    QStringList conversions;
    bool quit = false;
    bool dialogShown = false;  // a modal dialog the operator has not closed yet
    mutable int dialogAsked = 0;
    bool tickRunning = true;
    bool tickStoppedDuringNotice = false;

    bool tickNoticeBox = false;  // answer of the do-not-show-again box
    bool yes = true;
    bool conversionResult = false;
    std::function<bool()> logonDialog;       // what the logon dialog does; Cancel when unset
    std::function<void()> duringConversion;  // what happens while the conversion dialog is open

    bool showNotice(const QString& text, bool offer, bool centre) override {
        notices.append({text, offer, centre});
        tickStoppedDuringNotice = !tickRunning;
        return offer && tickNoticeBox;
    }
    void showError(const QString& caption, const QString& text) override {
        errors << caption + QStringLiteral(": ") + text;
    }
    bool askYesNo(const QString&, const QString&) override { return yes; }
    void openUrl(const QUrl& url) override { urls.append(url); }
    bool runLogonDialog() override { return logonDialog && logonDialog(); }
    bool runConversion(const QString& found) override {
        conversions << found;
        if (duringConversion) {
            duringConversion();
        }
        return conversionResult;
    }
    void setTickRunning(bool running) override { tickRunning = running; }
    void setWindowTitle(const QString& title) override { titles << title; }
    void quitApplication() override { quit = true; }
    bool dialogOpen() const override {
        ++dialogAsked;
        return dialogShown;
    }
};

class FixedClock final : public Clock {
public:
    explicit FixedClock(TDateTime now) : now_(now) {}
    TDateTime localNow() const override { return now_; }
    void set(TDateTime now) { now_ = now; }

private:
    TDateTime now_;
};

class RecordingBeeper final : public Beeper {
public:
    QVector<QVector<Tone>> played;
    void play(const QVector<Tone>& tones) override { played.append(tones); }
};

}  // namespace zk::test
