/*
 * Times the issue of a voucher batch into an archive of its own, and the printing of such a batch
 * into one PDF. The batch size alone names the archive, so an issue run as preparation leaves the
 * file that the print pass of the same size opens. Each issue first clears the archive and logos
 * of its size, then plans, appends and saves the logos. Both operations set Risultato::ms
 * themselves, which keeps clearing, drawing the logo and deleting the PDF out of the figure, and
 * both throw when the batch does not come out whole.
 */
#include "bench/MisureEmissione.h"

#include "archive/Archivio.h"
#include "archive/ArchivioFile.h"
#include "archive/LogoStore.h"
#include "emissione/EmissioneMultipla.h"
#include "emissione/PianoEmissione.h"
#include "printing/StampaLotto.h"
#include "support/SchedeProva.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <stdexcept>

namespace {

// A logo as firms have them: a 400 x 400 picture with some detail.
QImage logo()
{
    QImage image(400, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    // Forty nested ellipses, from radii 200 x 120 down to 5 x 3 at i = 39, each in another hue.
    for (int i = 0; i < 40; ++i) {
        p.setBrush(QColor::fromHsv((i * 37) % 360, 160, 220));
        p.drawEllipse(QPoint(200, 200), 200 - i * 5, 120 - i * 3);
    }
    p.setFont(QFont(QStringLiteral("Arial"), 40, QFont::Bold));
    p.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Ditta"));
    return image;
}

QString nomeLotto(int quanti) { return QStringLiteral("Lotto%1").arg(quanti); }

// Removes the archive of a batch and its logos.
void sgombra(const QString &nome, int quanti)
{
    QFile::remove(TArchivio::pathFor(nome));
    for (int i = 1; i <= quanti; ++i)
        QFile::remove(LogoStore::fileFor(nome, QString::number(i)));
}

PianoEmissione piano(int dipendenti, int quanti)
{
    QList<PianoEmissione::Voce> voci;
    for (int i = 0; i < dipendenti; ++i) {
        RigaDipendente d;
        d.riga = i + 2;
        d.dipendente = QStringLiteral("Dipendente %1").arg(i);
        d.via = QStringLiteral("Via Roma %1").arg(i);
        d.citta = QStringLiteral("Torino");
        d.cellulare = QStringLiteral("333%1").arg(1000000 + i);
        d.beneficiario = QStringLiteral("Ditta Esempio S.r.l.");
        voci.append({d, quanti});
    }
    return PianoEmissione(voci, SchedeProva::campiComuni(QStringLiteral("8")), 0);
}

// The batch as the window issues it: planned, appended, each voucher's logo.
Risultato emetti(int dipendenti, int quanti)
{
    const int totale = dipendenti * quanti;
    const QString nome = nomeLotto(totale);
    // Must come before the archive is opened: the check below expects the batch to start at
    // position 1.
    sgombra(nome, totale);
    const QImage immagine = logo();
    QElapsedTimer timer;
    timer.start();
    // Planning and opening the archive count as part of the wait; the logo above does not.
    const PianoEmissione p = piano(dipendenti, quanti);
    ArchivioFile archivio(TArchivio::pathFor(nome));
    const EmissioneMultipla::Esito esito = EmissioneMultipla::emetti(archivio, p, immagine);
    Risultato r;
    r.ms = timer.nsecsElapsed() / 1e6;
    if (esito.primaPosizione != 1 || esito.logoNonSalvati != 0)
        throw std::runtime_error("the batch was not issued whole");
    r.righe = totale;
    return r;
}

Risultato stampa(int quanti)
{
    const QString nome = nomeLotto(quanti);
    ArchivioFile archivio(TArchivio::pathFor(nome), nome);
    StampaLotto::Lotto lotto;
    lotto.archivio = &archivio;
    lotto.primaPosizione = 1;
    lotto.quanti = quanti;
    const QString pdf = TArchivio::pathFor(nome) + QStringLiteral(".pdf");
    QElapsedTimer timer;
    timer.start();
    if (!StampaLotto::scriviPdf(pdf, lotto))
        throw std::runtime_error("the batch was not printed");
    Risultato r;
    r.ms = timer.nsecsElapsed() / 1e6;
    r.righe = quanti;
    QFile::remove(pdf);
    return r;
}

}

Risultato emettiMille(const Contesto &) { return emetti(10, 100); }
Risultato emettiDiecimila(const Contesto &) { return emetti(100, 100); }
// 1 x 100 vouchers give Lotto100, the archive stampaCento opens; 10 x 100 give Lotto1000 for
// stampaMille.
void preparaStampaCento(const Contesto &) { emetti(1, 100); }
void preparaStampaMille(const Contesto &) { emetti(10, 100); }
Risultato stampaCento(const Contesto &) { return stampa(100); }
Risultato stampaMille(const Contesto &) { return stampa(1000); }
