#include "verifica/RegistroIncassi.h"

#include "platform/AppendFile.h"
#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "platform/ProgramFolder.h"
#include "platform/TextRules.h"

namespace RegistroIncassi {

namespace {

// A field with the separator or a quote in it goes in quotes, as spreadsheets read it.
QString campo(const QString &testo)
{
    const QString t = TextRules::blankControls(TextRules::trimmed(testo));
    if (!t.contains(QLatin1Char(';')) && !t.contains(QLatin1Char('"')))
        return t;
    QString quoted = t;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

}

QString percorso(const QString &archivio)
{
    return ProgramFolder::path() + archivio + QStringLiteral("_Incassi.csv");
}

QString intestazione() { return QStringLiteral("Data;Ora;Posizione;Numero;Valore\r\n"); }

QString riga(const QDateTime &quando, int posizione, const QString &numero, const QString &valore)
{
    return quando.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(';')
           + quando.toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(';') + QString::number(posizione)
           + QLatin1Char(';') + campo(numero) + QLatin1Char(';') + campo(valore) + QStringLiteral("\r\n");
}

void registra(const QString &archivio, const QDateTime &quando, int posizione, const QString &numero,
              const QString &valore)
{
    const QString path = percorso(archivio);
    QByteArray bytes = riga(quando, posizione, numero, valore).toUtf8();
    if (!FileSystem::exists(path) || FileSystem::size(path) == 0)
        bytes.prepend(intestazione().toUtf8());
    QString errore;
    if (!AppendFile::appendDurably(path, bytes, &errore))
        throw IoError(errore);
}

}
