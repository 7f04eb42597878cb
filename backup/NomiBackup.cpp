#include "backup/NomiBackup.h"

#include "platform/FileSystem.h"
#include "platform/ProgramFolder.h"
#include "text/TextRules.h"

#include <QRegularExpression>

namespace {
const QString kFormatoData = QStringLiteral("yyyy-MM-dd hh.mm.ss");
const QString kCartellaLoghi = QStringLiteral("Logo_Ditta");
// The longest file name, in bytes, of the file systems the program folder
// may be on.
constexpr int kNomeMassimo = 255;
// The longest tail a backup's file name adds to its archive's name:
// " yyyy-mm-dd hh.mm.ss_nnnnnn.zip".
constexpr int kCodaMassima = 31;

// How a backup file's name begins: the archive's name, cut so that the
// whole file name fits, and never with "~" or "." first: in the backup
// folder "~" marks the leftovers of a cut write, which are cleared, and "."
// a hidden file. The folder the file is in names the archive whole.
QString prefissoFile(const QString &nome)
{
    QString prefisso = nome;
    while (!prefisso.isEmpty() && FileSystem::nameLength(prefisso) + kCodaMassima > kNomeMassimo)
        prefisso.chop(prefisso.size() >= 2 && prefisso.at(prefisso.size() - 1).isLowSurrogate() ? 2 : 1);
    if (prefisso.startsWith(QLatin1Char('~')) || prefisso.startsWith(QLatin1Char('.')))
        prefisso[0] = QLatin1Char('_');
    return prefisso;
}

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
    QString file = prefissoFile(nome) + QLatin1Char(' ') + quando.toString(kFormatoData);
    if (progressivo > 0)
        file += QLatin1Char('_') + QString::number(progressivo);
    return file + QStringLiteral(".zip");
}

bool leggiNomeFile(const QString &nome, const QString &file, QDateTime *quando, int *progressivo)
{
    static const QRegularExpression coda(
        QStringLiteral("^ (\\d{4}-\\d\\d-\\d\\d \\d\\d\\.\\d\\d\\.\\d\\d)(?:_(\\d{1,6}))?\\.zip$"));
    const QString prefisso = prefissoFile(nome);
    if (!file.startsWith(prefisso))
        return false;
    const QRegularExpressionMatch m = coda.match(file.mid(prefisso.size()));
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
    // The archive file, the name with its extension, must fit in a folder.
    return caratteriNomeValidi(nome) && FileSystem::nameLength(nome + QStringLiteral(".eur")) <= kNomeMassimo;
}

bool caratteriNomeValidi(const QString &nome)
{
    if (nome.isEmpty() || TextRules::trimmed(nome) != nome)
        return false;
    bool soloPunti = true;
    for (QChar c : nome) {
        if (c.unicode() < 32 || c.unicode() == 127 || c == QLatin1Char('/') || c == QLatin1Char('\\'))
            return false;
        soloPunti = soloPunti && c == QLatin1Char('.');
    }
    // "." and ".." are folders, never an archive of their own.
    return !soloPunti;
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
