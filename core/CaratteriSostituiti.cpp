/*
 * Checks a card's twelve text fields against code page 1252 and words the Italian question about
 * those that fail; the indexes the check collects are turned into quoted labels for the question.
 */
#include "core/CaratteriSostituiti.h"

#include "text/Cp1252.h"

QString nomeCampo(int field)
{
    // The position is the field's index in TScheda, the same 0 to 11 the check below walks, so
    // reordering one without the other would name the wrong field.
    static const char *const nomi[] = {
        "Dipendente", "Via e numero civico", "Citt\u00E0", "Cellulare", "Numero", "Inizio validit\u00E0",
        "Fine validit\u00E0", "Beneficiario", "Valore", "Spendibile presso", "Condizioni di utilizzo", "Note"};
    return (field >= 0 && field < 12) ? QString::fromUtf8(nomi[field]) : QString();
}

QList<int> campiConCaratteriSostituiti(const TScheda &scheda)
{
    QList<int> fields;
    for (int f = 0; f < 12; ++f)
        if (!Cp1252::canEncodeAll(scheda[f]))
            fields.append(f);
    return fields;
}

QString avvisoCaratteriSostituiti(const QList<int> &fields)
{
    QString nomi;
    for (int i = 0; i < fields.size(); ++i) {
        // The last name is joined with "e", earlier ones with commas: three fields read "A", "B" e
        // "C".
        if (i > 0)
            nomi += i + 1 == fields.size() ? QStringLiteral(" e ") : QStringLiteral(", ");
        nomi += QLatin1Char('"') + nomeCampo(fields.at(i)) + QLatin1Char('"');
    }
    const bool several = fields.size() > 1;
    return QStringLiteral("Attenzione: ") + (several ? QStringLiteral("i campi ") : QStringLiteral("il campo ")) + nomi
           + (several ? QStringLiteral(" contengono") : QStringLiteral(" contiene"))
           + QStringLiteral(" caratteri che l'archivio non pu\u00F2 conservare; saranno salvati come punti"
                            " interrogativi (?).\r\n\r\nSalvare comunque la scheda?");
}
