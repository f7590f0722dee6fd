/*
 * Builds the about box as a plain widget: picture, title, version and description on top, OK and
 * System Info below. OK, and through SetDialogKeys also Enter and Esc, closes it with CloseScreen.
 * System Info starts the machine's system-information program as a separate process.
 */
#include "ui/shell/frmAbout.h"

#include "core/program/Messages.h"
#include "core/sessions/Shell.h"
#include "ui/shell/ShellWidgets.h"
#include "ui/widgets/ScreenHost.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>

namespace tiravo {

frmAbout::frmAbout(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(tr("About ") + AppTitle);
    WithoutCloseButton(this);

    Image1 = new QLabel;
    // A 72-pixel square drawn from the program's SVG icon.
    Image1->setPixmap(ProductPicture(72));
    Image1->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    Image1->setAccessibleName(tr("Product picture"));

    lblTitle = new QLabel(AppTitle);
    QFont titleFont = lblTitle->font();
    titleFont.setBold(true);
    titleFont.setPointSize(titleFont.pointSize() + 8);
    lblTitle->setFont(titleFont);
    lblVersion = new QLabel(tr("Version %1.%2.%3")
                                .arg(TIRAVO_VERSION_MAJOR)
                                .arg(TIRAVO_VERSION_MINOR)
                                .arg(TIRAVO_VERSION_PATCH));
    lblDescription = new QLabel(tr("Software "));
    Label3 = new QLabel(tr("for"));
    Label4 = new QLabel(tr("Multiplex Ticket Booking"));

    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    cmdOK = new QPushButton(tr("OK"));
    cmdSysInfo = new QPushButton(tr("&System Info..."));
    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::StartSysInfo);
    // Enter and Esc both close the box.
    SetDialogKeys(this, cmdOK, cmdOK);

    auto* text = new QVBoxLayout;
    text->addWidget(lblTitle);
    text->addWidget(lblVersion);
    text->addSpacing(10);
    text->addWidget(lblDescription);
    text->addWidget(Label3);
    text->addWidget(Label4);
    text->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(Image1);
    top->addSpacing(12);
    top->addLayout(text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdSysInfo);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addLayout(top);
    layout->addWidget(line);
    layout->addLayout(buttons);

    setTabOrder(cmdOK, cmdSysInfo);
    // Focus given to the box passes on to OK.
    setFocusProxy(cmdOK);
}

void frmAbout::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Centring and the initial focus happen on the first show only, so later shows neither
    // re-centre the box nor move the focus.
    if (!placed_) {
        placed_ = true;
        CentreOnMain(this);
        cmdOK->setFocus();
    }
}

void frmAbout::cmdOK_Click()
{
    CloseScreen(this);
}

void frmAbout::StartSysInfo()
{
    const QString program = FindSystemInfoProgram();
    // An empty program name and a failed start both end in the same message; startDetached leaves
    // a started program running apart from this one.
    if (program.isEmpty() || !QProcess::startDetached(program, {}))
        MsgBox(tr("System Information Is Unavailable At This Time"));
}

} // namespace tiravo
