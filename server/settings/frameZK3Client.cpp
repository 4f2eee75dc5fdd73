/*
 * Builds the page of client options: lock kinds, automatic lock, task kill and restart with their
 * number fields, offline sessions, time sync, sounds with a voice, shell mode and messages.
 * refresh loads the model under core_.guarded and copies the core's client and general options
 * into the controls while filling_ is set, so the signals this raises write nothing back. A change
 * in any control goes through onChange, which applies it to a Draft in the model and pushes the
 * client options to the loaders when that succeeds; a refused change re-reads everything. Number
 * fields first pass through numberEdited, where a model rule may correct the shown text. store
 * writes the whole model and pushes the client options when that succeeds.
 */
#include "settings/frameZK3Client.h"

#include "base/ValueText.h"
#include "core/ChangeFollower.h"
#include "core/ZKServerCore.h"
#include "lang/DialogParts.h"
#include "lang/ZKlangutils.h"
#include "options/TOptions.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace zk {
TframZK3Client::TframZK3Client(ZKServerCore& core, QWidget* parent)
    : SettingsPage(kClientOptionsPage, parent),
      core_(core),
      model_(core.gateway(), core.options(), core.clientOptions()),
      cbKeyboard_(named(new QCheckBox(this), "cbKeyboard")),
      cbMouse_(named(new QCheckBox(this), "cbMouse")),
      cbTasks_(named(new QCheckBox(this), "cbTasks")),
      cbDisplay_(named(new QCheckBox(this), "cbDisplay")),
      cbAutoBlock_(named(new QCheckBox(this), "cbAutoBlock")),
      editAutoBlockMins_(named(new QLineEdit(this), "editAutoBlockMins")),
      lblMin_(named(new QLabel(this), "lblMin")),
      cbSelfRunSession_(named(new QCheckBox(this), "cbSelfRunSession")),
      cbSyncTime_(named(new QCheckBox(this), "cbSyncTime")),
      cbAutoKillTasks_(named(new QCheckBox(this), "cbAutoKillTasks")),
      editAutoKillTasksMin_(named(new QLineEdit(this), "editAutoKillTasksMin")),
      lblMin2_(named(new QLabel(this), "lblMin2")),
      cbAutoRestart_(named(new QCheckBox(this), "cbAutoRestart")),
      editAutoRestartSeconds_(named(new QLineEdit(this), "editAutoRestartSeconds")),
      lblSec_(named(new QLabel(this), "lblSec")),
      cbUseSounds_(named(new QCheckBox(this), "cbUseSounds")),
      rbRussian_(named(new QRadioButton(this), "rbRussian")),
      rbEnglish_(named(new QRadioButton(this), "rbEnglish")),
      lblShellCurrent_(named(new QLabel(this), "lblShellCurrent")),
      cbShell_(named(new QComboBox(this), "cbShell")),
      editMessCompFree_(named(new QLineEdit(this), "editMessCompFree")),
      editMessCompStop_(named(new QLineEdit(this), "editMessCompStop")),
      memoInfo_(named(new QPlainTextEdit(this), "memoInfo")) {
    setObjectName(QStringLiteral("TframZK3Client"));
    // The self-run box is always disabled, so its handler fires only from refresh, where filling_
    // stops it.
    cbSelfRunSession_->setEnabled(false);
    // The group makes the two voice buttons exclusive with each other.
    auto* voices = new QButtonGroup(this);
    voices->addButton(rbRussian_);
    voices->addButton(rbEnglish_);

    auto* blocking = named(new QGroupBox(this), "gbBlocking");
    auto* blockingGrid = new QGridLayout(blocking);
    blockingGrid->addWidget(cbKeyboard_, 0, 0);
    blockingGrid->addWidget(cbMouse_, 0, 1);
    blockingGrid->addWidget(cbTasks_, 1, 0);
    blockingGrid->addWidget(cbDisplay_, 1, 1);
    auto* messages = named(new QGroupBox(this), "gbMessages");
    auto* messagesForm = new QFormLayout(messages);
    messagesForm->addRow(named(new QLabel(this), "lblCompFree"), editMessCompFree_);
    messagesForm->addRow(named(new QLabel(this), "lblCompStop"), editMessCompStop_);
    messagesForm->addRow(named(new QLabel(this), "lblInfo"), memoInfo_);

    auto* grid = new QGridLayout(this);
    grid->addWidget(blocking, 0, 0, 1, 3);
    grid->addWidget(cbAutoBlock_, 1, 0);
    grid->addWidget(editAutoBlockMins_, 1, 1);
    grid->addWidget(lblMin_, 1, 2);
    grid->addWidget(cbAutoKillTasks_, 2, 0);
    grid->addWidget(editAutoKillTasksMin_, 2, 1);
    grid->addWidget(lblMin2_, 2, 2);
    grid->addWidget(cbAutoRestart_, 3, 0);
    grid->addWidget(editAutoRestartSeconds_, 3, 1);
    grid->addWidget(lblSec_, 3, 2);
    grid->addWidget(cbSelfRunSession_, 4, 0);
    grid->addWidget(cbSyncTime_, 4, 1, 1, 2);
    grid->addWidget(cbUseSounds_, 5, 0);
    grid->addWidget(rbEnglish_, 5, 1);
    grid->addWidget(rbRussian_, 5, 2);
    grid->addWidget(lblShellCurrent_, 6, 0);
    grid->addWidget(cbShell_, 6, 1, 1, 2);
    grid->addWidget(messages, 7, 0, 1, 3);

    // box wires a checkbox's toggled signal to onChange, with apply writing the new state into the
    // draft. Some options take the bool directly, others text made by BoolText.
    const auto box = [this](QCheckBox* check, std::function<void(Draft&, bool)> apply) {
        connect(check, &QCheckBox::toggled, this,
                [this, apply](bool on) { onChange([&](Draft& d) { apply(d, on); }); });
    };
    box(cbKeyboard_, [](Draft& d, bool on) { d.client.sBlockKeyboard = on; });
    box(cbMouse_, [](Draft& d, bool on) { d.client.sBlockMouse = on; });
    box(cbTasks_, [](Draft& d, bool on) { d.client.sBlockTasks = on; });
    box(cbDisplay_, [](Draft& d, bool on) { d.client.sBlockDisplay = on; });
    box(cbAutoBlock_, [](Draft& d, bool on) { d.client.sAutoBlock = BoolText(on); });
    box(cbSelfRunSession_,
        [](Draft& d, bool on) { d.client.sDoSessionWithoutServer = BoolText(on); });
    box(cbSyncTime_, [](Draft& d, bool on) { d.client.sSyncTime = BoolText(on); });
    box(cbAutoRestart_, [](Draft& d, bool on) { d.client.sAutoRestartWhenStopped = BoolText(on); });
    // The auto-kill switch goes into the draft's own autoKill field, not the client options;
    // refresh reads it from the general TOptions.
    box(cbAutoKillTasks_, [](Draft& d, bool on) { d.autoKill = on; });
    // One handler serves the sounds box and both radios. A voice switch toggles both radios, so it
    // can run twice for one click, each time storing the value built from the current checks.
    const auto sounds = [this] {
        if (filling_) {
            return;
        }
        const bool on = cbUseSounds_->isChecked();
        const ClientOptionsPageModel::Voice voice = ClientOptionsPageModel::voiceAfterChange(
            on, rbRussian_->isChecked(), rbEnglish_->isChecked());
        // When the model picks English and English is not checked, the button is set with its
        // signals blocked so this handler is not re-entered. Nothing here sets the Russian button.
        if (voice == ClientOptionsPageModel::Voice::English && !rbEnglish_->isChecked()) {
            const QSignalBlocker quiet(rbEnglish_);
            rbEnglish_->setChecked(true);
        }
        onChange([&](Draft& d) {
            d.client.sUseSounds = ClientOptionsPageModel::soundsValue(on, voice);
        });
    };
    connect(cbUseSounds_, &QCheckBox::toggled, this, sounds);
    connect(rbRussian_, &QRadioButton::toggled, this, sounds);
    connect(rbEnglish_, &QRadioButton::toggled, this, sounds);
    // textEdited fires only on typing, not on setText, so numberEdited's correction of the text
    // does not loop back.
    connect(editAutoBlockMins_, &QLineEdit::textEdited, this, [this] {
        numberEdited(editAutoBlockMins_, &ClientOptionsPageModel::autoBlockMinutes,
                     [](Draft& d, int n) { d.client.nAutoBlockminuts = n; });
    });
    connect(editAutoRestartSeconds_, &QLineEdit::textEdited, this, [this] {
        numberEdited(editAutoRestartSeconds_, &ClientOptionsPageModel::autoRestartSeconds,
                     [](Draft& d, int n) { d.client.nAutoRestartWhenStoppedSec = n; });
    });
    connect(editAutoKillTasksMin_, &QLineEdit::textEdited, this, [this] {
        numberEdited(editAutoKillTasksMin_, &ClientOptionsPageModel::autoKillMinutes,
                     [](Draft& d, int n) { d.autoKillMinutes = n; });
    });
    // Message texts are stored on every keystroke, as typed.
    connect(editMessCompFree_, &QLineEdit::textEdited, this, [this](const QString& text) {
        onChange([&](Draft& d) { d.client.MessCompFree = text; });
    });
    connect(editMessCompStop_, &QLineEdit::textEdited, this, [this](const QString& text) {
        onChange([&](Draft& d) { d.client.MessTimeStop = text; });
    });
    // textChanged also fires on setPlainText, so during refresh only filling_ keeps this from
    // writing back.
    connect(memoInfo_, &QPlainTextEdit::textChanged, this,
            [this] { onChange([&](Draft& d) { d.client.sInfo = memoInfo_->toPlainText(); }); });
    // activated fires only on a choice by the user, so refresh's clear, addItems and
    // setCurrentIndex store nothing. The model turns the entry index into a shell mode.
    connect(cbShell_, &QComboBox::activated, this, [this](int entry) {
        onChange([&](Draft& d) { d.client.sShellMode = ClientOptionsPageModel::shellMode(entry); });
    });
}

QStringList TframZK3Client::shownParts() const {
    return {QLatin1String(changed::kOptions)};
}

void TframZK3Client::refresh() {
    // The model loads first, but the controls are filled from the core's client and general
    // options, whatever guarded returns.
    core_.guarded([this] { model_.load(); });
    // Until filling_ is cleared, every handler returns at once.
    filling_ = true;
    const ToptClientType& c = core_.clientOptions();
    const TOptions& o = core_.options();
    cbKeyboard_->setChecked(c.sBlockKeyboard);
    cbMouse_->setChecked(c.sBlockMouse);
    cbTasks_->setChecked(c.sBlockTasks);
    cbDisplay_->setChecked(c.sBlockDisplay);
    // These text flags count as on only when they equal '1'.
    cbAutoBlock_->setChecked(c.sAutoBlock == u'1');
    editAutoBlockMins_->setText(QString::number(c.nAutoBlockminuts));
    cbSelfRunSession_->setChecked(c.sDoSessionWithoutServer == u'1');
    cbSyncTime_->setChecked(c.sSyncTime == u'1');
    cbAutoKillTasks_->setChecked(o.TasksTemplateAutoKill);
    editAutoKillTasksMin_->setText(QString::number(o.TasksTemplateAutoKillMins));
    cbAutoRestart_->setChecked(c.sAutoRestartWhenStopped == u'1');
    editAutoRestartSeconds_->setText(QString::number(c.nAutoRestartWhenStoppedSec));
    // Sounds count as on for any value but '0'; the voice comes from the same value through
    // voiceOf.
    cbUseSounds_->setChecked(c.sUseSounds != u'0');
    const ClientOptionsPageModel::Voice voice = ClientOptionsPageModel::voiceOf(c.sUseSounds);
    rbRussian_->setChecked(voice == ClientOptionsPageModel::Voice::Russian);
    rbEnglish_->setChecked(voice == ClientOptionsPageModel::Voice::English);
    editMessCompFree_->setText(c.MessCompFree);
    editMessCompStop_->setText(c.MessTimeStop);
    memoInfo_->setPlainText(c.sInfo);
    // The shell list is rebuilt each time so its first entry is in the current language;
    // shellEntry maps the stored mode to an index.
    cbShell_->clear();
    cbShell_->addItems(
        {Translate(QStringLiteral("ShellNoneOrUnknown")), QStringLiteral("RunPad Shell")});
    cbShell_->setCurrentIndex(ClientOptionsPageModel::shellEntry(c.sShellMode));
    filling_ = false;
    // Filling runs no onChange, so the dependent controls are enabled here.
    enableDependents();

    for (const auto& [control, key] : std::initializer_list<std::pair<QWidget*, const char*>>{
             {cbKeyboard_, "Keyboard"},
             {cbMouse_, "Mouse"},
             {cbTasks_, "MinimizeTasks"},
             {cbDisplay_, "cbScreenOff"},
             {cbAutoBlock_, "AutoBlock"},
             {cbSelfRunSession_, "SelfRunSession"},
             {cbSyncTime_, "cbSyncTime"},
             {cbAutoKillTasks_, "cbAutoKillTasks"},
             {cbAutoRestart_, "AutoRestart"},
             {cbUseSounds_, "UseSoundsClient"},
             {rbRussian_, "RussianSpeak"},
             {rbEnglish_, "EnglishSpeak"}}) {
        // The cast holds because every control listed is a QCheckBox or QRadioButton, both
        // QAbstractButtons.
        static_cast<QAbstractButton*>(control)->setText(Translate(QLatin1String(key)));
    }
    for (const auto& [name, key] : std::initializer_list<std::pair<const char*, const char*>>{
             {"lblMin", "butMinutes"},
             {"lblMin2", "lblSec"},
             {"lblSec", "lblSec"},
             {"lblShellCurrent", "lblShellCurrent"},
             {"lblCompFree", "CompFree"},
             {"lblCompStop", "CompStop"},
             {"lblInfo", "lblInfo"}}) {
        // The labels are looked up by the object names given by named(), including those built in
        // the constructor without a member; each name must exist, or findChild returns null.
        findChild<QLabel*>(QLatin1String(name))->setText(Translate(QLatin1String(key)));
    }
    findChild<QGroupBox*>(QStringLiteral("gbBlocking"))
        ->setTitle(Translate(QStringLiteral("BlockingClient")));
    findChild<QGroupBox*>(QStringLiteral("gbMessages"))
        ->setTitle(Translate(QStringLiteral("Messages")));
}

// Each number field and its unit label are usable only while its box is checked, and the voice
// buttons only while sounds are on.
void TframZK3Client::enableDependents() {
    editAutoBlockMins_->setEnabled(cbAutoBlock_->isChecked());
    lblMin_->setEnabled(cbAutoBlock_->isChecked());
    rbRussian_->setEnabled(cbUseSounds_->isChecked());
    rbEnglish_->setEnabled(cbUseSounds_->isChecked());
    editAutoRestartSeconds_->setEnabled(cbAutoRestart_->isChecked());
    lblSec_->setEnabled(cbAutoRestart_->isChecked());
    editAutoKillTasksMin_->setEnabled(cbAutoKillTasks_->isChecked());
    lblMin2_->setEnabled(cbAutoKillTasks_->isChecked());
}

void TframZK3Client::numberEdited(QLineEdit* edit,
                                  ClientOptionsPageModel::Number (*rule)(const QString&),
                                  const std::function<void(Draft&, int)>& option) {
    if (filling_) {
        return;
    }
    // The rule turns the text into a value. When it also gives shown text, the field displays that
    // corrected text and the value goes into the draft through option.
    const ClientOptionsPageModel::Number n = rule(edit->text());
    if (n.shown) {
        edit->setText(*n.shown);
    }
    onChange([&](Draft& d) { option(d, n.value); });
}

void TframZK3Client::onChange(const std::function<void(Draft&)>& change) {
    if (filling_) {
        return;
    }
    // On success the options are pushed to the club computers; on refusal refresh shows the
    // options in force. Either way the dependent controls follow the boxes.
    if (core_.guarded([&] { model_.change(change); })) {
        core_.loaders().pushClientOptions();
    } else {
        refresh();
    }
    enableDependents();
}

void TframZK3Client::store() {
    // The client options are pushed only when the store succeeds.
    if (core_.guarded([this] { model_.store(); })) {
        core_.loaders().pushClientOptions();
    }
}

}  // namespace zk
