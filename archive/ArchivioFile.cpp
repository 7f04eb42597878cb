#include "archive/ArchivioFile.h"

#include "archive/LogoStore.h"
#include "platform/FileSystem.h"

#include <QFileInfo>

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

EsitoLottoSchede ArchivioFile::accodaLotto(const LottoSchede &lotto) { return m_file->AccodaLotto(lotto); }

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
