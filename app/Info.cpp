/*
 * Builds the information window: a heading, two notes with pictures, a close button and a mail
 * link below the panel. The constructor lays everything out once, taking the notes from a local
 * helper and the link behaviour from wireShellLink. A click on the link passes the text of
 * mailTarget() to TMisc::Open, which turns it into a URL.
 */
#include "app/Info.h"

#include "program/ProgramSettings.h"
#include "app/Guida.h"
#include "app/PictureButton.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A picture beside a few lines of text, as the window's two notes are drawn.
QLabel *note(QWidget *parent, const QString &name, const QString &picture, const QString &text,
             QHBoxLayout **rowOut)
{
    // The row has no parent yet. It goes back through rowOut, and the caller must add it to a
    // layout, which then owns it.
    auto *row = new QHBoxLayout;
    auto *icon = new QLabel(parent);
    icon->setPixmap(renderPicture(picture, QSize(40, 40)));
    icon->setFixedSize(40, 40);
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setFont(QFont(QStringLiteral("Verdana"), 9));
    label->setStyleSheet(QStringLiteral("color: #1f2f40;"));
    // Aligned to the top, so the picture stays beside the first line when the text wraps over
    // several.
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addSpacing(8);
    row->addWidget(label, 1);
    *rowOut = row;
    // Returns the text label and not the picture, so imgUtente and imgWarning point to the labels
    // holding the words.
    return label;
}

}

QString TfrmInfo::mailTarget()
{
    // The enclosing quotes are part of the format: TMisc::target removes one pair and only then
    // looks for the mailto: prefix. Spaces in subject and body are left unescaped, which works
    // because that function parses the link with QUrl::TolerantMode. A change to the prefix would
    // make the text be taken for a local file.
    return QStringLiteral("\"mailto:") + ProgramSettings::makerEmail()
           + QStringLiteral("?subject=") + QStringLiteral("Software Velmora")
           + QStringLiteral("&body=")
           + QStringLiteral("Salve, desidererei avere le seguenti informazioni sul software in oggetto:")
           + QStringLiteral("\"");
}

TfrmInfo::TfrmInfo(QWidget *owner) : DialogWindow(owner)
{
    setWindowTitle(QStringLiteral(" Informazioni su Velmora"));
    setGradient(QColor(0x46, 0x82, 0xB4), Qt::white);
    // Centred on the primary screen, whatever the position of the owner.
    centreOnOwner(false);

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("panContainer"));
    // The fixed width gives the word-wrapped notes a line length to break at; with margins of 16
    // on each side, 488 pixels remain for the column.
    panel->setFixedWidth(520);
    // An alpha of 170 out of 255 is about two thirds opaque, so the window's gradient shows
    // through. The rule names the object because shpSfondo and the labels are QFrames too and
    // would otherwise take the same background.
    panel->setStyleSheet(QStringLiteral(
        "QFrame#panContainer { background: rgba(255,255,255,170); border-radius: 8px; }"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    shpSfondo = new QFrame(panel);
    shpSfondo->setObjectName(QStringLiteral("shpSfondo"));
    shpSfondo->setStyleSheet(QStringLiteral("QFrame#shpSfondo { background: white; border-radius: 6px; }"));
    auto *heading = new QHBoxLayout(shpSfondo);
    heading->setContentsMargins(12, 10, 12, 10);
    imgLogo = new QLabel(shpSfondo);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setPixmap(renderPicture(QStringLiteral(":/app/images/icona.svg"), QSize(64, 64)));
    auto *name = new QLabel(QStringLiteral("Velmora"), shpSfondo);
    name->setStyleSheet(QStringLiteral(
        "color: #2e4f73; font-family: 'Arial'; font-size: 26pt; font-weight: bold;"));
    auto *what = new QLabel(QStringLiteral("Emissione di buoni pasto"), shpSfondo);
    what->setStyleSheet(QStringLiteral("color: #5a6b7c; font-family: 'Verdana'; font-size: 10pt;"));
    auto *names = new QVBoxLayout;
    names->addWidget(name);
    names->addWidget(what);
    heading->addWidget(imgLogo);
    heading->addSpacing(12);
    heading->addLayout(names, 1);
    column->addWidget(shpSfondo);

    lblTitolo = new QLabel(QStringLiteral("Velmora versione 1.0"), panel);
    lblTitolo->setObjectName(QStringLiteral("lblTitolo"));
    lblTitolo->setFont(QFont(QStringLiteral("Arial"), 14, QFont::Bold));
    QPalette titlePalette = lblTitolo->palette();
    titlePalette.setColor(QPalette::WindowText, QColor(0xDC, 0x14, 0x3C));
    lblTitolo->setPalette(titlePalette);
    column->addWidget(lblTitolo);

    // One variable serves both notes in turn. Each row must be added to the column before the next
    // call of note() overwrites the pointer, or that row would never be laid out.
    QHBoxLayout *row = nullptr;
    imgUtente = note(panel, QStringLiteral("imgUtente"), QStringLiteral(":/app/images/utente.svg"),
                     QStringLiteral("Software per l'emissione di buoni pasto numerati, con il logo della "
                                    "propria ditta, intestati ai dipendenti. Tutti i dati restano nella "
                                    "cartella del programma."),
                     &row);
    column->addLayout(row);
    imgWarning = note(panel, QStringLiteral("imgWarning"), QStringLiteral(":/app/images/avviso.svg"),
                      QStringLiteral("Questo programma è tutelato dalle leggi sul diritto d'autore. La "
                                     "riproduzione o la distribuzione non autorizzata, anche parziale, è "
                                     "vietata."),
                      &row);
    column->addLayout(row);

    btnChiudi = new QPushButton(QStringLiteral("Chiudi"), panel);
    btnChiudi->setObjectName(QStringLiteral("btnChiudi"));
    btnChiudi->setMinimumSize(110, 32);
    // Keeps Enter from pressing Chiudi, which QDialog would otherwise allow as an auto-default
    // button.
    btnChiudi->setAutoDefault(false);
    column->addWidget(btnChiudi, 0, Qt::AlignRight);

    auto *mail = new QHBoxLayout;
    // The mail icon and link are children of the dialog and not of the panel, so they stand on the
    // gradient below it.
    imgEmail = new PictureButton(QStringLiteral(":/app/images/email.svg"), QSize(28, 28), this);
    imgEmail->setObjectName(QStringLiteral("imgEmail"));
    lnkWeb = new PictureButton(this);
    lnkWeb->setObjectName(QStringLiteral("lnkWeb"));
    lnkWeb->setText(ProgramSettings::makerEmail());
    lnkWeb->setFont(QFont(QStringLiteral("Verdana"), 10));
    mail->addWidget(imgEmail);
    mail->addWidget(lnkWeb);
    mail->addStretch(1);

    // Installed on the dialog itself, so it sets the window's size: the panel at its fixed width,
    // then the mail row under it.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 20, 20, 14);
    outer->addWidget(panel, 0, Qt::AlignHCenter);
    outer->addSpacing(6);
    outer->addLayout(mail);

    // mailTarget() is static, so the lambda captures nothing from the window; it runs at each
    // click.
    wireShellLink(lnkWeb, imgEmail, [] { return mailTarget(); });
    connect(btnChiudi, &QPushButton::clicked, this, &TfrmInfo::btnChiudiClick);
}

// Closes with the Rejected result, as Esc does.
void TfrmInfo::btnChiudiClick() { reject(); }
