/*
 * Builds the start page and turns clicks on its icons and tiles into the next step of the program.
 * The constructor stacks a top band, two tiles and a bottom band in a panel of fixed width, then
 * sets up keyboard use and connects the picture buttons to their slots. Information and notice
 * open as dialogs over the page, while the two tiles ask the navigator for another window and hide
 * this one. The exit icon and closing the page both end the program.
 */
#include "app/Avvio.h"

#include "program/ProgramSettings.h"
#include "app/DepositoScelto.h"
#include "app/Guida.h"
#include "app/Info.h"
#include "app/OpenURL.h"
#include "app/Navigatore.h"
#include "app/PictureButton.h"
#include "app/Splash.h"
#include "archives_ui/BackupRipristino.h"
#include "text/LocaleSettings.h"
#include "platform_ui/Ui.h"
#include "platform_ui/FasciaBlu.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// White rounded box used for the bands and the tiles. The name in the selector keeps the style off
// the labels inside, which are QFrames as well and would otherwise match.
QFrame *whiteBox(QWidget *parent, const QString &name)
{
    auto *box = new QFrame(parent);
    box->setObjectName(name);
    box->setStyleSheet(QStringLiteral("QFrame#%1 { background: white; border-radius: 6px; }").arg(name));
    return box;
}

// A PictureButton that shows text in place of a picture, so a tile's caption can be clicked just
// like the image above it.
PictureButton *labelBar(const QString &text, QWidget *parent)
{
    auto *bar = new PictureButton(parent);
    bar->setText(text);
    bar->setFixedSize(300, 44);
    bar->setStyleSheet(FasciaBlu::stile(QStringLiteral("'Verdana', 'DejaVu Sans'"), 16));
    return bar;
}

}

TfrmAvvio::TfrmAvvio()
{
    LocaleSettings::apply();
    setWindowTitle(QStringLiteral(" Velmora"));
    setWindowIcon(QIcon(QStringLiteral(":/app/images/icona.svg")));
    setMaximisedPage(true);
    setGradient(QColor(0x46, 0x82, 0xB4), Qt::white);

    auto *panContainer = new QWidget(this);
    panContainer->setObjectName(QStringLiteral("panContainer"));
    // Wide enough for the subtitle on one line.
    panContainer->setFixedWidth(960);
    auto *column = new QVBoxLayout(panContainer);
    column->setSpacing(16);

    // Top band: information, title and subtitle, help.
    QFrame *shpTop = whiteBox(panContainer, QStringLiteral("shpTop"));
    auto *top = new QHBoxLayout(shpTop);
    imgInfo = new PictureButton(QStringLiteral(":/app/images/info.svg"), QSize(48, 48), shpTop);
    imgInfo->setToolTip(QStringLiteral("Informazioni su Velmora"));
    imgGuida = new PictureButton(QStringLiteral(":/app/images/guida.svg"), QSize(48, 48), shpTop);
    imgGuida->setToolTip(QStringLiteral("Guida"));
    // Title, subtitle and store label share one column; its stretch of 1 further down pushes the
    // icons to the two ends of the band.
    auto *titles = new QVBoxLayout;
    auto *icoTitolo01 = new QLabel(QStringLiteral("Velmora"), shpTop);
    icoTitolo01->setAlignment(Qt::AlignCenter);
    icoTitolo01->setStyleSheet(QStringLiteral(
        "color: #b22222; font-family: 'Arial', 'Liberation Sans'; font-size: 34pt; font-weight: bold;"));
    auto *imgSottotitolo = new QLabel(
        QStringLiteral("Emissione di buoni pasto con il logo della propria ditta, "
                       "intestati ai dipendenti, per aziende di qualsiasi genere"),
        shpTop);
    imgSottotitolo->setObjectName(QStringLiteral("imgSottotitolo"));
    imgSottotitolo->setAlignment(Qt::AlignCenter);
    imgSottotitolo->setStyleSheet(QStringLiteral(
        "color: #2e4f73; font-family: 'Verdana', 'DejaVu Sans'; font-size: 10pt; font-style: italic;"));
    titles->addWidget(icoTitolo01);
    titles->addWidget(imgSottotitolo);
    // Which store the archives are in, when it is not the program folder.
    lblDeposito = new QLabel(DepositoScelto::indicazione(), shpTop);
    lblDeposito->setObjectName(QStringLiteral("lblDeposito"));
    lblDeposito->setAlignment(Qt::AlignCenter);
    lblDeposito->setStyleSheet(QStringLiteral(
        "color: #1f4e79; font-family: 'Verdana', 'DejaVu Sans'; font-size: 10pt; font-weight: bold;"));
    // An empty text means there is nothing to tell, and a hidden label takes no room in the
    // layout. The text is read once, here, so the label does not follow a later change of the
    // store.
    lblDeposito->setVisible(!lblDeposito->text().isEmpty());
    titles->addWidget(lblDeposito);
    top->addWidget(imgInfo, 0, Qt::AlignTop);
    top->addLayout(titles, 1);
    imgBackup = new PictureButton(QStringLiteral(":/app/images/backup.svg"), QSize(48, 48), shpTop);
    imgBackup->setObjectName(QStringLiteral("imgBackup"));
    imgBackup->setToolTip(QStringLiteral("Backup e ripristino"));
    // Done here because this icon is not in the list of keyboard buttons near the end of the
    // constructor.
    imgBackup->setKeyboardReachable();
    top->addWidget(imgBackup, 0, Qt::AlignTop);
    // The order on screen follows these calls and not the order of creation: the guide was created
    // before the backup icon but stands to its right.
    top->addWidget(imgGuida, 0, Qt::AlignTop);
    column->addWidget(shpTop);

    // The two tiles.
    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(24);
    // Builds one tile with its picture above its caption bar. The new buttons are returned through
    // the two pointers, so the members are set when the connections are made. The captured locals
    // limit its use to this constructor.
    auto makeTile = [&](const QString &name, const QString &picture, const QString &caption,
                        PictureButton **image, PictureButton **button) {
        QFrame *tile = whiteBox(panContainer, name);
        auto *box = new QVBoxLayout(tile);
        box->setContentsMargins(20, 20, 20, 20);
        *image = new PictureButton(picture, QSize(240, 240), tile);
        *button = labelBar(caption, tile);
        box->addWidget(*image, 0, Qt::AlignHCenter);
        box->addSpacing(12);
        box->addWidget(*button, 0, Qt::AlignHCenter);
        tiles->addWidget(tile);
    };
    makeTile(QStringLiteral("shpApp01"), QStringLiteral(":/app/images/pranzo.svg"),
             QStringLiteral("Creazione archivi"), &imgApp01, &btnApp01);
    makeTile(QStringLiteral("shpApp02"), QStringLiteral(":/app/images/buoni.svg"),
             QStringLiteral("Emissione buoni"), &imgApp02, &btnApp02);
    column->addLayout(tiles);

    // Bottom band: notice, web site, exit.
    QFrame *shpBottom = whiteBox(panContainer, QStringLiteral("shpBottom"));
    auto *bottom = new QHBoxLayout(shpBottom);
    imgCopyright = new PictureButton(QStringLiteral(":/app/images/copyright.svg"), QSize(28, 28), shpBottom);
    imgCopyright->setToolTip(QStringLiteral("Velmora"));
    imgSito = new PictureButton(shpBottom);
    // The address shown comes from the same call that imgSitoClick opens, so the text and the page
    // visited agree.
    imgSito->setText(QStringLiteral("Velmora \u2013 software per ditte e uffici \u2013 ")
                     + ProgramSettings::makerSite());
    imgSito->setStyleSheet(QStringLiteral("color: #00008b; font-family: 'Verdana', 'DejaVu Sans'; font-size: 10pt;"));
    imgEsci = new PictureButton(QStringLiteral(":/app/images/esci.svg"), QSize(28, 28), shpBottom);
    imgEsci->setToolTip(QStringLiteral("Esci"));
    bottom->addWidget(imgCopyright);
    // The site text takes the spare width, which keeps the notice icon at the left end and the
    // exit icon at the right.
    bottom->addWidget(imgSito, 1);
    bottom->addWidget(imgEsci);
    column->addWidget(shpBottom);

    auto *outer = new QGridLayout(this);
    // Centring keeps the panel at its 960 pixels instead of stretching it, and the window's
    // gradient shows around it on larger screens.
    outer->addWidget(panContainer, 0, 0, Qt::AlignCenter);

    // Keyboard users Tab between the tiles and the icons and press Space; the
    // first tile has the focus when the window first comes up.
    for (PictureButton *b : {imgInfo, imgGuida, btnApp01, btnApp02, imgCopyright, imgSito, imgEsci})
        b->setKeyboardReachable();
    // Makes Tab go straight from one caption bar to the other. The tile pictures are left out of
    // the list above because each bar already does the same as its picture.
    setTabOrder(btnApp01, btnApp02);
    btnApp01->setFocus();

    connect(imgInfo, &PictureButton::clicked, this, &TfrmAvvio::imgInfoClick);
    connect(imgGuida, &PictureButton::clicked, this, &TfrmAvvio::imgGuidaClick);
    // Picture and bar of a tile share one slot, so a click on either has the same effect; a change
    // to one connection belongs in the other too.
    connect(imgApp01, &PictureButton::clicked, this, &TfrmAvvio::appCreazioneClick);
    connect(btnApp01, &PictureButton::clicked, this, &TfrmAvvio::appCreazioneClick);
    connect(imgApp02, &PictureButton::clicked, this, &TfrmAvvio::appEmissioneClick);
    connect(btnApp02, &PictureButton::clicked, this, &TfrmAvvio::appEmissioneClick);
    connect(imgSito, &PictureButton::clicked, this, &TfrmAvvio::imgSitoClick);
    connect(imgCopyright, &PictureButton::clicked, this, &TfrmAvvio::imgCopyrightClick);
    connect(imgEsci, &PictureButton::clicked, this, &TfrmAvvio::imgEsciClick);
    connect(imgBackup, &PictureButton::clicked, this, &TfrmAvvio::imgBackupClick);
}

void TfrmAvvio::imgInfoClick()
{
    // The dialog is a local object with this page as parent, so it is destroyed as soon as the
    // slot ends and nothing of it is kept between two openings.
    TfrmInfo dlg(this);
    Ui::exec(&dlg);
}

void TfrmAvvio::imgGuidaClick() { ApriGuida(this, HelpTopic::UnoSguardo); }

void TfrmAvvio::imgCopyrightClick()
{
    // The splash window doubles as the notice: here it is run as a dialog on request.
    TfrmSplash dlg(this);
    Ui::exec(&dlg);
}

void TfrmAvvio::appCreazioneClick()
{
    // The other window is asked for first and the page hides afterwards. Hiding keeps the page
    // alive, whereas closing it would end the program through FormClose.
    navigatore().mostraCreaArchivio();
    hide();
}

void TfrmAvvio::appEmissioneClick()
{
    // Same order as for the other tile: request the window, then hide.
    navigatore().mostraApriArchivio();
    hide();
}

void TfrmAvvio::imgSitoClick() { TMisc::Open(ProgramSettings::makerSite()); }

void TfrmAvvio::imgBackupClick() { ApriBackup(this); }

// Leaves without closing the page itself; the navigator is in charge of ending the program.
void TfrmAvvio::imgEsciClick() { navigatore().terminaProgramma(); }

bool TfrmAvvio::FormClose()
{
    // Needed because the application turns off quitting on the last closed window: without this
    // call the page would disappear while the event loop kept running.
    navigatore().terminaProgramma();
    return true;
}
