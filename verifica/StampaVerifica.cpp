#include "verifica/StampaVerifica.h"

#include "program/ProgramSettings.h"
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

// Two modules of quiet zone: the symbol sits on white or on the light beige
// of the part, and every module gained makes the code larger on paper.
constexpr int kQuietZone = 2;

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

// Inside the employee part the code takes the lower left of the logo's
// square, whose logo keeps the upper part; on the stub the QR code takes the
// upper left, the number, first day and expiry label beside it narrow to the
// rest of the column, and the code's text goes on the stub's lower band.
// Sizes hold the widest possible texts (ten W's, the highest position).
// The employee part's code is the one read back from a phone's picture: it
// gets the most room (22.5 mm: modules of 0.78 mm up to position 999), the
// code's texts what ten W's take at 6 points beside it (with
// 0.9 mm of white between), and the logo what is left above.
const QRectF kLogoRidotto(11, 15, 44, 21.5);
const QRectF kTestoDipendente(34.4, 38.5, 21, 19);
const double kColonnaMatrice = 166;

void restringi(Template &rep, const QString &nome, double sinistra)
{
    QRectF &g = rep.object(nome).geometry;
    g.setLeft(sinistra);
}

// The code of the record saved at dati's position: what a cashing checks.
QString codiceSalvato(const QByteArray &chiave, const QString &identificativo, const DatiVerifica &dati)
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
    d.identificativo = identificativo;
    d.posizione = dati.posizione;
    d.numero = salvata[TScheda::Numero];
    d.valore = salvata[TScheda::Valore];
    d.fineValidita = salvata[TScheda::FineValidita];
    return CodiceVerifica::calcola(chiave, d);
}

}

QImage immagineQr(const QString &text, int pixelsPerModule, Correzione correzione)
{
    const QByteArray data = text.toUtf8();
    // Split into the most compact modes: the voucher's text is all
    // alphanumeric mode, the smallest symbol.
    std::unique_ptr<QRcode, void (*)(QRcode *)> code(
        QRcode_encodeString(data.constData(), 0, correzione == Correzione::Bassa ? QR_ECLEVEL_L : QR_ECLEVEL_M,
                            QR_MODE_8, 1),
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

// Below the logo, down to the white above the footer band (at 60 mm).
QRectF zonaDipendente() { return QRectF(11, 37.1, kLatoQrMm, kLatoQrMm); }

// A little smaller: it ends above the expiry box.
QRectF zonaMatrice() { return QRectF(147.8, 15.1, 16.8, 16.8); }

QRectF zonaCodiceMatrice() { return QRectF(147, 60, 52, 3); }

QString riferimento(const QString &identificativo, int posizione)
{
    return QStringLiteral("%1/%2").arg(identificativo).arg(posizione);
}

void aggiungi(Template &repBiglietto, const DatiVerifica &dati)
{
    if (dati.posizione < 1)
        throw CodiceNonStampabile(QStringLiteral(
            "Attenzione: il buono pasto non \u00E8 ancora stato salvato in archivio.\r\n\r\n"
            "Il codice di verifica si riferisce alla scheda salvata: salvare la scheda prima di stampare il "
            "buono."));
    QByteArray chiave;
    QString identificativo;
    try {
        chiave = ChiaveVerifica::perStampa(dati.archivio);
        identificativo = ChiaveVerifica::creaIdentificativo(dati.archivio);
    } catch (const VelmoraError &e) {
        throw CodiceNonStampabile(e.message());
    }
    CodiceVerifica::DatiCodice d;
    d.identificativo = identificativo;
    d.posizione = dati.posizione;
    d.numero = dati.numero;
    d.valore = dati.valore;
    d.fineValidita = dati.fineValidita;
    const QString codice = CodiceVerifica::calcola(chiave, d);
    if (codice != codiceSalvato(chiave, identificativo, dati))
        throw CodiceNonStampabile(QStringLiteral(
            "Attenzione: la scheda ha modifiche non salvate nel numero, nel valore o nella data di fine "
            "validit\u00E0.\r\n\r\n"
            "Il codice di verifica si riferisce alla scheda salvata: salvare la scheda prima di stampare il "
            "buono."));
    // Both codes take the medium correction. For the employee part's, read
    // back from phone pictures, it was measured against the lowest, whose
    // smaller symbol (21 modules instead of 25 up to position 999) has larger
    // modules: from phone-like pictures of a 150 dpi scan the medium one read
    // 165 times in 168, the lowest 151; a larger or smaller quiet zone did not
    // read more often. The stub's, smaller and read from scans, read better
    // with it too.
    const QString testoQr = CodiceVerifica::testoQr(identificativo, dati.posizione, codice);
    const QImage qr = immagineQr(testoQr);
    const QImage qrMatrice = immagineQr(testoQr);
    if (qr.isNull() || qrMatrice.isNull())
        throw CodiceNonStampabile(QStringLiteral("Attenzione: non \u00E8 stato possibile comporre il codice QR "
                                                 "del buono pasto."));
    Template &rep = repBiglietto;
    // Employee part: the logo keeps the upper part of its square.
    rep.object(QStringLiteral("imgFoto")).geometry = kLogoRidotto;
    Object immagine = pictureBox(QStringLiteral("imgQr"), zonaDipendente());
    immagine.picture = qr;
    rep.add(immagine);
    const QRectF t = kTestoDipendente;
    // The label on two lines: one would be wider than the room beside the code.
    rep.add(textBox(QStringLiteral("lblCodice"), QRectF(t.left(), t.top(), t.width(), 3.4), arial(6, true), kNavy,
                    HAlign::Left, VAlign::Bottom, QStringLiteral("CODICE DI")));
    rep.add(textBox(QStringLiteral("lblCodice2"), QRectF(t.left(), t.top() + 3.2, t.width(), 3.4), arial(6, true),
                    kNavy, HAlign::Left, VAlign::Bottom, QStringLiteral("VERIFICA")));
    rep.add(textBox(QStringLiteral("txtCodice"), QRectF(t.left(), t.top() + 7.2, t.width(), 5), arial(6, true),
                    kBlack, HAlign::Left, VAlign::Centre, CodiceVerifica::perLettura(codice)));
    rep.add(textBox(QStringLiteral("txtRiferimento"), QRectF(t.left(), t.top() + 12.6, t.width(), 3.2),
                    arial(6, false), kNavy, HAlign::Left, VAlign::Centre,
                    QStringLiteral("archivio %1").arg(identificativo)));
    rep.add(textBox(QStringLiteral("txtScheda"), QRectF(t.left(), t.top() + 15.8, t.width(), 3.2), arial(6, false),
                    kNavy, HAlign::Left, VAlign::Centre, QStringLiteral("scheda %1").arg(dati.posizione)));
    // Stub: the QR code on the upper left, the texts beside it narrowed.
    for (const char *nome : {"txtNum_A", "txtPrezzo_A", "Memo5"})
        restringi(rep, QString::fromLatin1(nome), kColonnaMatrice);
    Object immagineA = pictureBox(QStringLiteral("imgQr_A"), zonaMatrice());
    immagineA.picture = qrMatrice;
    rep.add(immagineA);
    rep.add(textBox(QStringLiteral("txtCodice_A"), zonaCodiceMatrice(), arial(6, true), kBlack, HAlign::Centre,
                    VAlign::Centre,
                    CodiceVerifica::perLettura(codice) + QStringLiteral("  ")
                        + riferimento(identificativo, dati.posizione)));
}

void aggiungiSeRichiesto(Template &repBiglietto, const DatiVerifica &dati)
{
    if (ProgramSettings::codiceVerifica())
        aggiungi(repBiglietto, dati);
}

}
