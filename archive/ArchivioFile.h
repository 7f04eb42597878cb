#pragma once
#include "archive/Archivio.h"
#include "archive/ArchivioSchede.h"

#include <memory>

// The archive as a file of fixed-size records in the program folder
// (TArchivio): its overwrite journal, its batch journal and its lock.
class ArchivioFile : public ArchivioSchede
{
public:
    // nome: the name the user reads; empty, the file's name without its extension.
    explicit ArchivioFile(const QString &path, const QString &nome = QString());

    // The file's absolute path: two objects of the same file are one archive.
    QString identita() const override;
    QString nome() const override { return m_nome; }

    bool esiste() override;
    void apri() override;
    void chiudi() override;
    void abbandona() override;
    bool aperto() const override { return m_file->isOpen(); }

    int numeroSchede() override;
    using ArchivioSchede::leggiBlocco;
    void leggiBlocco(int posizione, int quante, QByteArray &into) override;
    void riscriviScheda(int posizione, const TScheda &scheda, const TScheda *caricata) override;
    int accodaScheda(const TScheda &scheda) override;
    int accodaSchedaNumeroNuovo(const TScheda &scheda, int *doppione) override;
    EsitoLottoSchede accodaLotto(const LottoSchede &lotto) override;
    QList<NumeriGiaAssegnati::Doppione> numeriUsati(const QSet<QString> &numeri) override;
    void annullaLottoInterrotto() override;
    QStringList lottiAnnullati() override;
    bool caricaLogo(int posizione, QImage *out) override;
    bool salvaLogo(int posizione, const QImage &logo) override;
    QByteArray datiLogo(int posizione) override;
    std::unique_ptr<LetturaArchivio> lettura() override;
    // The cashing lasts while this opening does: apri() again ends it.
    std::unique_ptr<IncassiArchivio> incassi() override;
    QList<VoceIncasso> registroIncassi() override;
    DatiBuono datiBuono() override;
    void scriviDatiBuono(const DatiBuono &dati) override;
    QString luogoDatiBuono() const override;
    QString impostazione(const QString &sezione, const QString &chiave) override;
    void scriviImpostazioni(const QString &sezione, const QList<QPair<QString, QString>> &valori) override;

    // For the code that still takes the file itself; opened by apri().
    TArchivio &file() { return *m_file; }
    QString percorso() const { return m_path; }

private:
    QString m_path;
    QString m_nome;
    // A fresh one for each opening: one that fails to open is closed and
    // dropped there, as a file of its own would be.
    std::unique_ptr<TArchivio> m_file;
};
