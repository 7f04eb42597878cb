#pragma once
#include "archive/ArchivioSchede.h"

#include <functional>
#include <memory>

class ConnessionePostgres;
class RecordCopyReader;

// An archive kept on a PostgreSQL server: one row per record holding the
// record's TScheda::kSize bytes as the file holds them (Windows-1252 text in
// their slots), so that the bytes read back are the bytes written. Every
// write is one transaction: an overwrite compares the record under its row
// lock, an append numbers the new record under the archive's row lock (so
// positions stay dense), a batch is all in one transaction, and a
// workstation that dies midway leaves nothing of it.
class ArchivioPostgres : public ArchivioSchede
{
public:
    ArchivioPostgres(std::shared_ptr<ConnessionePostgres> connessione, const QString &nome);
    ~ArchivioPostgres() override;
    ArchivioPostgres(const ArchivioPostgres &) = delete;
    ArchivioPostgres &operator=(const ArchivioPostgres &) = delete;

    QString identita() const override;
    QString nome() const override { return m_nome; }

    bool esiste() override;
    void apri() override;
    void chiudi() override;
    void abbandona() override;
    bool aperto() const override { return m_id != 0; }

    int numeroSchede() override;
    using ArchivioSchede::leggiBlocco;
    void leggiBlocco(int posizione, int quante, QByteArray &into) override;
    void riscriviScheda(int posizione, const TScheda &scheda, const TScheda *caricata) override;
    int accodaScheda(const TScheda &scheda) override;
    int accodaSchedaNumeroNuovo(const TScheda &scheda, int *doppione) override;
    EsitoLottoSchede accodaLotto(const LottoSchede &lotto) override;
    QList<NumeriGiaAssegnati::Doppione> numeriUsati(const QSet<QString> &numeri) override;
    // A transaction cut off is undone by the server itself.
    void annullaLottoInterrotto() override {}
    QStringList lottiAnnullati() override { return {}; }
    bool caricaLogo(int posizione, QImage *out) override;
    bool salvaLogo(int posizione, const QImage &logo) override;
    QByteArray datiLogo(int posizione) override;
    // Blocks of records fetched as the list asks for them.
    std::unique_ptr<LetturaArchivio> lettura() override;
    // Each cashing is one transaction: the record's row locked, the log
    // looked at under that lock, the record written and its line inserted.
    std::unique_ptr<IncassiArchivio> incassi() override;
    QList<VoceIncasso> registroIncassi() override;
    DatiBuono datiBuono() override;
    void scriviDatiBuono(const DatiBuono &dati) override;
    QString luogoDatiBuono() const override;
    QString impostazione(const QString &sezione, const QString &chiave) override;
    void scriviImpostazioni(const QString &sezione, const QList<QPair<QString, QString>> &valori) override;

    // The start of moving archives between the program folder and the
    // server, each byte of every record kept. creaDaFile makes this archive
    // on the server from the archive file at percorso in one transaction,
    // and refuses when the server has one of this name already (a transfer
    // run again never duplicates); scriviInFile writes this archive into a
    // new archive file at percorso, as one snapshot. Both return how many
    // records went.
    int creaDaFile(const QString &percorso);
    // Puts quante records into the archive with id archivio at positions 1 to
    // quante by COPY's binary form, inside the transaction c has open; leggi
    // fills blocco with records primo to primo + n - 1.
    static void copiaSchede(ConnessionePostgres &c, qint64 archivio, int quante,
                            const std::function<void(int primo, int n, QByteArray &blocco)> &leggi);
    int scriviInFile(const QString &percorso);

    // Removes the copies of the server's records kept in the program
    // folder (see CopiaSchede in the source): the next read of each archive
    // takes it whole from the server again. With files false only this
    // process's knowledge of them goes, as for a program just started. For
    // the benchmarks' cold and start reads.
    static void dimenticaCopie(bool files = true);

private:
    friend class IncassiPostgres;
    // The tables of the cashing log and the defaults, made by the first
    // workstation that needs them.
    void assicuraTabelle();
    std::optional<VoceIncasso> pagato(int posizione, const QString &numero);
    std::optional<VoceIncasso> incassa(int posizione, const TScheda &letta, const QDateTime &quando);

    qint64 id() const;
    // The archive's record count, its row locked for the transaction
    // (perAccodare: against every other writer; else against appends only).
    int schedeBloccate(bool perAccodare);
    QList<NumeriGiaAssegnati::Doppione> doppioni(const QByteArray &numeriEsadecimali);
    int accoda(const QByteArray &record);
    // A read inside a transaction the caller holds (its snapshot, not the
    // copy's), or without a copy file: blocks by COPY, read ahead along a
    // pass.
    void leggiDalServer(qint64 archivio, int posizione, int quante, QByteArray &into);
    // Ends a read ahead still under way, so that the server sends no more
    // of it and lets its snapshot go.
    void chiudiLettura();

    std::shared_ptr<ConnessionePostgres> m_c;
    QString m_nome;
    qint64 m_id = 0;

    // The read under way (see leggiBlocco): its number on the connection,
    // its archive, the position its next row holds; and where the last
    // read ended, to tell a pass going on; whether it began in a transaction.
    static constexpr qint64 kAvanti = 16384;
    quint64 m_lettura = 0;
    bool m_letturaInTransazione = false;
    qint64 m_letturaArchivio = 0, m_letturaProssima = 0, m_letturaSeguente = 0;
    bool m_tabelle = false;
    // The copy file a pass outside a transaction reads from (as its first
    // block brought it up to date, with m_schedeCopia records).
    std::unique_ptr<RecordCopyReader> m_copiaLocale;
    qint64 m_schedeCopia = 0;
};
