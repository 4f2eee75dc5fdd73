#pragma once

#include "gateway/DbWorker.h"
#include "link/AnswerBook.h"
#include "link/ClientEndpoint.h"
#include "link/DatagramLimits.h"
#include "link/LinkSigning.h"
#include "link/NoticeThrottle.h"
#include "protocol/ZKProtocol.h"

#include <QObject>
#include <QSet>

namespace zk {

class TClub;
struct TComputer;
class ZKServerCore;

// The server's side of the conversation with the club computers: what it sends them every tick,
// the options it pushes, and what it does with what they send back.
class ClientLink : public QObject {
    Q_OBJECT
public:
    ClientLink(ZKServerCore& core, TClub& club, QObject* parent = nullptr);

    // Opens the endpoint after an operator's logon; closes it when the connection is gone.
    void updateEndpoint();
    bool endpointOpen() const { return endpoint_.isOpen(); }
    const LinkSettings& settings() const { return settings_; }

    void SendToClient(const QString& address, const QString& body);
    // Words of our own club client's go only to the computers marked as running it.
    void sendToOwnClient(const TComputer& computer, const QString& body);
    // What is left of the computer's session, or that it has none, for our own client's panel.
    void sendSessionLeft(const TComputer& computer);
    // Tells every computer its state. A club larger than one slice is told a slice per turn of
    // the event loop, so that the window answers between them however many computers there are.
    void NotifyClients();
    static constexpr int kComputersPerSlice = 64;
    void PushClientOptions(const TComputer& computer);
    // Warns each session once when its time left first drops below five minutes, wherever the
    // tick falls; a session extended past five minutes is warned again when it comes back down.
    void FiveMinuteWarning();
    // Plays a sound on the computer ("stopprepay" plays zkcl_stopprepay_eng.wav or _ru.wav).
    void playSound(const TComputer& computer, const QString& sound);
    void sendToAll(const QString& body);
    // Questions whose answers the desk takes: one answer each, within a minute.
    void askHardware(const TComputer& computer);
    void askTasks(const TComputer& computer);
    // Answers dropped because nobody asked for them, and datagrams beyond a computer's limits.
    qint64 unaskedAnswers() const { return answers_.dropped(); }
    qint64 datagramsOverLimit() const { return limits_.dropped(); }
    // Answers from computers with a signed link that came unsigned, forged or replayed.
    qint64 unsignedAnswers() const { return unsignedAnswers_; }
    // Whether this start of the desk signs: the club has a key and the endpoint is open.
    bool signing() const { return signing_.active(); }

    // One received datagram; public so that tests and the fuzzer can feed it directly.
    void handleDatagram(const QByteArray& payload, const QString& sender);

Q_SIGNALS:
    // A computer was asked to play a sound (it plays only when the club's options want sounds).
    void soundPlayed(const TComputer& computer, const QString& sound);
    void tasksListReceived(int computerIndex, const QString& list);
    void hardwareReported(int computerIndex, const QString& list);
    void authorizationMessage(int computerIndex, const QString& name, const QString& value);

private:
    void dispatch(int index, const DecodedMessage& message);
    // The next slice of the round started by NotifyClients; the last one posts the link marks.
    void notifySlice(quint64 round);
    void notifyComputer(TComputer& computer);
    // Asks the database for this start's number and key; unsigned when the club has no key.
    void beginSigning();
    // Whether what goes to this address is sealed: the gateway's and that of a computer with a
    // signed link, while the desk signs.
    bool sealsFor(const QString& address) const;
    // The answer's text, or nothing (counted, and told) for an unsigned answer of a computer with
    // a signed link.
    std::optional<QByteArray> openAnswer(const TComputer& computer, const QByteArray& payload,
                                         const QString& sender);
    // Where a refused mark of a computer's link goes: an event.
    DbWorker::Failed markFailed();
    // Takes the answer when the desk asked for it; tells the operator of one it did not ask for.
    bool answerAsked(const TComputer& computer, AnswerBook::Ask ask);
    qint64 nowMs();

    ZKServerCore& core_;
    TClub& club_;
    ClientEndpoint endpoint_;
    LinkSettings settings_;
    // Sessions warned since their time left last dropped below five minutes; one seen with more
    // left again (money added) leaves the set and is warned anew.
    QSet<int> warnedSessions_;
    AnswerBook answers_;
    DatagramLimits limits_;
    NoticeThrottle unaskedNotices_;
    NoticeThrottle overLimitNotices_;
    LinkSigning signing_;
    qint64 unsignedAnswers_ = 0;
    NoticeThrottle unsignedNotices_;
    struct NotifyRound {
        quint64 number = 0;  // a new round (or none) stops an earlier one's slices
        TDateTime started;
        int next = 0;
        bool lost = false;
    } notifyRound_;
};

}  // namespace zk
