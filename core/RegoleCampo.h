#pragma once
#include <QString>

// What a card field takes from the keyboard and the clipboard. The limit and
// the character filters hold what the user adds; text the program puts in a
// field (a record, the defaults) is shown whole, however long.
enum class GenereCampo {
    Testo,   // anything printable
    Cifre,   // digits only
    Importo, // digits and a decimal comma
};

struct RegolaCampo {
    GenereCampo genere = GenereCampo::Testo;
    int limite = 0;
};

// The rule of each card field (TScheda::Field, Dipendente .. Note): what the
// workstation's card and the batch window's common fields both hold to.
RegolaCampo regolaDelCampo(int campo);

// Characters as the archive stores them: a character beyond 16 bits (a
// surrogate pair) is one.
int caratteri(const QString &text);

// What a key typed over the selection [inizio, fine) of testo inserts: the
// key's text as the field takes it (a full stop in an amount without a comma
// yet is the comma), or "" when the key is discarded or nothing more fits.
QString testoDigitato(const RegolaCampo &regola, const QString &testo, int inizio, int fine, const QString &tasto);

struct TestoCampo {
    QString testo;
    int cursore = 0;
};

// The field after an edit turned prima into dopo, leaving the cursor at
// cursore (just after what was inserted): the inserted part keeps only what
// the field takes, filtered first and then cut to the room left. A field
// already longer than its limit may not grow. Text removed stays removed.
TestoCampo testoInserito(const RegolaCampo &regola, const QString &prima, const QString &dopo, int cursore);
