/*
 * Holds one set of refused characters and applies it in two ways: the validator strips them
 * silently from an edit's text, and motivoNonValido gives the reason a finished name is refused.
 * Names of dots alone and null characters are caught only by the second, so an edit can still hold
 * them.
 */
#include "archives_ui/NomeArchivio.h"

namespace NomeArchivio {

QString caratteriRifiutati()
{
    return QStringLiteral("\"*/:<>?\\\u00B0\u00C7\u00D1\u00E7\u00F1");
}

bool rifiutato(QChar c) { return caratteriRifiutati().contains(c); }

QString senzaRifiutati(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (!rifiutato(c))
            out.append(c);
    return out;
}

QString motivoNonValido(const QString &nome)
{
    for (QChar c : nome)
        if (rifiutato(c))
            return QStringLiteral("Il nome contiene il carattere non ammesso %1.").arg(c);
    // "." and ".." name folders, and a name of dots alone is one of them on
    // some systems: it would never be an archive of its own.
    bool soloPunti = !nome.isEmpty();
    // Stays true only while each character is a dot: ".." is refused, "a.." is not.
    for (QChar c : nome)
        soloPunti = soloPunti && c == QLatin1Char('.');
    if (soloPunti)
        return QStringLiteral("Un nome formato soltanto da punti non è un nome di file valido.");
    if (nome.contains(QChar(0)))
        return QStringLiteral("Il nome contiene un carattere di controllo non ammesso.");
    return QString();
}

}

QValidator::State NomeArchivioValidator::validate(QString &input, int &pos) const
{
    int removedBeforeCursor = 0;
    QString out;
    out.reserve(input.size());
    for (int i = 0; i < input.size(); ++i) {
        if (NomeArchivio::rifiutato(input.at(i))) {
            // With "a:b" and the cursor at 2, the text becomes "ab" and the cursor 1, still before
            // the b.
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
    // Never Invalid, which would make the edit reject a whole paste for one refused character.
    return Acceptable;
}
