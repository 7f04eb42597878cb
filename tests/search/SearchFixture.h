#pragma once
#include "archive/Archivio.h"
#include "archive/Scheda.h"
#include "platform/FileSystem.h"

#include <QByteArray>
#include <QMetaType>
#include <QList>
#include <QPair>
#include <QString>

// Builds vouchers and archive files for the list-window tests.
namespace SearchFixture {

struct Voucher
{
    QString dipendente, cellulare, numero, dal, al, per, valore, incassato;
    QString via, citta, condizioni, note;
};

inline TScheda scheda(const Voucher &v)
{
    TScheda s;
    s[TScheda::Dipendente] = v.dipendente;
    s[TScheda::Cellulare] = v.cellulare;
    s[TScheda::Numero] = v.numero;
    s[TScheda::InizioValidita] = v.dal;
    s[TScheda::FineValidita] = v.al;
    s[TScheda::Beneficiario] = v.per;
    s[TScheda::Valore] = v.valore;
    s[TScheda::Incassato] = v.incassato;
    s[TScheda::Via] = v.via;
    s[TScheda::Citta] = v.citta;
    s[TScheda::Condizioni] = v.condizioni;
    s[TScheda::Note] = v.note;
    return s;
}

// Writes the archive name.eur in the program folder with the records in
// order; returns its path.
inline QString writeArchive(const QString &name, const QList<TScheda> &records)
{
    QByteArray content;
    content.reserve(records.size() * TScheda::kSize);
    for (const TScheda &s : records)
        content += s.encode();
    const QString path = TArchivio::pathFor(name);
    QString error;
    if (!FileSystem::writeAtomically(path, content, &error))
        return QString();
    return path;
}

}

Q_DECLARE_METATYPE(SearchFixture::Voucher)
