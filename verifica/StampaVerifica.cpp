#include "verifica/StampaVerifica.h"

#include "app/ProgramSettings.h"
#include "archive/Archivio.h"
#include "archive/Scheda.h"
#include "verifica/ChiaveVerifica.h"
#include "verifica/CodiceVerifica.h"
#include "verifica/LetturaScansione.h"

#include <qrencode.h>

#include <memory>

using namespace Report;

namespace StampaVerifica {

namespace {

constexpr int kQuietZone = 4;
constexpr double kGap = 2.0; // mm below the strip's lower edge at 64 mm

const QColor kBlack(0x00, 0x00, 0x00);
const QColor kNavy(0x00, 0x00, 0x80);

FontSpec arial(double points, bool bold)
{
    FontSpec font;
    font.family = QStringLiteral("Arial");
    font.pointSize = points;
    font.bold = bold;
    return font;
}

// QR code on the left of the zone, the code's text to its right.
void aggiungiInZona(Template &rep, const QRectF &zona, const QString &suffisso, const QImage &qr,
                    const QString &codice, const QString &riferimento)
{
    Object immagine = pictureBox(QStringLiteral("imgQr") + suffisso,
                                 QRectF(zona.left(), zona.top(), kLatoQrMm, kLatoQrMm));
    immagine.picture = qr;
    rep.add(immagine);
    const double x = zona.left() + kLatoQrMm + 1;
    const double w = zona.right() - x;
    rep.add(textBox(QStringLiteral("lblCodice") + suffisso, QRectF(x, zona.top() + 3, w, 3.4), arial(6, true),
                    kNavy, HAlign::Left, VAlign::Bottom, QStringLiteral("CODICE DI VERIFICA")));
    rep.add(textBox(QStringLiteral("txtCodice") + suffisso, QRectF(x, zona.top() + 6.6, w, 6), arial(11, true),
                    kBlack, HAlign::Left, VAlign::Centre, CodiceVerifica::perLettura(codice)));
    rep.add(textBox(QStringLiteral("txtRiferimento") + suffisso, QRectF(x, zona.top() + 12.8, w, 3.4),
                    arial(6, false), kNavy, HAlign::Left, VAlign::Centre, riferimento));
}

// The code of the record saved at dati's position: what a cashing checks.
QString codiceSalvato(const QByteArray &chiave, const DatiVerifica &dati)
{
    TScheda salvata;
    try {
        TArchivio archivio;
        archivio.Apri(TArchivio::pathFor(dati.archivio));
        if (dati.posizione > archivio.NumeroSchede())
            return QString();
        salvata = archivio.LeggiScheda(dati.posizione);
    } catch (const VelmoraError &e) {
        throw CodiceNonStampabile(e.message());
    }
    CodiceVerifica::DatiCodice d;
    d.archivio = dati.archivio;
    d.posizione = dati.posizione;
    d.numero = salvata[TScheda::Numero];
    d.valore = salvata[TScheda::Valore];
    d.fineValidita = salvata[TScheda::FineValidita];
    return CodiceVerifica::calcola(chiave, d);
}

}

QImage immagineQr(const QString &text, int pixelsPerModule)
{
    const QByteArray data = text.toUtf8();
    std::unique_ptr<QRcode, void (*)(QRcode *)> code(
        QRcode_encodeData(int(data.size()), reinterpret_cast<const unsigned char *>(data.constData()), 0,
                          QR_ECLEVEL_M),
        QRcode_free);
    if (!code)
        return QImage();
    const int moduli = code->width + 2 * kQuietZone;
    QImage image(moduli * pixelsPerModule, moduli * pixelsPerModule, QImage::Format_Grayscale8);
    image.fill(255);
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x) {
            if (!(code->data[y * code->width + x] & 1))
                continue;
            for (int dy = 0; dy < pixelsPerModule; ++dy) {
                uchar *line = image.scanLine((y + kQuietZone) * pixelsPerModule + dy);
                std::fill(line + (x + kQuietZone) * pixelsPerModule,
                          line + (x + kQuietZone + 1) * pixelsPerModule, uchar(0));
            }
        }
    return image;
}

QRectF zonaDipendente() { return QRectF(11, 64 + kGap, 134, kLatoQrMm); }

QRectF zonaMatrice() { return QRectF(147, 64 + kGap, 52, kLatoQrMm); }

void aggiungi(Template &repBiglietto, const DatiVerifica &dati)
{
    if (dati.posizione < 1)
        throw CodiceNonStampabile(QStringLiteral(
            "Attenzione: il buono pasto non \u00E8 ancora stato salvato in archivio.\r\n\r\n"
            "Il codice di verifica si riferisce alla scheda salvata: salvare la scheda prima di stampare il "
            "buono."));
    QByteArray chiave;
    try {
        chiave = ChiaveVerifica::perStampa();
    } catch (const VelmoraError &e) {
        throw CodiceNonStampabile(e.message());
    }
    CodiceVerifica::DatiCodice d;
    d.archivio = dati.archivio;
    d.posizione = dati.posizione;
    d.numero = dati.numero;
    d.valore = dati.valore;
    d.fineValidita = dati.fineValidita;
    const QString codice = CodiceVerifica::calcola(chiave, d);
    if (codice != codiceSalvato(chiave, dati))
        throw CodiceNonStampabile(QStringLiteral(
            "Attenzione: la scheda ha modifiche non salvate nel numero, nel valore o nella data di fine "
            "validit\u00E0.\r\n\r\n"
            "Il codice di verifica si riferisce alla scheda salvata: salvare la scheda prima di stampare il "
            "buono."));
    const QImage qr = immagineQr(Scansione::testoQr(dati.archivio, dati.posizione, dati.numero, codice));
    if (qr.isNull())
        throw CodiceNonStampabile(QStringLiteral("Attenzione: non \u00E8 stato possibile comporre il codice QR "
                                                 "del buono pasto."));
    const QString riferimento = QStringLiteral("%1 \u00B7 scheda %2").arg(dati.archivio).arg(dati.posizione);
    aggiungiInZona(repBiglietto, zonaDipendente(), QString(), qr, codice, riferimento);
    aggiungiInZona(repBiglietto, zonaMatrice(), QStringLiteral("_A"), qr, codice, riferimento);
}

void aggiungiSeRichiesto(Template &repBiglietto, const DatiVerifica &dati)
{
    if (ProgramSettings::codiceVerifica())
        aggiungi(repBiglietto, dati);
}

}
