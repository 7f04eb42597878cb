#include "workstation/CampoRegolato.h"

#include "core/Valore.h"
#include "text/TextRules.h"

#include <QKeyEvent>
#include <QLineEdit>

CampoRegolato::CampoRegolato(QLineEdit *edit, const RegolaCampo &regola)
    : QValidator(edit), m_edit(edit), m_regola(regola), m_prima(edit->text())
{
    edit->setValidator(this);
    // textEdited comes before textChanged, so m_prima still holds the text
    // the user's change started from.
    connect(edit, &QLineEdit::textEdited, this, &CampoRegolato::dopoModifica);
    connect(edit, &QLineEdit::textChanged, this, [this] { m_prima = m_edit->text(); });
}

CampoRegolato *CampoRegolato::di(const QLineEdit *edit)
{
    return qobject_cast<CampoRegolato *>(const_cast<QValidator *>(edit->validator()));
}

QValidator::State CampoRegolato::validate(QString &input, int &) const
{
    // Blanks take the place of control characters one for one: the cursor stays.
    input = TextRules::blankControls(input);
    return Acceptable;
}

bool CampoRegolato::tasto(const QKeyEvent *key)
{
    const QString typed = key->text();
    int inizio = m_edit->cursorPosition();
    int fine = inizio;
    if (m_edit->hasSelectedText()) {
        inizio = m_edit->selectionStart();
        fine = m_edit->selectionEnd();
    }
    const QString testo = m_edit->text();
    const int segnata = m_virgolaDalPunto;
    m_virgolaDalPunto = -1;
    if (m_regola.genere == GenereCampo::Importo && inizio == fine && segnata >= 0 && segnata < inizio
        && caratteri(testo) < m_regola.limite && testo.at(segnata) == QLatin1Char(',') && testo.count(QLatin1Char(',')) == 1
        && !testo.contains(QLatin1Char('.'))) {
        // A comma after it, or a full stop three digits on: the stop typed
        // before was a thousands separator, and comes back as one.
        const QString dopo = testo.mid(segnata + 1, inizio - segnata - 1);
        const bool gruppo = dopo.size() == 3 && soloAmmessi(dopo, false) == dopo;
        if (typed == QLatin1String(",") || (typed == QLatin1String(".") && gruppo)) {
            QString nuovo = testo;
            nuovo[segnata] = QLatin1Char('.');
            nuovo.insert(inizio, typed);
            m_edit->setText(nuovo);
            m_edit->setCursorPosition(inizio + 1);
            return true;
        }
    }
    const QString pezzo = testoDigitato(m_regola, testo, inizio, fine, typed);
    if (m_regola.genere == GenereCampo::Importo && typed == QLatin1String(".") && pezzo == QLatin1String(","))
        m_virgolaDalPunto = inizio;
    else if (segnata >= 0 && segnata < inizio && pezzo == typed && soloAmmessi(typed, false) == typed)
        // Digits typed after it keep the mark.
        m_virgolaDalPunto = segnata;
    if (pezzo == typed)
        return false;
    if (!pezzo.isEmpty())
        m_edit->insert(pezzo);
    return true;
}

void CampoRegolato::dopoModifica()
{
    const QString dopo = m_edit->text();
    const TestoCampo campo = testoInserito(m_regola, m_prima, dopo, m_edit->cursorPosition());
    if (campo.testo == dopo)
        return;
    m_edit->setText(campo.testo);
    m_edit->setCursorPosition(campo.cursore);
}
