/*
 * Builds the employee list from the vouchers already in an archive. Records are read block by
 * block in archive order, and a hash from name to list index lets each later voucher overwrite the
 * row of the same employee. Sorting comes after the reading, because it breaks those indexes, and
 * the row numbers follow the sorted order.
 */
#include "emissione/DipendentiArchivio.h"

#include "archive/ArchivioSchede.h"
#include "core/RegoleScheda.h"
#include "text/TextRules.h"

#include <QHash>
#include <algorithm>

namespace {
QString campo(const char *record, TScheda::Field f)
{
    return RegoleScheda::testoDaMostrare(TScheda::campo(record, f).decodificato());
}
}

QList<RigaDipendente> dipendentiDaArchivio(ArchivioSchede &archivio)
{
    QList<RigaDipendente> dipendenti;
    QHash<QString, int> indice;
    const int numero = archivio.numeroSchede();
    const int blocco = 4096;
    QByteArray bytes;
    // Positions count from 1: 5000 records are read as 1 to 4096, then 904 from 4097.
    for (int primo = 1; primo <= numero; primo += blocco) {
        const int n = qMin(blocco, numero - primo + 1);
        archivio.leggiBlocco(primo, n, bytes);
        for (int i = 0; i < n; ++i) {
            const char *record = bytes.constData() + qsizetype(i) * TScheda::kSize;
            const QString nome = campo(record, TScheda::Dipendente);
            if (nome.isEmpty())
                continue;
            auto it = indice.find(nome);
            if (it == indice.end()) {
                it = indice.insert(nome, int(dipendenti.size()));
                dipendenti.append(RigaDipendente());
            }
            // A later voucher replaces what an earlier one said.
            RigaDipendente &d = dipendenti[*it];
            d.dipendente = nome;
            // Empty fields replace too: a later voucher without an address clears the one found
            // before.
            d.via = campo(record, TScheda::Via);
            d.citta = campo(record, TScheda::Citta);
            d.cellulare = campo(record, TScheda::Cellulare);
            d.beneficiario = campo(record, TScheda::Beneficiario);
        }
    }
    std::sort(dipendenti.begin(), dipendenti.end(), [](const RigaDipendente &a, const RigaDipendente &b) {
        return TextRules::lessSorted(a.dipendente, b.dipendente);
    });
    for (int i = 0; i < dipendenti.size(); ++i)
        dipendenti[i].riga = i + 1;
    return dipendenti;
}
