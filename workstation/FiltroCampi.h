#pragma once
#include <QHash>

class QKeyEvent;
class QLineEdit;

// The card's fields as the keyboard fills them, on the workstation's card
// and in the batch window's common fields: each edit held to its field's
// rule (RegoleCampo, through CampoRegolato), and what a key pressed in it
// does. The window only says what moving on, emptying a date and opening the
// date picker mean in it.
class FiltroCampi
{
public:
    // Where the two windows differ.
    struct Varianti
    {
        // Ctrl+Invio is left to the window (the batch window's Emetti)
        // instead of moving on.
        bool ctrlInvioAllaFinestra = false;
        // In a field of digits or of an amount, a key without text other
        // than Home, End and the focus moves is dropped (the card).
        bool cifreScartanoTastiSenzaTesto = false;
    };

    explicit FiltroCampi(const Varianti &varianti) : m_varianti(varianti) {}

    // Holds edit to the rule of the card's field campo (TScheda::Field,
    // Dipendente .. Note); its keys are then judged by tasto. A validity
    // date's edit is read-only: the date picker fills it.
    void regola(QLineEdit *edit, int campo);
    // The card's field an edit was set up as, or -1.
    int campo(const QLineEdit *edit) const { return m_campi.value(edit, -1); }

    enum class Tasto {
        Lascia,     // the edit takes the key as it comes
        Preso,      // dealt with here: inserted as the field takes it, or dropped
        Prossimo,   // Invio: the window moves on to the next field
        Svuota,     // Backspace or Canc in a date field
        Calendario, // any other key in a date field: the date picker
    };
    // What a key pressed in edit does (Lascia for an edit not set up here).
    Tasto tasto(QLineEdit *edit, const QKeyEvent *key) const;

private:
    Varianti m_varianti;
    QHash<const QLineEdit *, int> m_campi;
};
