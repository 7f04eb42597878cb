/*
 * Picks the archive store from the program settings and keeps one instance for the run. leggi()
 * only reads the setting, while deposito() acts on it at the first call and reuses the result
 * until dimentica(). The store and the text that describes it are file-wide state and change
 * together.
 */
#include "app/DepositoScelto.h"

#include "program/ProgramSettings.h"
#include "archive/DepositoArchiviFile.h"
#include "text/IniProfile.h"
#include "text/TextRules.h"

#ifdef VELMORA_POSTGRES
#include "postgres/ConnessionePostgres.h"
#include "postgres/DepositoArchiviPostgres.h"
#endif

#include <memory>

namespace {
std::unique_ptr<DepositoArchivi> g_deposito;
QString g_indicazione;
}

namespace DepositoScelto {

Scelta leggi()
{
    Scelta scelta;
    // Trimmed first, so a value of blanks counts as no setting and selects the files.
    const QString valore = TextRules::trimmed(
        IniProfile::readString(ProgramSettings::fileName(), QStringLiteral("Archivio"), QStringLiteral("Connessione")));
    if (valore.isEmpty())
        return scelta;
#ifdef VELMORA_POSTGRES
    scelta.connessione = ConnessionePostgres::senzaPassword(valore.toUtf8(), &scelta.avviso);
#else
    scelta.avviso = QStringLiteral("Velmora.cfg indica un server degli archivi (sezione [Archivio], voce Connessione), "
                                   "ma questa versione del programma non sa usarlo: tiene gli archivi solo nei file "
                                   "della sua cartella.");
#endif
    return scelta;
}

DepositoArchivi &deposito()
{
    if (!g_deposito) {
        const Scelta scelta = leggi();
        g_indicazione.clear();
#ifdef VELMORA_POSTGRES
        if (!scelta.connessione.isEmpty()) {
            auto server = std::make_unique<DepositoArchiviPostgres>(scelta.connessione);
            // Built before std::move, which leaves server null.
            g_indicazione = QStringLiteral("Archivi sul server %1").arg(server->hostDatabase());
            g_deposito = std::move(server);
            return *g_deposito;
        }
#endif
        g_deposito = std::make_unique<DepositoArchiviFile>();
    }
    return *g_deposito;
}

// References obtained earlier from deposito() dangle after this, so callers must fetch the store
// again.
void dimentica()
{
    g_deposito.reset();
    g_indicazione.clear();
}

QString indicazione()
{
    // Makes the store if there is none yet, since only that step fills g_indicazione.
    deposito();
    return g_indicazione;
}

}
