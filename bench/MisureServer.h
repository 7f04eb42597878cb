#pragma once
#include "bench/Misure.h"

// The same archive in the program folder (ArchivioFile) and on a database
// server (ArchivioPostgres), through the one archive interface: every record
// read in the blocks the readers use, the summary per place and month, one
// record appended, a batch of 10,000. The server is the one named by the
// environment variable VELMORA_BENCH_SERVER (a libpq connection string),
// holding the archive under its name.
const Misura *trovaMisuraServer(const QString &nome);
// Starts a private server (once) and puts the archive file of c on it;
// empty on success, else why not.
QString preparaServer(const Contesto &c);
