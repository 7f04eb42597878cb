/*
 * Prints a run of consecutive archive records, either on a paged device or into one PDF file. The
 * records come in blocks; for each one the logo is fetched, a fresh template is filled and
 * prepared, and its pages are painted before the next voucher is begun. The PDF route only sets up
 * a writer and then runs the same painting loop, so paper and file give the same sheets. Progress
 * counts vouchers, not pages, and a refusal from the progress callback ends the run with false
 * instead of an exception.
 */
#include "printing/StampaLotto.h"

#include "archive/ArchivioSchede.h"
#include "platform/Errors.h"
#include "platform/DocumentoControllato.h"
#include "report/ReportRenderer.h"
#include "text/TextRules.h"
#include "verifica/StampaVerifica.h"

#include <QPainter>
#include <QPdfWriter>

#include <memory>
#include <stdexcept>

namespace StampaLotto {

namespace {

// Records read per opening of the archive: the archive is not held open
// while sheets are painted, and memory stays that of one block.
constexpr int kBlocco = 256;

// Positions da to da + quanti - 1 are read as they come, so the caller must keep them within the
// run. The archive is closed before the list goes back, and painting works on the copies in
// memory.
QList<TScheda> leggiBlocco(ArchivioSchede &archivio, int da, int quanti)
{
    QList<TScheda> schede;
    schede.reserve(quanti);
    AperturaArchivio aperto(archivio);
    for (int i = 0; i < quanti; ++i)
        schede.append(archivio.leggiScheda(da + i));
    aperto.chiudi();
    return schede;
}

// A batch shares one logo's bytes: decoded once for all the vouchers that
// have the same.
class Loghi
{
public:
    Loghi(ArchivioSchede &archivio, const QImage &vuoto) : m_archivio(archivio), m_vuoto(vuoto) {}

    // Only the last logo is remembered, which pays off for neighbours: logos A, A, B, A are loaded
    // three times, not four. The bytes are still fetched for each voucher, since they are what is
    // compared. A logo that fails to load is remembered as the empty one.
    QImage per(int posizione)
    {
        const QByteArray bytes = m_archivio.datiLogo(posizione);
        if (bytes.isEmpty() || bytes != m_bytes) {
            QImage image;
            const QImage logo = m_archivio.caricaLogo(posizione, &image) ? image : m_vuoto;
            // A store that does not give the bytes decodes each.
            if (bytes.isEmpty())
                return logo;
            // Both are set only after loading has returned: if it throws, the remembered bytes
            // still belong to the remembered image.
            m_immagine = logo;
            m_bytes = bytes;
        }
        return m_immagine;
    }

private:
    ArchivioSchede &m_archivio;
    QImage m_vuoto;
    QByteArray m_bytes;
    QImage m_immagine;
};

}

DatiBiglietto datiDaScheda(const TScheda &scheda, const QImage &logo)
{
    auto testo = [&scheda](int campo) { return TextRules::trimmed(scheda[campo]); };
    DatiBiglietto dati;
    dati.logo = logo;
    dati.numero = testo(TScheda::Numero);
    dati.inizioValidita = testo(TScheda::InizioValidita);
    dati.valore = testo(TScheda::Valore);
    dati.luogo = testo(TScheda::Luogo);
    dati.fineValidita = testo(TScheda::FineValidita);
    dati.beneficiario = testo(TScheda::Beneficiario);
    dati.condizioni = testo(TScheda::Condizioni);
    return dati;
}

Report::Prepared foglio(const TScheda &scheda, int posizione, const QString &nomeArchivio, const QImage &logo)
{
    Report::Template rep = CreaModelloBiglietto();
    rep.setOrientation(QPageLayout::Portrait);
    const DatiBiglietto dati = datiDaScheda(scheda, logo);
    RiempiBiglietto(rep, dati);
    // The code receives the trimmed strings that were just put on the sheet, so what it covers and
    // what is printed agree. It must be added before prepare, which turns the template into pages.
    StampaVerifica::aggiungiSeRichiesto(rep, {nomeArchivio, posizione, dati.numero,
                                              dati.valore, dati.fineValidita});
    return Report::prepare(rep);
}

bool dipingi(QPagedPaintDevice &device, const Lotto &lotto, const Avanzamento &avanzamento)
{
    QPainter painter;
    if (!painter.begin(&device))
        throw VelmoraError(QStringLiteral("La stampante non \u00E8 pronta: impossibile avviare la stampa."));
    if (!lotto.archivio)
        throw std::logic_error("a batch is printed from the archive it is handed");
    ArchivioSchede &archivio = *lotto.archivio;
    Loghi loghi(archivio, lotto.logoVuoto);
    int fatti = 0;
    try {
        while (fatti < lotto.quanti) {
            // With 600 vouchers from position 1 the blocks start at 1, 257 and 513 and hold 256,
            // 256 and 88 records. da stays fixed for the block while fatti grows inside it, so da
            // + i is the position of record i.
            const int da = lotto.primaPosizione + fatti;
            const QList<TScheda> schede = leggiBlocco(archivio, da, qMin(kBlocco, lotto.quanti - fatti));
            for (int i = 0; i < schede.size(); ++i) {
                const Report::Prepared pagine = foglio(schede.at(i), da + i, archivio.nome(), loghi.per(da + i));
                for (int p = 0; p < pagine.pages.size(); ++p) {
                    // The painter begins on a page that is already open, so the very first page of
                    // the batch must not ask for another, or the batch would start with a blank
                    // sheet.
                    if ((fatti > 0 || p > 0) && !device.newPage())
                        throw VelmoraError(QStringLiteral("La stampante ha rifiutato una nuova pagina."));
                    Report::paintPage(painter, pagine.pages.at(p));
                }
                ++fatti;
                // The callback is also asked after the last voucher, so a refusal there still
                // counts as a cancelled batch.
                if (avanzamento && !avanzamento(fatti, lotto.quanti)) {
                    painter.end();
                    return false;
                }
            }
        }
    } catch (...) {
        painter.end();
        throw;
    }
    if (!painter.end())
        throw VelmoraError(QStringLiteral("La stampante ha segnalato un errore durante la stampa."));
    return true;
}

bool scriviPdf(const QString &path, const Lotto &lotto, const Avanzamento &avanzamento)
{
    QString errore;
    const auto esito = DocumentoControllato::scrivi(
        path,
        [&](QIODevice &device) {
            QPdfWriter writer(&device);
            writer.setTitle(CreaModelloBiglietto().title());
            writer.setResolution(1200);
            // The sheet of the first voucher gives paper and orientation,
            // as every sheet of the batch has the same.
            Report::Prepared forma;
            forma.paper = CreaModelloBiglietto().paper();
            // Has to match the orientation foglio sets, because the writer is laid out once,
            // before any sheet exists.
            forma.orientation = QPageLayout::Portrait;
            Report::layOut(writer, forma);
            return dipingi(writer, lotto, avanzamento);
        },
        &errore);
    if (esito == DocumentoControllato::Esito::Fallito)
        throw IoError(errore);
    // A cancelled batch comes back as false; only a failure has thrown above.
    return esito == DocumentoControllato::Esito::Scritto;
}

}
