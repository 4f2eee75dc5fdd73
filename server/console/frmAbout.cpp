/*
 * Builds the About dialog in code: a translated caption, a version heading, the text from
 * VersionText and an OK button that accepts the dialog. The dialog and each of its widgets get
 * fixed object names.
 */
#include "console/frmAbout.h"

#include "base/zkcommon.h"
#include "lang/ZKlangutils.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zk {

TformAbout::TformAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(Translate(QStringLiteral("frmAboutCaption")));
    auto* lblVersion = new QLabel(Translate(QStringLiteral("lblVersion")), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    auto* lblVersionInfo = new QLabel(VersionText(), this);
    lblVersionInfo->setObjectName(QStringLiteral("lblVersionInfo"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("butOk"));
    // Only the accepted signal is connected, because the box has nothing but an OK button.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblVersion);
    layout->addWidget(lblVersionInfo);
    layout->addWidget(buttons);
}

}  // namespace zk
