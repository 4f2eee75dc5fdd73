#pragma once

// The club client's windows over a real engine, on Qt's offscreen platform, drawn the way the
// client draws them: each change at once, laid out and painted.
#include "core/ClientEngine.h"
#include "ui/AccountPage.h"
#include "ui/LockWindow.h"
#include "ui/SessionPanel.h"
#include "zkcl/FakeSystem.h"

#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QScreen>

namespace zk::cl::test {

// The text a widget of the windows shows, and whether it shows it as plain text; a list shows
// its first item.
struct Shown {
    QString text;
    bool plain = false;
    bool found = false;
    bool visible = false;
};

struct ClientScreens {
    FakeSystem system;
    QDateTime now{QDate(2026, 12, 14), QTime(12, 0)};
    QStringList sent;
    ClientEngine engine{{}, system, [this](const QString& body) { sent << body; }};
    const ClientTexts texts;
    LockWindow lock{texts, QGuiApplication::primaryScreen(), true};
    SessionPanel panel{texts};

    explicit ClientScreens(const QString& language = QStringLiteral("en"))
        : texts(ClientTexts::forLanguage(language)) {
        lock.cover();
        panel.show();
        // The customer's buttons, wired as the client wires them.
        AccountPage* account = lock.accountPage();
        QObject::connect(account, &AccountPage::askCost, &engine, &ClientEngine::askCost);
        QObject::connect(account, &AccountPage::order, &engine, &ClientEngine::order);
        QObject::connect(account, &AccountPage::buyPacket, &engine, &ClientEngine::buyPacket);
        QObject::connect(&engine, &ClientEngine::viewChanged, &lock, [this] {
            lock.render(engine.view(), QString());
            panel.render(engine.view(), now);
            lock.grab();
            panel.grab();
        });
        engine.announce(now);
    }

    // "v01." is what the link has already checked; the engine gets the rest, then a tick.
    void hear(const QStringList& messages) {
        for (const QString& message : messages) {
            engine.receive(DecodeMessage(QStringLiteral("v01.") + message), now);
        }
        now = now.addSecs(1);
        engine.tick(now);
    }

    Shown shown(const QString& objectName) const {
        const QWidget* windows[] = {&lock, &panel};
        for (const QWidget* window : windows) {
            if (auto* label = window->findChild<QLabel*>(objectName)) {
                return {label->text(), label->textFormat() == Qt::PlainText, true,
                        label->isVisibleTo(window)};
            }
            if (auto* list = window->findChild<QListWidget*>(objectName)) {
                // A list's items are never read as markup.
                return {list->count() > 0 ? list->item(0)->text() : QString(), true, true,
                        list->isVisibleTo(window)};
            }
        }
        return {};
    }
};

}  // namespace zk::cl::test
