/*
 * Shows a borderless about box with the version and build, and a second box with credits that
 * opens when a sequence of keys is typed in the first. The director owns the about form and reuses
 * it: Display fills the labels, resets the key progress and runs the form modally. The form passes
 * each key press it receives to FollowKey, which counts the matches in KeyStep and opens the
 * credits at the last one. Both boxes share the same frame and centring helpers.
 */
#include "modules/framework/moduleabout.h"

#include <cstring>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "framework/app/appmgr.h"
#include "framework/bo/directors.h"

namespace modules::framework {

namespace {

// Without a title bar there is no close box, so a form is closed by its button or by Escape.
constexpr Qt::WindowFlags borderless = Qt::Dialog | Qt::FramelessWindowHint;

// The bevel that frames a borderless form; the form's controls go in it.
QFrame* framingBevel(QDialog* form) {
    auto* bevel = new QFrame(form);
    bevel->setObjectName(QStringLiteral("bvlFrame"));
    bevel->setFrameShape(QFrame::Box);
    bevel->setFrameShadow(QFrame::Raised);
    bevel->setLineWidth(2);
    // This layout makes the bevel fill the form up to a 4 pixel margin. Callers must give their
    // own layout to the returned bevel, as the form already has this one.
    auto* outer = new QVBoxLayout(form);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->addWidget(bevel);
    return bevel;
}

QLabel* label(QWidget* owner, const char* name, const QString& text) {
    auto* l = new QLabel(text, owner);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

void centreOnScreen(QWidget* form) {
    // Falls back to the primary screen. With no screen at all the form stays where it is.
    QScreen* screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect frame = form->frameGeometry();
    // The available area leaves out task bars and the like. On 1920 by 1040 from 0,0 the centre is
    // 959,519, so a frame of 300 by 200 gets its corner at 810,420.
    frame.moveCenter(screen->availableGeometry().center());
    form->move(frame.topLeft());
}

// The credits picture: drawn here, so the box needs no file beside it.
QPixmap creditsPicture() {
    QPixmap picture(96, 96);
    // A new pixmap has undefined content. Filling it first keeps the area outside the rounded
    // corners transparent.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 96, 96);
    fill.setColorAt(0, QColor(0x1f, 0x4e, 0x79));
    fill.setColorAt(1, QColor(0x4f, 0x9a, 0xd6));
    p.setBrush(fill);
    p.setPen(QPen(QColor(0x10, 0x2a, 0x44), 2));
    // The 2 pixel pen reaches 1 pixel beyond the rectangle, so the outline spans 1 to 95 and is
    // not cut off by the 96 pixel picture.
    p.drawRoundedRect(QRectF(2, 2, 92, 92), 14, 14);
    QFont f = p.font();
    f.setBold(true);
    // Set in pixels, not points, so that the letter keeps its proportion to the picture at any
    // screen resolution.
    f.setPixelSize(58);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 96, 96), Qt::AlignCenter, QStringLiteral("C"));
    return picture;
}

} // namespace

// ---- the credits box ---------------------------------------------------------

TfrmDravelAbout::TfrmDravelAbout(QWidget* owner) : QDialog(owner, borderless) {
    setObjectName(QStringLiteral("frmDravelAbout"));
    setWindowTitle(QStringLiteral("Credits"));
    bvlFrame = framingBevel(this);
    imgPicture = label(bvlFrame, "imgPicture", QString());
    imgPicture->setPixmap(creditsPicture());
    lblFirmName = label(bvlFrame, "lblFirmName", QStringLiteral("Corvix Software"));
    QFont bold = lblFirmName->font();
    bold.setBold(true);
    // Scales the font in use instead of setting a fixed size: 10 points become 13.
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    lblFirmName->setFont(bold);
    lblAddress = label(bvlFrame, "lblAddress", QStringLiteral("2 Quay Street\nHarbourside\nPortwell PW1 4CX"));
    lblContact = label(bvlFrame, "lblContact", QStringLiteral("Phone +44 1632 960 410\nsupport@corvix.example"));
    btnClose = new QPushButton(QStringLiteral("Close"), bvlFrame);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

    auto* text = new QVBoxLayout;
    text->addWidget(lblFirmName);
    text->addWidget(lblAddress);
    text->addWidget(lblContact);
    text->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(imgPicture, 0, Qt::AlignTop);
    top->addSpacing(12);
    top->addLayout(text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto* l = new QVBoxLayout(bvlFrame);
    l->setContentsMargins(16, 16, 16, 12);
    l->addLayout(top);
    l->addSpacing(8);
    l->addLayout(buttons);
}

void TfrmDravelAbout::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Centred here and not in the constructor, because the layout has given the form its size by
    // the time it is shown.
    centreOnScreen(this);
    btnClose->setFocus();
}

// ---- the about form ------------------------------------------------------------

TfrmStockModuleAbout::TfrmStockModuleAbout(QWidget* owner) : QDialog(owner, borderless) {
    setObjectName(QStringLiteral("frmStockModuleAbout"));
    setWindowTitle(QStringLiteral("About"));
    bvlFrame = framingBevel(this);
    lblProduct = label(bvlFrame, "lblProduct", QStringLiteral("Stock Module"));
    QFont big = lblProduct->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.6);
    lblProduct->setFont(big);
    // This label and lblBuild stay empty until the director's Fill sets them.
    lblVersion = label(bvlFrame, "lblVersion", QString());
    lblBuildCaption = label(bvlFrame, "lblBuildCaption", QStringLiteral("Build:"));
    lblBuild = label(bvlFrame, "lblBuild", QString());
    btnOk = new QPushButton(QStringLiteral("Ok"), bvlFrame);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);

    auto* build = new QHBoxLayout;
    build->addWidget(lblBuildCaption);
    build->addWidget(lblBuild);
    build->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    auto* l = new QVBoxLayout(bvlFrame);
    l->setContentsMargins(20, 16, 20, 12);
    l->addWidget(lblProduct);
    l->addSpacing(6);
    l->addWidget(lblVersion);
    l->addLayout(build);
    l->addSpacing(10);
    l->addLayout(buttons);
    setMinimumWidth(300);
}

void TfrmStockModuleAbout::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    centreOnScreen(this);
    btnOk->setFocus();
}

// The letter keys reach the form from any of its controls: a button passes
// on the keys it does not use.
void TfrmStockModuleAbout::keyPressEvent(QKeyEvent* e) {
    // The key goes on to QDialog in any case, so Enter and Escape work as usual while the sequence
    // is followed.
    FollowKey(e->key());
    QDialog::keyPressEvent(e);
}

void TfrmStockModuleAbout::FollowKey(int key) {
    // Qt reports a letter key by its upper case code with or without Shift, so the sequence has to
    // be stored in capitals to match.
    if (KeyStep < KeySequenceLength && key == KeySequence[KeyStep]) {
        if (++KeyStep == KeySequenceLength) {
            // Reset before the credits open, because ShowCredits blocks until that box is closed.
            // The sequence can then be typed again from the start.
            KeyStep = 0;
            ShowCredits();
        }
        return;
    }
    // A wrong key that occurs elsewhere in the sequence keeps the progress; any other key clears
    // it. If the sequence were ABC, typing A, C, B, C would still complete it, while A, X, B, C
    // would not. The range test is needed because strchr converts the key to a char: Escape is
    // 0x01000000, which would become 0 and match the terminating null.
    const bool sequenceLetter = key > 0 && key < 128 && std::strchr(KeySequence, key) != nullptr;
    if (!sequenceLetter) KeyStep = 0;
}

void TfrmStockModuleAbout::ShowCredits() {
    // The about form is the parent, but the unique_ptr deletes the box as soon as exec returns, so
    // repeated use does not pile up hidden boxes.
    auto credits = std::make_unique<TfrmDravelAbout>(this);
    credits->exec();
}

// ---- the director ---------------------------------------------------------------

TddStockModuleAbout::TddStockModuleAbout() : AboutForm(std::make_unique<TfrmStockModuleAbout>()) {}

TddStockModuleAbout::~TddStockModuleAbout() = default;

void TddStockModuleAbout::Fill(const ::framework::TVersion& version) {
    AboutForm->lblBuild->setText(version.BuildAsString());
    QString text = QStringLiteral("Version ") + version.VersionAsString();
    // Both notes can appear together, with the beta one first.
    if (version.PreRelease) text += QStringLiteral(" (beta)");
    if (version.Debug) text += QStringLiteral(" (DEBUG)");
    AboutForm->lblVersion->setText(text);
}

int TddStockModuleAbout::Display() {
    if (::framework::AppMgr && ::framework::AppMgr->VersionDirector) {
        Fill(*::framework::AppMgr->VersionDirector);
    } else {
        // Without an application manager or its version director, a default-built TVersion
        // supplies the texts, so the box can still be shown.
        const ::framework::TVersion own;
        Fill(own);
    }
    // The form outlives each showing, so a half-typed sequence from the last time would otherwise
    // carry over.
    AboutForm->KeyStep = 0;
    return AboutForm->exec() == QDialog::Accepted ? ::framework::bo::mrOK : ::framework::bo::mrCancel;
}

} // namespace modules::framework
