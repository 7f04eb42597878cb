#pragma once
#include "archive/Archivio.h"
#include "archive/Scheda.h"
#include "support/SchedeProva.h"

#include <QByteArray>
#include <QMetaType>
#include <QList>
#include <QPair>
#include <QString>

// The list-window tests' table rows: a voucher's fields in the order the
// list line shows them, made into a record and an archive through
// support/SchedeProva.h.
namespace SearchFixture {

struct Voucher
{
    QString dipendente, cellulare, numero, dal, al, per, valore, incassato;
    QString via, citta, condizioni, note;
};

inline TScheda scheda(const Voucher &v)
{
    return SchedeProva::scheda({{TScheda::Dipendente, v.dipendente},
                                {TScheda::Cellulare, v.cellulare},
                                {TScheda::Numero, v.numero},
                                {TScheda::InizioValidita, v.dal},
                                {TScheda::FineValidita, v.al},
                                {TScheda::Beneficiario, v.per},
                                {TScheda::Valore, v.valore},
                                {TScheda::Incassato, v.incassato},
                                {TScheda::Via, v.via},
                                {TScheda::Citta, v.citta},
                                {TScheda::Condizioni, v.condizioni},
                                {TScheda::Note, v.note}});
}

// Writes the archive name.eur in the program folder with the records in
// order; returns its path.
inline QString writeArchive(const QString &name, const QList<TScheda> &records)
{
    const QString path = TArchivio::pathFor(name);
    return SchedeProva::scriviArchivio(path, records) ? path : QString();
}

}

Q_DECLARE_METATYPE(SearchFixture::Voucher)
