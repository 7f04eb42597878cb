/*
 * Sorts a key pressed in a date field into three outcomes: clear the field, leave the key alone,
 * or turn to the calendar.
 */
#include "workstation/CampoData.h"

#include <QKeyEvent>

TastoData tastoData(const QKeyEvent *key)
{
    const int k = key->key();
    // Tested before the modifiers, so Ctrl+Delete clears too.
    if (k == Qt::Key_Backspace || k == Qt::Key_Delete)
        return TastoData::Svuota;
    // Focus moves, lone modifiers and Escape keep their usual meaning.
    if (k == Qt::Key_Tab || k == Qt::Key_Backtab || k == Qt::Key_Escape || k == Qt::Key_Shift
        || k == Qt::Key_Control || k == Qt::Key_Alt || k == Qt::Key_Meta || k == Qt::Key_AltGr
        || k == Qt::Key_CapsLock || k == Qt::Key_unknown)
        return TastoData::Lascia;
    // Shortcuts such as Ctrl+C pass through.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return TastoData::Lascia;
    return TastoData::Calendario;
}
