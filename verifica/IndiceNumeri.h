#pragma once
#include <QByteArray>
#include <QString>
#include <QVector>

#include <functional>
#include <utility>
#include <vector>

class ArchivioSchede;

// Finds the positions of the records holding a voucher number without
// reading the archive: one pass over the archive keeps a sorted table of
// (hash of the number, position), 16 bytes a record. A hash can collide, so
// callers read the record and compare the number itself.
class IndiceNumeri
{
public:
    // letti, totale; false stops the pass (the index then stays empty).
    using Avanzamento = std::function<bool(int, int)>;

    // Reads every record of the open archive. Returns false when stopped.
    bool costruisci(ArchivioSchede &archivio, const Avanzamento &avanzamento = {});
    // Adds the records appended since the index was built.
    void aggiorna(ArchivioSchede &archivio);
    // Positions whose number may be numero (trimmed, a-z folded), ascending.
    QVector<int> posizioni(const QString &numero) const;
    int schede() const { return m_schede; }

    // The number as the index compares it: Windows-1252 bytes, trimmed,
    // a-z as A-Z.
    static quint64 chiave(const QByteArray &numeroCp1252);

private:
    void aggiungi(const QByteArray &blocco, int primaPosizione);

    std::vector<std::pair<quint64, int>> m_voci;
    int m_schede = 0;
};
