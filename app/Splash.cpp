/*
 * Builds a dialog with a large picture on top and, below it, a link and a close button. The icon
 * and the text are wired to the same address, which webTarget reads from the program settings;
 * closing goes through reject.
 */
#include "app/Splash.h"

#include "program/ProgramSettings.h"
#include "app/Guida.h"
#include "app/PictureButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QString TfrmSplash::webTarget() { return ProgramSettings::makerSite(); }

TfrmSplash::TfrmSplash(QWidget *owner) : DialogWindow(owner)
{
    setWindowTitle(QStringLiteral(" Velmora - Velmora Software, tutti i diritti riservati"));
    setGradient(Qt::white, QColor(0x3A, 0x34, 0x30));
    centreOnOwner(true);

    imgLogo = new QLabel(this);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setPixmap(renderPicture(QStringLiteral(":/app/images/splash.svg"), QSize(560, 300)));
    imgLogo->setFixedSize(560, 300);

    imgWeb = new PictureButton(QStringLiteral(":/app/images/web.svg"), QSize(28, 28), this);
    imgWeb->setObjectName(QStringLiteral("imgWeb"));
    // Built without a picture because it shows text; its size is left to the layout instead of
    // being fixed by setPicture.
    lnkWeb = new PictureButton(this);
    lnkWeb->setObjectName(QStringLiteral("lnkWeb"));
    lnkWeb->setText(webTarget());
    lnkWeb->setFont(QFont(QStringLiteral("Verdana"), 10));
    // The link sits on the dark end of the background: a white plate keeps it readable.
    lnkWeb->setAutoFillBackground(true);
    lnkWeb->setContentsMargins(6, 2, 6, 2);
    btnChiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    btnChiudi->setObjectName(QStringLiteral("btnChiudi"));
    btnChiudi->setMinimumSize(110, 32);
    // Buttons in a dialog are auto-default unless told otherwise, and Enter would then press this
    // one.
    btnChiudi->setAutoDefault(false);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(imgWeb);
    bottom->addWidget(lnkWeb);
    bottom->addStretch(1);
    bottom->addWidget(btnChiudi);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(14);
    column->addWidget(imgLogo, 0, Qt::AlignHCenter);
    column->addLayout(bottom);

    // The address is read again whenever this function is called; the text shown keeps the value
    // it had at construction.
    wireShellLink(lnkWeb, imgWeb, [] { return webTarget(); });
    connect(btnChiudi, &QPushButton::clicked, this, &TfrmSplash::btnChiudiClick);
}

void TfrmSplash::btnChiudiClick() { reject(); }
