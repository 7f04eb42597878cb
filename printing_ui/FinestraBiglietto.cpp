/*
 * Builds the small window that prints or previews the current voucher and carries out that action.
 * The constructor lays out a white panel with title, picture and description, a hidden wait notice
 * and two buttons, taking the differences between the two uses from a table of texts chosen by the
 * Scopo. Pressing the action button shows the notice; the click then reads the card, fills the
 * template, adds the verification code, prepares the pages and hands them to the function in the
 * same table. Failures become a warning, and the window closes afterwards either way.
 */
#include "printing_ui/FinestraBiglietto.h"

#include "app/PictureButton.h"
#include "archive/ArchivioSchede.h"
#include "platform/Errors.h"
#include "text/LocaleSettings.h"
#include "platform/PrintQueue.h"
#include "platform_ui/ReportPrinting.h"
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

// What the print and the preview window each say, picture and do.
struct Testi {
    // The two tables below are filled by position, and the first seven fields are all strings:
    // swapping two of them would still compile and put the wrong text in the wrong place.
    QString caption;
    QString titolo;
    QString descrizione;
    QString picture;
    QString azione;
    // The object name of the illustration on the white panel.
    QString illustrazione;
    // The warning when the page is neither printed nor shown.
    QString fallimento;
    // A plain function pointer, so an entry can be a function or a lambda without captures; the
    // window is passed in as parent for that reason.
    void (*esegui)(QWidget *parent, const Report::Prepared &pagina);
};

// Both tables are built on the first call and live until the program ends, so callers may keep the
// reference. A Scopo other than Stampa gets the preview table.
const Testi &testiDi(FinestraBiglietto::Scopo scopo)
{
    static const Testi stampa{
        QStringLiteral(" Stampa buono pasto"), QStringLiteral("Stampa documento"),
        QStringLiteral("Questa operazione stampa su carta il documento con i dati inseriti nei campi di "
                       "testo.\n\nPremere Stampa per avviare la stampa oppure Annulla per rinunciare."),
        QStringLiteral(":/printing_ui/images/stampa.svg"), QStringLiteral("Stampa"), QStringLiteral("imgLogo01"),
        QStringLiteral("Attenzione: la stampa non \u00E8 andata a buon fine."),
        // Cancelling the dialog is no failure: the window just closes.
        [](QWidget *parent, const Report::Prepared &pagina) { Report::printWithDialog(parent, pagina); }};
    static const Testi anteprima{
        QStringLiteral(" Anteprima di stampa"), QStringLiteral("Anteprima di stampa"),
        QStringLiteral("Questa operazione mostra in anteprima i dati cos\u00EC come verranno stampati.\n\nFare "
                       "clic su Mostra anteprima per vedere il documento a video prima di stamparlo su carta."),
        QStringLiteral(":/printing_ui/images/anteprima.svg"), QStringLiteral("Mostra anteprima"),
        QStringLiteral("imgStampante"),
        QStringLiteral("Attenzione: la visualizzazione dell'anteprima di stampa non \u00E8 andata a buon fine."),
        Report::preview};
    return scopo == FinestraBiglietto::Scopo::Stampa ? stampa : anteprima;
}

QPushButton *button(const QString &text, const QRect &geometry, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setFont(verdana(9));
    b->setCursor(Qt::PointingHandCursor);
    b->setGeometry(geometry);
    // Otherwise Qt would let Enter press the button in a dialog merely because it is an
    // auto-default one.
    b->setAutoDefault(false);
    return b;
}

}

FinestraBiglietto::FinestraBiglietto(QWidget *owner, Postazione &postazione_, Scopo scopo)
    : DialogWindow(owner), repBiglietto(CreaModelloBiglietto()), postazione(postazione_), m_scopo(scopo)
{
    const Testi &testi = testiDi(scopo);
    // Closes through its two buttons only.
    setEscapeCloses(false);
    FormCreate();
    setWindowTitle(testi.caption);
    setFixedSize(364, 287);

    shpSfondo = new QWidget(this);
    shpSfondo->setObjectName(QStringLiteral("shpSfondo"));
    shpSfondo->setGeometry(18, 18, 326, 214);
    // A plain child widget does not paint its palette's window colour unless this is set; without
    // it the panel would not turn white.
    shpSfondo->setAutoFillBackground(true);
    QPalette white = shpSfondo->palette();
    white.setColor(QPalette::Window, Qt::white);
    shpSfondo->setPalette(white);

    auto *illustrazione = new QWidget(shpSfondo);
    // No member holds this widget, so the object name is the way to find it from outside:
    // imgLogo01 when printing, imgStampante when previewing.
    illustrazione->setObjectName(testi.illustrazione);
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

    // Created after the illustration and with the same parent, so it lies on top of it. Its strip
    // starts at 184, below the description, which ends at 54 + 124 = 178, and the panel's 214
    // leave room for its 24.
    lblAttendere = new QLabel(QStringLiteral("Elaborazione in corso. Attendere..."), shpSfondo);
    lblAttendere->setObjectName(QStringLiteral("lblAttendere"));
    lblAttendere->setFont(verdana(10, false, true));
    lblAttendere->setStyleSheet(QStringLiteral("color: #dc143c; background: white;"));
    lblAttendere->setAlignment(Qt::AlignCenter);
    lblAttendere->setGeometry(0, 184, 326, 24);
    lblAttendere->hide();

    btnAnnulla = button(QStringLiteral("Annulla"), QRect(18, 245, 120, 30), this);
    // The button ends 18 from the right edge, as Annulla starts 18 from the left: 364 - 18 - 150 =
    // 196.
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
    // Painted at once, because the event loop gets no chance to do it while the click handler is
    // busy building the page.
    lblAttendere->repaint();
}

// Follows the same steps as StampaLotto::foglio: portrait, fill, verification code, prepare. A
// change to one must be made in the other, or a voucher printed alone would differ from the same
// one in a batch.
void FinestraBiglietto::btnStampaClick()
{
    const Testi &testi = testiDi(m_scopo);
    const auto avvisa = [this](const QString &testo) {
        lblAttendere->hide();
        Ui::warning(this, testo);
    };
    try {
        lblAttendere->show();
        lblAttendere->repaint();
        repBiglietto.setOrientation(QPageLayout::Portrait);
        // The card is read at the click, not when the window opens.
        const DatiBiglietto dati = postazione.bigliettoCorrente();
        RiempiBiglietto(repBiglietto, dati);
        // The verification code, when the firm prints it, names the saved record.
        StampaVerifica::aggiungiSeRichiesto(
            repBiglietto, {postazione.archivio().nome(), postazione.posizioneScheda(),
                           dati.numero, dati.valore, dati.fineValidita});
        const Report::Prepared pagina = Report::prepare(repBiglietto);
        lblAttendere->hide();
        // Runs inside the try, so errors from the dialog, the file or the print job reach the
        // handlers below as well. The notice is hidden first, so it does not stay behind the
        // dialog or preview.
        testi.esegui(this, pagina);
    } catch (const CodiceNonStampabile &e) {
        // This message is shown by itself, without the general failure text. The handler for
        // std::exception must remain last, as it would take whatever derives from it.
        avvisa(e.message());
    } catch (const IoError &e) {
        // The PDF file could not be written: the user reads why.
        avvisa(testi.fallimento + QLatin1Char('\n') + e.message());
    } catch (const PrintJobFailed &e) {
        // The service took the job and then failed it: the user reads why.
        avvisa(testi.fallimento + QLatin1Char('\n') + e.message());
    } catch (const std::exception &) {
        avvisa(testi.fallimento);
    }
    // Reached after a warning too, so an accepted window does not tell its caller that the voucher
    // was printed or shown.
    accept();
}

void FinestraBiglietto::btnAnnullaClick() { reject(); }
