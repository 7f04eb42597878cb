#include "workstation/CampoRegolato.h"

#include "platform/TextRules.h"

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
    const QString pezzo = testoDigitato(m_regola, m_edit->text(), inizio, fine, typed);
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
