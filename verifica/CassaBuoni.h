#pragma once
#include "archive/ArchivioSchede.h"
#include "archive/Scheda.h"
#include "verifica/IndiceNumeri.h"
#include "verifica/LetturaScansione.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <memory>

// The cashing of returned vouchers on one archive, without windows: a
// scanned or typed text is found in the archive and checked against its
// verification code; a good voucher is marked cashed with the archive's
// checked overwrite and the cashing is appended to the archive's log.
class CassaBuoni
{
public:
    enum class Esito {
        Valido,          // found, code right, not cashed, not expired: may be cashed
        Scaduto,         // the same, but past its last day: cashed only after a confirmation
        GiaIncassato,    // by its record, or by the cashing log
        Sconosciuto,     // no record with that number (or position)
        CodiceErrato,    // forged or mistyped
        AltroArchivio,   // a voucher of another archive
        NonValida,       // not a text the field accepts
        AltroProgramma,  // another program's QR code
        Vuota,
        Incassato,       // written and logged
        Modificata,      // another workstation changed the record meanwhile: nothing written
        ErroreArchivio,  // the archive could not be read or written
        ErroreRegistro,  // the log could not be read or written: nothing written
        ErroreChiave,    // the key is missing or damaged after vouchers were printed
    };

    struct Riscontro {
        Esito esito = Esito::Vuota;
        int posizione = 0;
        TScheda scheda;      // the record as read, when one was found
        QString messaggio;   // what the window shows
    };

    // The archive, its log and its name (as the codes carry it) are
    // archivio's, which must outlive this.
    explicit CassaBuoni(ArchivioSchede &archivio);
    ~CassaBuoni();

    // Builds the number index; false when stopped by avanzamento. Throws IoError.
    bool preparaIndice(const IndiceNumeri::Avanzamento &avanzamento = {});
    const IndiceNumeri &indice() const { return m_indice; }

    // Finds and checks; writes nothing.
    Riscontro verifica(const QString &testo, const QDate &oggi);
    // Logs a Valido or Scaduto voucher and marks it cashed, as one step
    // (IncassiArchivio::incassa); refused when the log already shows it paid.
    Riscontro incassa(const Riscontro &trovato, const QDateTime &quando);

    // Settles a cashing cut short on this archive (see IncassiArchivio); the
    // position whose cashing was kept, else 0. Throws IoError.
    int concludiIncassoInterrotto();

    // Day of expiry of a record; invalid when its text is no date.
    static QDate fineValidita(const TScheda &scheda);

    // Texts the window shows.
    static QString messaggio(Esito esito, const TScheda &scheda = TScheda(), const QString &dettaglio = QString());

    static QString messaggioPagato(const TScheda &scheda, const VoceIncasso &voce);

private:
    Riscontro controllaRegistro(Riscontro r) const;
    Riscontro esamina(int posizione, const TScheda &scheda, const QString &codice, const QDate &oggi) const;
    bool codiceGiusto(int posizione, const TScheda &scheda, const QString &codice) const;

    ArchivioSchede &m_schede;
    QString m_archivio;
    QByteArray m_chiave;
    IndiceNumeri m_indice;
    bool m_indicePronto = false;
};
