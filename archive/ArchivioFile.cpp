#include "archive/ArchivioFile.h"

#include "archive/LogoStore.h"
#include "platform/BlockCache.h"
#include "platform/FileSystem.h"
#include "text/IniProfile.h"
#include "verifica/RegistroIncassi.h"
#include "core/DatiBuono.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The file read through a megabyte of cached blocks, plain reads: a file
// cut short by another program gives short reads, not a fault. Enough for
// a screenful far apart, or the export's steady sweep.
class LetturaFile : public LetturaArchivio
{
public:
    explicit LetturaFile(const QString &path) { m_cache.open(path); }
    bool leggi(int posizione, char *record) override
    {
        return posizione >= 1 && m_cache.read(qint64(posizione - 1) * TScheda::kSize, TScheda::kSize, record);
    }

private:
    BlockCache m_cache{64 * 1024, 16};
};

// The cashing of the file store: RegistroIncassi::Sessione, under the log's
// lock, the line logged before the record is written and a cashing cut
// short settled by the next session.
class IncassiFile : public IncassiArchivio
{
public:
    IncassiFile(TArchivio &file, const QString &path, const QString &nome) : m_sessione(file, nome)
    {
        // A restore holds the log's lock for its whole swap: what was opened
        // before the lock may be the file it has since moved aside.
        file.Apri(path);
    }

    std::optional<VoceIncasso> pagato(int posizione, const QString &numero) override
    {
        return m_sessione.pagato(posizione, numero);
    }

    std::optional<VoceIncasso> incassa(int posizione, const TScheda &letta, const QDateTime &quando) override
    {
        // Another workstation may have cashed it since it was read.
        if (const auto voce = m_sessione.pagato(posizione, letta[TScheda::Numero]))
            return voce;
        TScheda scritta = letta;
        scritta[TScheda::Incassato] = incassatoSi();
        m_sessione.incassa(posizione, letta, scritta, quando);
        return std::nullopt;
    }

    int sospesa() const override { return m_sessione.sospesa(); }
    bool sospesaTenuta() const override { return m_sessione.sospesaTenuta(); }

private:
    RegistroIncassi::Sessione m_sessione;
};

}

ArchivioFile::ArchivioFile(const QString &path, const QString &nome)
    : m_path(path), m_nome(nome.isEmpty() ? QFileInfo(path).completeBaseName() : nome),
      m_file(std::make_unique<TArchivio>())
{
}

QString ArchivioFile::identita() const { return QFileInfo(m_path).absoluteFilePath(); }

bool ArchivioFile::esiste() { return FileSystem::isFile(m_path); }

void ArchivioFile::apri()
{
    // An opening earlier left open is closed first, as TArchivio::Apri does.
    m_file = std::make_unique<TArchivio>();
    auto file = std::make_unique<TArchivio>();
    file->Apri(m_path);
    m_file = std::move(file);
}

void ArchivioFile::chiudi() { m_file->Chiudi(); }

// As a TArchivio going out of scope: the file is closed, nothing checked.
void ArchivioFile::abbandona() { m_file = std::make_unique<TArchivio>(); }

int ArchivioFile::numeroSchede() { return m_file->NumeroSchede(); }

void ArchivioFile::leggiBlocco(int posizione, int quante, QByteArray &into)
{
    m_file->LeggiBlocco(posizione, quante, into);
}

void ArchivioFile::riscriviScheda(int posizione, const TScheda &scheda, const TScheda *caricata)
{
    m_file->ScriviScheda(posizione, scheda, caricata);
}

int ArchivioFile::accodaScheda(const TScheda &scheda) { return m_file->AccodaScheda(scheda); }

int ArchivioFile::accodaSchedaNumeroNuovo(const TScheda &scheda, int *doppione)
{
    return m_file->AccodaSchedaNumeroNuovo(scheda, doppione);
}

EsitoLottoSchede ArchivioFile::accodaLotto(const LottoSchede &lotto)
{
    if (lotto.logo.isNull() || lotto.loghi)
        return m_file->AccodaLotto(lotto);
    // One encoding for the whole batch; each file is then the same bytes,
    // and the disk is flushed once per block of them. The logos are written
    // while the batch still holds the archive: until the last one is on the
    // disk, the batch can be undone whole.
    const QByteArray jpeg = LogoStore::encoded(lotto.logo);
    // What earlier writes cut off left in the logo folder goes first.
    LogoStore::removeStaleTemporaries();
    LottoSchede conLoghi = lotto;
    conLoghi.nomeLoghi = m_nome;
    conLoghi.loghi = [&](int prima) {
        return LogoStore::saveEncodedRun(m_nome, prima, lotto.quante, jpeg, [&](int scritti) {
            if (lotto.avanzamentoLoghi)
                lotto.avanzamentoLoghi(scritti);
        });
    };
    return m_file->AccodaLotto(conLoghi);
}

QList<NumeriGiaAssegnati::Doppione> ArchivioFile::numeriUsati(const QSet<QString> &numeri)
{
    return m_file->NumeriUsati(numeri);
}

void ArchivioFile::annullaLottoInterrotto() { TArchivio::AnnullaLottoInterrotto(m_path); }

QStringList ArchivioFile::lottiAnnullati() { return TArchivio::lottiAnnullati(); }

bool ArchivioFile::caricaLogo(int posizione, QImage *out)
{
    return LogoStore::load(m_nome, QString::number(posizione), out);
}

bool ArchivioFile::salvaLogo(int posizione, const QImage &logo)
{
    return LogoStore::save(m_nome, QString::number(posizione), logo);
}

QByteArray ArchivioFile::datiLogo(int posizione)
{
    QFile file(LogoStore::fileFor(m_nome, QString::number(posizione)));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.read(LogoStore::kMaxFileBytes + 1);
}

std::unique_ptr<LetturaArchivio> ArchivioFile::lettura() { return std::make_unique<LetturaFile>(m_path); }

std::unique_ptr<IncassiArchivio> ArchivioFile::incassi()
{
    return std::make_unique<IncassiFile>(*m_file, m_path, m_nome);
}

QList<VoceIncasso> ArchivioFile::registroIncassi() { return RegistroIncassi::leggi(m_nome); }

DatiBuono ArchivioFile::datiBuono() { return LeggiDatiBuono(FileDatiBuono(m_nome)); }

void ArchivioFile::scriviDatiBuono(const DatiBuono &dati) { ScriviDatiBuono(FileDatiBuono(m_nome), dati); }

QString ArchivioFile::luogoDatiBuono() const { return FileDatiBuono(m_nome); }

QString ArchivioFile::impostazione(const QString &sezione, const QString &chiave)
{
    return IniProfile::readString(FileDatiBuono(m_nome), sezione, chiave);
}

void ArchivioFile::scriviImpostazioni(const QString &sezione, const QList<QPair<QString, QString>> &valori)
{
    IniProfile::writeStrings(FileDatiBuono(m_nome), sezione, valori);
}
