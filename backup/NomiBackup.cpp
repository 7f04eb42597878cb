#include "backup/NomiBackup.h"

#include "platform/ProgramFolder.h"

#include <QRegularExpression>

namespace {
const QString kFormatoData = QStringLiteral("yyyy-MM-dd hh.mm.ss");
const QString kCartellaLoghi = QStringLiteral("Logo_Ditta");

// Positions as the workstation writes them: decimal digits, no sign.
bool soloCifre(const QString &text)
{
    if (text.isEmpty() || text.size() > 10)
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}
}

namespace NomiBackup {

QString cartellaBackup() { return ProgramFolder::path() + QStringLiteral("Backup"); }

QString cartellaArchivio(const QString &nome) { return cartellaBackup() + QLatin1Char('/') + nome; }

QString nomeFile(const QString &nome, const QDateTime &quando, int progressivo)
{
    QString file = nome + QLatin1Char(' ') + quando.toString(kFormatoData);
    if (progressivo > 0)
        file += QLatin1Char('_') + QString::number(progressivo);
    return file + QStringLiteral(".zip");
}

bool leggiNomeFile(const QString &nome, const QString &file, QDateTime *quando, int *progressivo)
{
    static const QRegularExpression coda(
        QStringLiteral("^ (\\d{4}-\\d\\d-\\d\\d \\d\\d\\.\\d\\d\\.\\d\\d)(?:_(\\d{1,6}))?\\.zip$"));
    if (!file.startsWith(nome))
        return false;
    const QRegularExpressionMatch m = coda.match(file.mid(nome.size()));
    if (!m.hasMatch())
        return false;
    const QDateTime when = QDateTime::fromString(m.captured(1), kFormatoData);
    if (!when.isValid())
        return false;
    *quando = when;
    *progressivo = m.captured(2).isEmpty() ? 0 : m.captured(2).toInt();
    return true;
}

bool nomeArchivioValido(const QString &nome)
{
    if (nome.isEmpty() || nome.size() > 250 || nome.startsWith(QLatin1Char('.'))
        || nome.startsWith(QLatin1Char('~')) || nome.trimmed() != nome)
        return false;
    for (QChar c : nome)
        if (c.unicode() < 32 || c.unicode() == 127 || QStringLiteral("/\\:*?\"<>|").contains(c))
            return false;
    return true;
}

QString voceContenuto() { return QStringLiteral("velmora-backup.txt"); }

QString voceArchivio(const QString &nome) { return nome + QStringLiteral(".eur"); }

QString voceDefaults(const QString &nome) { return nome + QStringLiteral(".ini"); }

QString voceLogo(const QString &nome, const QString &posizione)
{
    return kCartellaLoghi + QLatin1Char('/') + nome + QStringLiteral("_Foto_") + posizione + QStringLiteral(".jpg");
}

QString posizioneLogo(const QString &nome, const QString &file)
{
    const QString prima = nome + QStringLiteral("_Foto_");
    const QString dopo = QStringLiteral(".jpg");
    if (!file.startsWith(prima) || !file.endsWith(dopo) || file.size() <= prima.size() + dopo.size())
        return QString();
    const QString posizione = file.mid(prima.size(), file.size() - prima.size() - dopo.size());
    return soloCifre(posizione) ? posizione : QString();
}

QString posizioneVoceLogo(const QString &nome, const QString &voce)
{
    const QString cartella = kCartellaLoghi + QLatin1Char('/');
    if (!voce.startsWith(cartella))
        return QString();
    return posizioneLogo(nome, voce.mid(cartella.size()));
}

}
