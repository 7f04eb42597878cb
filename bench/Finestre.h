#pragma once
#include "bench/Misure.h"

// The windows themselves, offscreen, driven as the user drives them: the
// time from the button to the first painted list, or to the renamed file.
namespace Finestre {

// Creates the application's windows over the measurement's archive; once per
// process, before the first pass.
void prepara(const Contesto &c);

Risultato riepilogo(const Contesto &c);
Risultato tutte(const Contesto &c);
Risultato esporta(const Contesto &c);

}
