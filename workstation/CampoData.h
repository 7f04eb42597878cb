#pragma once

class QKeyEvent;

// A validity date field is filled through the date picker only: what a key
// pressed in it does, on the workstation's card and in the batch window.
enum class TastoData {
    Lascia,     // the key keeps its usual meaning (focus moves, modifiers, shortcuts)
    Svuota,     // Backspace and Delete empty the field
    Calendario, // any other key opens the date picker
};
TastoData tastoData(const QKeyEvent *key);
