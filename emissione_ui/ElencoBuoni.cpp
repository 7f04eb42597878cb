/*
 * A list model that makes each line from a plan when the view asks for it. It keeps only a
 * pointer, so the plan must live until mostra is given another one.
 */
#include "emissione_ui/ElencoBuoni.h"

#include "text/TextRules.h"

// The pointer changes inside the reset, so that attached views drop the old rows and ask for the
// count again.
void ElencoBuoni::mostra(const PianoEmissione *piano)
{
    beginResetModel();
    m_piano = piano;
    endResetModel();
}

int ElencoBuoni::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_piano ? 0 : m_piano->quanti();
}

QVariant ElencoBuoni::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !m_piano || index.row() < 0 || index.row() >= rowCount())
        return QVariant();
    return riga(*m_piano, index.row());
}

QString ElencoBuoni::riga(const PianoEmissione &piano, int i)
{
    const TScheda s = piano.scheda(i);
    return QStringLiteral("N. %1  \u2013  %2").arg(TextRules::trimmed(s[TScheda::Numero]),
                                                    TextRules::trimmed(s[TScheda::Dipendente]));
}
