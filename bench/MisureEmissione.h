#pragma once
#include "bench/Misure.h"

// The monthly run: a batch issued with its logos into an archive of its own
// (employees x vouchers each), and a batch printed into one PDF file. Each
// pass times itself, without the clearing of the previous pass's files.
Risultato emettiMille(const Contesto &c);     // 10 employees x 100
Risultato emettiDiecimila(const Contesto &c); // 100 employees x 100
void preparaStampaCento(const Contesto &c);
void preparaStampaMille(const Contesto &c);
Risultato stampaCento(const Contesto &c);
Risultato stampaMille(const Contesto &c);
