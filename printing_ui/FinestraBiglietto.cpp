#include "printing_ui/FinestraBiglietto.h"

#include "app/PictureButton.h"
#include "archive/ArchivioSchede.h"
#include "platform/Errors.h"
#include "text/LocaleSettings.h"
#include "platform/PrintQueue.h"
#include "platform_ui/Ui.h"
#include "printing/ModelloBiglietto.h"
#include "app/Postazione.h"
#include "verifica/StampaVerifica.h"

#include <QLabel>
#include <QPushButton>
#include <exception>

namespace {

QFont verdana(double points, bool bold = false, bool italic = false)
{
    QFont font(QStringLiteral("Verdana"));
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

QPushButton *button(const QString &text, const QRect &geometry, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setFont(verdana(9));
    b->setCursor(Qt::PointingHandCursor);
    b->setGeometry(geometry);
    b->setAutoDefault(false);
    return b;
}

}

FinestraBiglietto::FinestraBiglietto(QWidget *owner, Postazione &postazione_, const Testi &testi)
    : DialogWindow(owner), repBiglietto(CreaModelloBiglietto()), postazione(postazione_)
{
    // Closes through its two buttons only.
    setEscapeCloses(false);
    FormCreate();
    setWindowTitle(testi.caption);
    setFixedSize(364, 287);

    shpSfondo = new QWidget(this);
    shpSfondo->setObjectName(QStringLiteral("shpSfondo"));
    shpSfondo->setGeometry(18, 18, 326, 214);
    shpSfondo->setAutoFillBackground(true);
    QPalette white = shpSfondo->palette();
    white.setColor(QPalette::Window, Qt::white);
    shpSfondo->setPalette(white);

    illustrazione = new QWidget(shpSfondo);
    illustrazione->setGeometry(0, 0, 326, 214);
    auto *titolo = new QLabel(testi.titolo, illustrazione);
    titolo->setFont(verdana(13, true));
    titolo->setStyleSheet(QStringLiteral("color: #2f5f8a;"));
    titolo->setGeometry(14, 10, 298, 28);
    auto *linea = new QWidget(illustrazione);
    linea->setGeometry(14, 40, 298, 2);
    linea->setStyleSheet(QStringLiteral("background: #ffa500;"));
    auto *figura = new QLabel(illustrazione);
    figura->setPixmap(renderPicture(testi.picture, QSize(132, 110)));
    figura->setGeometry(10, 54, 132, 110);
    auto *parole = new QLabel(testi.descrizione, illustrazione);
    parole->setFont(verdana(8));
    parole->setStyleSheet(QStringLiteral("color: #333333;"));
    parole->setWordWrap(true);
    parole->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    parole->setGeometry(152, 54, 162, 124);

    lblAttendere = new QLabel(QStringLiteral("Elaborazione in corso. Attendere..."), shpSfondo);
    lblAttendere->setObjectName(QStringLiteral("lblAttendere"));
    lblAttendere->setFont(verdana(10, false, true));
    lblAttendere->setStyleSheet(QStringLiteral("color: #dc143c; background: white;"));
    lblAttendere->setAlignment(Qt::AlignCenter);
    lblAttendere->setGeometry(0, 184, 326, 24);
    lblAttendere->hide();

    btnAnnulla = button(QStringLiteral("Annulla"), QRect(18, 245, 120, 30), this);
    btnStampa = button(testi.azione, QRect(364 - 18 - 150, 245, 150, 30), this);
    connect(btnStampa, &QPushButton::pressed, this, &FinestraBiglietto::btnStampaMouseDown);
    connect(btnStampa, &QPushButton::clicked, this, &FinestraBiglietto::btnStampaClick);
    connect(btnAnnulla, &QPushButton::clicked, this, &FinestraBiglietto::btnAnnullaClick);
}

void FinestraBiglietto::FormCreate() { LocaleSettings::apply(); }

void FinestraBiglietto::btnStampaMouseDown()
{
    // The page takes a moment to build; say so before the click is handled.
    lblAttendere->show();
    lblAttendere->repaint();
}

void FinestraBiglietto::btnStampaClick()
{
    try {
        lblAttendere->show();
        lblAttendere->repaint();
        repBiglietto.setOrientation(QPageLayout::Portrait);
        const DatiBiglietto dati = postazione.bigliettoCorrente();
        RiempiBiglietto(repBiglietto, dati);
        // The verification code, when the firm prints it, names the saved record.
        StampaVerifica::aggiungiSeRichiesto(
            repBiglietto, {postazione.archivio().nome(), postazione.posizioneScheda(),
                           dati.numero, dati.valore, dati.fineValidita});
        const Report::Prepared pagina = Report::prepare(repBiglietto);
        lblAttendere->hide();
        Esegui(pagina);
    } catch (const CodiceNonStampabile &e) {
        lblAttendere->hide();
        Ui::warning(this, e.message());
    } catch (const IoError &e) {
        // The PDF file could not be written: the user reads why.
        lblAttendere->hide();
        Ui::warning(this, MessaggioFallimento() + QLatin1Char('\n') + e.message());
    } catch (const PrintJobFailed &e) {
        // The service took the job and then failed it: the user reads why.
        lblAttendere->hide();
        Ui::warning(this, MessaggioFallimento() + QLatin1Char('\n') + e.message());
    } catch (const std::exception &) {
        lblAttendere->hide();
        Ui::warning(this, MessaggioFallimento());
    }
    accept();
}

void FinestraBiglietto::btnAnnullaClick() { reject(); }
