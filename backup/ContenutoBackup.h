#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// The first entry of every backup: which archive it holds, when it was made,
// how many records, and every other entry with its size. A zip without it,
// or whose entries differ from it, is not restored.
struct ContenutoBackup
{
    struct Voce
    {
        QString nome;
        qint64 dimensione = 0;
    };

    QString archivio;
    QDateTime creato;
    qint64 schede = 0;
    QList<Voce> voci;

    QByteArray encode() const;
    static bool decode(const QByteArray &bytes, ContenutoBackup *out);
    qint64 totale() const;
};
