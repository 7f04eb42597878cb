#pragma once
#include "archive/Archivio.h"
#include "emissione/EmissioneMultipla.h"
#include "emissione/PianoEmissione.h"

#include <QImage>

// A batch issued into the archive named nome of the test's program folder,
// after a few records already there, as the batch window issues it.
namespace LottoEmesso {

inline PianoEmissione::CampiComuni comuni()
{
    PianoEmissione::CampiComuni c;
    c.inizioValidita = QStringLiteral("01/03/2026");
    c.fineValidita = QStringLiteral("31/03/2026");
    c.valore = QStringLiteral("7,5");
    c.luogo = QStringLiteral("Trattoria Centrale");
    c.condizioni = QStringLiteral("Non cumulabile, non convertibile in denaro");
    return c;
}

inline void prepara(const QString &path, int presenti)
{
    TArchivio a;
    a.Apri(path);
    for (int i = 0; i < presenti; ++i) {
        TScheda s;
        s[TScheda::Dipendente] = QStringLiteral("Presente %1").arg(i);
        s[TScheda::Numero] = QString::number(i + 1);
        a.AccodaScheda(s);
    }
    a.Chiudi();
}

// Issues dipendenti x quanti vouchers with logo; returns the first position.
inline int emetti(const QString &nome, int presenti, int dipendenti, int quanti, const QImage &logo)
{
    const QString path = TArchivio::pathFor(nome);
    prepara(path, presenti);
    QList<PianoEmissione::Voce> voci;
    for (int i = 0; i < dipendenti; ++i) {
        RigaDipendente d;
        d.riga = i + 2;
        d.dipendente = QStringLiteral("Dipendente %1").arg(i);
        d.beneficiario = QStringLiteral("Beneficiario %1 \u00E8").arg(i);
        voci.append({d, quanti});
    }
    const PianoEmissione piano(voci, comuni(), presenti);
    return EmissioneMultipla::emetti(path, nome, piano, logo).primaPosizione;
}

}
