#include "framework/app/fAbout.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/translate.h"
#include "tillstore/programvalues.h"
#include "tillstore/sharedhelpers.h"

namespace framework {

namespace {
TfrmAbout* openBox = nullptr;

QLabel* line(QWidget* parent, QVBoxLayout* column, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    column->addWidget(l);
    return l;
}
} // namespace

TfrmAbout::TfrmAbout(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmAbout"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("About"));
    auto* column = new QVBoxLayout(this);
    lblProgram = line(this, column, "lblProgram", tillstore::BaseName() + QStringLiteral(" v") + tillstore::ProgramVersionText());
    lblInterface = line(this, column, "lblInterface",
                        platform::TranslateText(QStringLiteral("Ethernet")) + QStringLiteral(" v") + QStringLiteral("2.00"));
    lblRelease = line(this, column, "lblRelease", QString::asprintf("Release date %02i/%04i", 8, 2004));
    lblMaker = line(this, column, "lblMaker", QStringLiteral("Kelvo POS"));
    lblRights = line(this, column, "lblRights", QStringLiteral("Copyright 1996-2004"));
    lblWeb = line(this, column, "lblWeb", QStringLiteral("www.kelvopos.example"));
    btnOK = new QToolButton(this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setText(platform::TranslateText(QStringLiteral("OK")));
    column->addWidget(btnOK, 0, Qt::AlignRight);
    connect(btnOK, &QToolButton::clicked, this, &QDialog::close);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

TfrmAbout::~TfrmAbout() {
    if (openBox == this) openBox = nullptr;
}

TfrmAbout* AboutBox() { return openBox; }

void OpenAboutBox(QWidget* owner) {
    if (!openBox) {
        openBox = new TfrmAbout(owner);
        if (owner) openBox->move(owner->frameGeometry().center() - openBox->rect().center());
    }
    openBox->show();
    openBox->raise();
    openBox->activateWindow();
}

} // namespace framework
