#pragma once
#include "archive/Archivio.h"
#include "archive/ArchivioFile.h"
#include "emissione/EmissioneMultipla.h"
#include "emissione/PianoEmissione.h"
#include "support/SchedeProva.h"

#include <QImage>

// A batch issued into the archive named nome of the test's program folder,
// after a few records already there, as the batch window issues it.
namespace LottoEmesso {

// The archive at path with presenti records numbered 1 on (made, empty,
// for none).
inline void prepara(const QString &path, int presenti)
{
    QList<TScheda> schede;
    for (int n = 1; n <= presenti; ++n)
        schede.append(SchedeProva::numerata(n));
    SchedeProva::accoda(path, schede);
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
    const PianoEmissione piano(voci, SchedeProva::campiComuni(), presenti);
    ArchivioFile archivio(path);
    return EmissioneMultipla::emetti(archivio, piano, logo).primaPosizione;
}

}
