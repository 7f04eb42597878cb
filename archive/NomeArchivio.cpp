#include "archive/NomeArchivio.h"

#include "archive/Archivio.h"
#include "backup/NomiBackup.h"
#include "platform/FileSystem.h"

namespace NomeArchivio {

QString caratteriRifiutati()
{
    return QStringLiteral("\"*/:<>?\\\u00B0\u00C7\u00D1\u00E7\u00F1");
}

bool rifiutato(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7F || caratteriRifiutati().contains(c);
}

QString motivoNonValido(const QString &nome)
{
    for (QChar c : nome)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return QStringLiteral("Il nome contiene un carattere di controllo non ammesso.");
    for (QChar c : nome)
        if (rifiutato(c))
            return QStringLiteral("Il nome contiene il carattere non ammesso %1.").arg(c);
    // "." and ".." name folders, and a name of dots alone is one of them on
    // some systems: it would never be an archive of its own.
    bool soloPunti = !nome.isEmpty();
    for (QChar c : nome)
        soloPunti = soloPunti && c == QLatin1Char('.');
    if (soloPunti)
        return QStringLiteral("Un nome formato soltanto da punti non è un nome di file valido.");
    // One rule with the backup's, which takes every name given here: an
    // archive that can be made can be backed up. Length is judged apart.
    if (!NomiBackup::caratteriNomeValidi(nome))
        return QStringLiteral("Il nome non \u00E8 un nome di file valido.");
    return QString();
}

namespace {
// The longest names made from an archive's name: the logo of the highest
// position, the journal set aside, the defaults file.
bool entra(const QString &nome, const QString &folder)
{
    const QString logo = nome + QStringLiteral("_Foto_") + QString::number(TArchivio::kMassimoSchede)
                         + QStringLiteral(".jpg");
    const QString journal = nome + QLatin1String(TArchivio::kExtension) + QStringLiteral(".jnl.scartato");
    const QString defaults = nome + QStringLiteral(".ini");
    const int maxName = FileSystem::maxNameLength(folder);
    for (const QString &name : {logo, journal, defaults})
        if (FileSystem::nameLength(name) > maxName)
            return false;
    const QString longestPath = folder + QStringLiteral("Logo_Ditta") + FileSystem::separator() + logo;
    return FileSystem::nameLength(longestPath) < FileSystem::maxPathLength(folder);
}
}

QString avvisoTroppoLungo(const QString &nome, const QString &folder)
{
    if (entra(nome, folder))
        return QString();
    int tolti = 1;
    while (tolti < nome.size() && !entra(nome.left(nome.size() - tolti), folder))
        ++tolti;
    return QStringLiteral("Attenzione: il nome dell'archivio indicato \u00E8 troppo lungo per i file che il programma "
                          "gli associa (dati predefiniti e logo di ogni buono pasto).\r\n\r\nAccorciare il nome di "
                          "almeno %1 %2.")
        .arg(tolti)
        .arg(tolti == 1 ? QStringLiteral("carattere") : QStringLiteral("caratteri"));
}

}

QValidator::State NomeArchivioValidator::validate(QString &input, int &pos) const
{
    int removedBeforeCursor = 0;
    QString out;
    out.reserve(input.size());
    for (int i = 0; i < input.size(); ++i) {
        if (NomeArchivio::rifiutato(input.at(i))) {
            if (i < pos)
                ++removedBeforeCursor;
            continue;
        }
        out.append(input.at(i));
    }
    if (out.size() != input.size()) {
        input = out;
        pos -= removedBeforeCursor;
    }
    return Acceptable;
}
