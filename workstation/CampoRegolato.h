#pragma once
#include "core/RegoleCampo.h"

#include <QValidator>

class QKeyEvent;
class QLineEdit;

// Holds a card edit to its field's rule: no control character ever stays in
// it, whoever puts it there, and what the user types, pastes or drops keeps
// only what the field takes, up to its limit. Text the program sets is kept
// whole. Installed as the edit's validator, which sees every change.
class CampoRegolato : public QValidator
{
    Q_OBJECT
public:
    CampoRegolato(QLineEdit *edit, const RegolaCampo &regola);

    // The rule of an edit set up with one, or nullptr.
    static CampoRegolato *di(const QLineEdit *edit);

    State validate(QString &input, int &pos) const override;

    // A key with printable text typed in the edit: true when it was dealt
    // with here (inserted in the field's form, or discarded), false when the
    // edit may insert it as it is.
    bool tasto(const QKeyEvent *key);

private:
    void dopoModifica();

    QLineEdit *m_edit;
    RegolaCampo m_regola;
    // The text before the user's change, to tell what the change inserted.
    QString m_prima;
    // Where a typed full stop became the decimal comma, or -1: should a
    // comma follow, that stop was a thousands separator, as a paste of the
    // same keys would read it.
    int m_virgolaDalPunto = -1;
};
