#pragma once
#include "bench/Misure.h"

// A backup of the archive as the program makes it (zip at deflate level 1,
// read back whole, renamed into place) beside gzip -1 and zip -1 of the same
// file, each writing its output into the data folder. righe: output in kB.
Risultato backupArchivio(const Contesto &c);
Risultato gzipUno(const Contesto &c);
Risultato zipUno(const Contesto &c);
// zip -1, then its file flushed to disk (sync FILE), as the backup does.
Risultato zipUnoSync(const Contesto &c);
