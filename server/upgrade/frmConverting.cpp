/*
 * A dialog that tells whether the found database version can be converted to the program's version
 * and, on Start, runs the matching step and then ends the program after a delay. showEvent
 * rewrites the text each time the dialog appears and relabels the start button as Close when no
 * step exists. Both labels lead to start, which converts only when a step is found and in either
 * case schedules the exit.
 */
#include "upgrade/frmConverting.h"

#include "base/zkcommon.h"
#include "core/ZKServerCore.h"
#include "upgrade/ConversionSteps.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace zk {

TformConverting::TformConverting(ZKServerCore& core, QString foundVersion, QWidget* parent)
    : QDialog(parent),
      core_(core),
      found_(std::move(foundVersion)),
      memoInfo_(new QPlainTextEdit(this)),
      butStart_(new QPushButton(QStringLiteral("Start"), this)),
      butCancel_(new QPushButton(QStringLiteral("Cancel"), this)) {
    setObjectName(QStringLiteral("formConverting"));
    setWindowTitle(QStringLiteral("Converting database"));
    auto* label = new QLabel(QStringLiteral("Converting database"), this);
    label->setObjectName(QStringLiteral("labelConverting"));
    memoInfo_->setObjectName(QStringLiteral("memoInfo"));
    memoInfo_->setReadOnly(true);
    butStart_->setObjectName(QStringLiteral("butStart"));
    butCancel_->setObjectName(QStringLiteral("butCancel"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(butStart_);
    buttons->addWidget(butCancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(memoInfo_);
    layout->addLayout(buttons);

    connect(butStart_, &QPushButton::clicked, this, &TformConverting::start);
    connect(butCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

QString TformConverting::infoText() const {
    return memoInfo_->toPlainText();
}

void TformConverting::showEvent(QShowEvent* event) {
    // Cleared first, so showing the dialog again does not repeat the messages.
    memoInfo_->clear();
    memoInfo_->appendPlainText(QStringLiteral("Converting database from ") + found_ +
                               QStringLiteral(" to ") + QLatin1String(kBaseVersion));
    if (findConversion(found_, QLatin1String(kBaseVersion))) {
        memoInfo_->appendPlainText(QStringLiteral("Convertation possible!"));
        memoInfo_->appendPlainText(QStringLiteral("Press Start button for converting..."));
        // Without a step the same button reads Close but still runs start, which skips the
        // conversion and only schedules the exit.
        butStart_->setText(QStringLiteral("Start"));
    } else {
        memoInfo_->appendPlainText(QStringLiteral("Convertation unpossible!"));
        // Upgrade steps change the schema, which no login may do; the installer runs them.
        memoInfo_->appendPlainText(
            QStringLiteral("To upgrade the club database, run zkinstall with the install script "
                           "of this program version as a database superuser."));
        memoInfo_->appendPlainText(QStringLiteral("Press Close button to exit.."));
        butStart_->setText(QStringLiteral("Close"));
    }
    QDialog::showEvent(event);
}

void TformConverting::start() {
    // Both buttons stay disabled from here on, so the step cannot run twice and the dialog cannot
    // be cancelled before the exit.
    butStart_->setEnabled(false);
    butCancel_->setEnabled(false);
    // Looked up again rather than kept from showEvent; found_ does not change after construction.
    if (const ConversionStep* step = findConversion(found_, QLatin1String(kBaseVersion))) {
        // A failing statement is shown and stops the step; the program still ends below.
        core_.guarded([&] {
            runConversion(core_.gateway(), *step);
            memoInfo_->appendPlainText(QStringLiteral("..."));
            memoInfo_->appendPlainText(QStringLiteral("Converting database to ") + step->to +
                                       QStringLiteral(" version ready..."));
        });
    }
    memoInfo_->appendPlainText(QStringLiteral("Restarting after 5 seconds ..."));
    // Wait without freezing the window, then end the program; the dialog reports OK.
    QTimer::singleShot(restartDelayMs_, this, [this] {
        core_.runAction(Action::evExit);
        accept();
    });
}

}  // namespace zk
