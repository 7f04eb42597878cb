#include "archive/ArchivioFile.h"

#include "archive/LogoStore.h"

#include <QFileInfo>

ArchivioFile::ArchivioFile(const QString &path, const QString &nome)
    : m_path(path), m_nome(nome.isEmpty() ? QFileInfo(path).completeBaseName() : nome)
{
}

QString ArchivioFile::identita() const { return QFileInfo(m_path).absoluteFilePath(); }

void ArchivioFile::apri() { m_file.Apri(m_path); }

void ArchivioFile::chiudi() { m_file.Chiudi(); }

int ArchivioFile::numeroSchede() { return m_file.NumeroSchede(); }

void ArchivioFile::leggiBlocco(int posizione, int quante, QByteArray &into)
{
    m_file.LeggiBlocco(posizione, quante, into);
}

void ArchivioFile::riscriviScheda(int posizione, const TScheda &scheda, const TScheda *caricata)
{
    m_file.ScriviScheda(posizione, scheda, caricata);
}

int ArchivioFile::accodaScheda(const TScheda &scheda) { return m_file.AccodaScheda(scheda); }

int ArchivioFile::accodaSchedaNumeroNuovo(const TScheda &scheda, int *doppione)
{
    return m_file.AccodaSchedaNumeroNuovo(scheda, doppione);
}

EsitoLottoSchede ArchivioFile::accodaLotto(const LottoSchede &lotto) { return m_file.AccodaLotto(lotto); }

QList<NumeriGiaAssegnati::Doppione> ArchivioFile::numeriUsati(const QSet<QString> &numeri)
{
    return m_file.NumeriUsati(numeri);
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
