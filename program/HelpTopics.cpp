/*
 * Holds the Italian help of the program as plain paragraphs and hands it out by topic, together
 * with the titles, the order of the topics and the location of the PDF guide. The general
 * presentation is one numbered list, and two other topics are slices cut from it by position; the
 * remaining topics have lists of their own. A request goes through paragraphs, which picks or cuts
 * the list, and text joins the result into one string. Nothing is cached or shared: each call
 * builds its list again, so callers may change what they receive.
 */
#include "program/HelpTopics.h"

#include "program/BuildSettings.h"
#include "platform/ProgramFolder.h"

namespace HelpTopics {

// The order here is the order of the returned list and is independent of the switches below, where
// EmissioneMultipla comes last instead of fifth. A new topic needs three additions: an entry here,
// a title and a case in paragraphs. Left out here, it would still answer when asked for directly
// but would be absent from this list.
QList<HelpTopic> all()
{
    return {HelpTopic::UnoSguardo,      HelpTopic::GestioneArchivi, HelpTopic::EmissioneBuoni,
            HelpTopic::EsportazioneExcel, HelpTopic::EmissioneMultipla, HelpTopic::RiepilogoValori,
            HelpTopic::IncassoBuoni,    HelpTopic::BackupRipristino};
}

QString title(HelpTopic topic)
{
    // There is no default case on purpose of coverage: compilers that check switches over
    // enumerations can then point out a topic without a title.
    switch (topic) {
    case HelpTopic::UnoSguardo:
        return QStringLiteral("Uno sguardo a Velmora");
    case HelpTopic::GestioneArchivi:
        return QStringLiteral("Gestione archivi buoni pasto");
    case HelpTopic::EmissioneBuoni:
        return QStringLiteral("Emissione buoni pasto");
    case HelpTopic::EsportazioneExcel:
        return QStringLiteral("Esportazione archivio buoni pasto in Excel");
    case HelpTopic::RiepilogoValori:
        return QStringLiteral("Riepilogo valori e buoni in scadenza");
    case HelpTopic::IncassoBuoni:
        return QStringLiteral("Incasso dei buoni con il codice di verifica");
    case HelpTopic::BackupRipristino:
        return QStringLiteral("Backup e ripristino degli archivi");
    case HelpTopic::EmissioneMultipla:
        return QStringLiteral("Emissione multipla di buoni pasto");
    }
    // Reached only for a value that has no case above; the caller then gets an empty title, not an
    // error.
    return QString();
}

// The position of each paragraph matters, because paragraphs cuts this list by index: 3 to 6 make
// up GestioneArchivi and 7 to 16 most of EmissioneBuoni, while 1, 2 and 17 to 20 appear in
// UnoSguardo alone. A paragraph inserted after the second would become the first of
// GestioneArchivi and push 6 out of it; EmissioneBuoni would then begin with 6 and lose 16. New
// text is easiest to add after 16; anywhere earlier, the numbers in paragraphs and the numbering
// comments have to move with it.
QStringList overviewParagraphs()
{
    // Paragraph 19 is the one entry that is not a fixed literal. It is put together from three
    // pieces around VELMORA_INITIAL_PASSWORD, so the help follows the build setting without an
    // edit here. The macro must be a narrow string in UTF-8, since fromUtf8 decodes it. The
    // escaped quotation marks belong to the pieces on either side, and the sentence after them
    // tells the reader not to type them.
    return {
        // 1
        QStringLiteral("Velmora è un software rivolto a ditte di qualsiasi genere studiato per gestire "
                       "velocemente l'emissione di buoni pasto numerati indicando, su ciascuno di essi, il "
                       "valore in euro e il nome del dipendente beneficiario. Il buono pasto è un tagliando "
                       "cartaceo che i dipendenti possono spendere all'ora di pranzo presso ristoranti, "
                       "trattorie, mense, supermercati, negozi di generi alimentari o bar convenzionati con "
                       "la ditta. Il programma segue ogni buono dal momento dell'emissione fino a quello del "
                       "rimborso."),
        // 2
        QStringLiteral("Il buono pasto generato dal software permette di inserire il logo della propria "
                       "azienda ed è composto da due sezioni: una grande, che dovrà essere rilasciata al "
                       "dipendente e riconsegnata dal ristoratore o negoziante al momento della riscossione, "
                       "e una piccola, che dovrà essere trattenuta dalla ditta emittente per poter effettuare "
                       "un riscontro all'atto del rimborso."),
        // 3
        QStringLiteral("Il pulsante Creazione archivi dà accesso ad una schermata che permette di creare un "
                       "numero illimitato di database in cui memorizzare i buoni pasto. Per creare un "
                       "archivio basta digitarne il nome completo nel campo di testo e confermare con il "
                       "pulsante posto in basso. Ogni archivio è un database che viene salvato nella cartella "
                       "del programma con l'estensione EUR."),
        // 4
        QStringLiteral("Ogni archivio potrà contenere un numero illimitato di schede corrispondenti ai buoni "
                       "pasto emessi. Si consiglia di assegnare a ciascun archivio un nome significativo, "
                       "composto da parole chiave che descrivano il tipo di buoni pasto che vi saranno "
                       "memorizzati."),
        // 5
        QStringLiteral("Una volta indicato il nome dell'archivio nel campo di testo, l'utente dovrà "
                       "confermare l'operazione premendo il pulsante Applica e chiudi. Si tornerà così alla "
                       "schermata iniziale, dove il pulsante Emissione buoni mostra l'elenco di tutti gli "
                       "archivi: per aprirne uno è sufficiente fare clic sul suo nome e premere il pulsante "
                       "Apri archivio."),
        // 6
        QStringLiteral("L'icona del cestino consente di eliminare l'archivio selezionato. Questa funzione va "
                       "utilizzata con cautela dal momento che un archivio eliminato non può essere "
                       "recuperato."),
        // 7
        QStringLiteral("Dopo aver selezionato l'archivio di interesse, si accede a una nuova schermata di "
                       "lavoro preposta alla compilazione, stampa e archiviazione dei buoni pasto. I buoni "
                       "sono dotati di matrice (la sezione principale e il tagliando di controllo), si "
                       "stampano su comuni fogli A4 e vengono numerati in automatico. La ditta conserva la "
                       "matrice per verificare il buono al momento dell'incasso."),
        // 8
        QStringLiteral("Su ogni buono pasto è possibile indicare il suo valore in euro, la data di inizio "
                       "validità e quella di scadenza, la denominazione del ristorante o attività commerciale "
                       "presso cui il buono è spendibile, il nome del beneficiario e le condizioni di utilizzo "
                       "(ad esempio, quali cibi o bevande non è possibile ordinare usufruendo del buono). "
                       "Oltre a questi dati, che vengono stampati sul buono, la scheda registra il dipendente "
                       "(che può essere o meno il beneficiario) con il suo indirizzo di residenza e il numero "
                       "di cellulare, oltre a eventuali note. Il pulsante a destra del numero di cellulare "
                       "permette di avvisare il dipendente del nuovo buono pasto con un messaggio WhatsApp."),
        // 9
        QStringLiteral("Per compilare la scheda di un nuovo buono pasto, bisogna fare clic sul pulsante Nuovo "
                       "(icona del foglio bianco), compilare i campi di testo e premere Salva (icona del "
                       "dischetto floppy). Si tenga presente che alcuni campi sono a compilazione "
                       "obbligatoria."),
        // 10
        QStringLiteral("La grafica del buono pasto può essere resa più professionale inserendo il logo della "
                       "ditta emittente o qualsiasi altra immagine decorativa. Si può utilizzare lo stesso "
                       "logo per tutti i buoni oppure assegnarne uno diverso a ciascun buono: facendo clic "
                       "sull'immagine a sinistra del buono si sceglie un file in formato JPEG o bitmap. Le "
                       "immagini quadrate, di qualsiasi dimensione, danno il risultato migliore."),
        // 11
        QStringLiteral("Dopo aver caricato il logo e compilato i campi di testo, si può visualizzare il buono "
                       "pasto a schermo in anteprima oppure lo si può stampare direttamente su carta "
                       "servendosi degli appositi pulsanti."),
        // 12
        QStringLiteral("I dati che normalmente restano invariati (valore in euro del buono pasto, data di "
                       "inizio validità e di scadenza, denominazione della ditta emittente e condizioni di "
                       "utilizzo) sono salvati in automatico dal software, per cui non occorre reinserirli "
                       "quando si deve stampare un nuovo buono. Tali dati possono comunque essere modificati "
                       "ogni volta che se ne presenti la necessità."),
        // 13
        QStringLiteral("Il pulsante Trova consente di effettuare una ricerca fra i buoni pasto registrati in "
                       "archivio e di richiamare la scheda di proprio interesse con un doppio clic. È "
                       "possibile combinare più filtri, ad esempio per elencare tutti i buoni pasto "
                       "rilasciati a un dipendente oppure quelli che riportano una determinata parola nelle "
                       "note."),
        // 14
        QStringLiteral("Per aggiornare i dati di un buono pasto, bisogna visualizzare la relativa scheda nella "
                       "schermata di lavoro usando le frecce di scorrimento dei record o la funzione di "
                       "ricerca, apportare le modifiche desiderate nei campi di testo e premere Salva."),
        // 15
        QStringLiteral("La casella Incassato va spuntata per annotare che il beneficiario ha utilizzato il "
                       "buono pasto. Il pulsante con l'icona del visto consente di visualizzare l'elenco di "
                       "tutti i buoni pasto emessi non ancora incassati."),
        // 16
        QStringLiteral("E' inoltre possibile esportare le schede di tutti i buoni pasto in archivio in un "
                       "foglio di Excel per poter condividere i dati con chi non possiede il programma. Il "
                       "foglio può essere aperto con qualsiasi software in grado di leggere i file in formato "
                       "XLS, come Open Office, Libre Office o Microsoft Office."),
        // 17
        QStringLiteral("Il software può essere utilizzato anche in una rete locale se si ha necessità di "
                       "condividere gli archivi fra più postazioni di lavoro. Il programma può inoltre essere "
                       "installato su tutti i computer di proprietà dell'utente."),
        // 18
        QStringLiteral("Velmora può essere utilizzato anche su chiavetta USB. Basta copiare la cartella del "
                       "programma su una penna USB e avviare il software direttamente da lì con un doppio "
                       "clic. La copia della cartella è anche il modo più rapido per fare una copia di "
                       "sicurezza di tutti gli archivi."),
        // 19
        QStringLiteral("L'accesso al software è protetto da una password aggiornabile dall'utente che può "
                       "essere cambiata tutte le volte che si desidera. Per il primo accesso al programma, "
                       "bisogna utilizzare la parola chiave \"")
            + QString::fromUtf8(VELMORA_INITIAL_PASSWORD)
            + QStringLiteral("\" (scritta senza le virgolette)."),
        // 20
        QStringLiteral("Velmora è quindi lo strumento ideale per le aziende che non gestiscono una propria "
                       "mensa e si avvalgono di ditte convenzionate per far pranzare i dipendenti. L'utente "
                       "resterà piacevolmente sorpreso nel constatare come il software richieda tempi di "
                       "apprendimento praticamente nulli."),
    };
}

// Kept apart from the numbered paragraphs so that it can close EmissioneBuoni without also
// appearing in UnoSguardo, and without shifting the positions the slices depend on. The keys are
// plain text, not read from the actions they describe, so a changed shortcut has to be changed
// here by hand.
QString workstationKeysParagraph()
{
    return QStringLiteral("Tutti i pulsanti della schermata di lavoro si usano anche dalla tastiera: Nuovo (Ctrl+N), "
                          "Salva (Ctrl+S), Trova (Ctrl+F), Anteprima (Ctrl+Maiusc+P), Stampa (Ctrl+P), prima e "
                          "ultima scheda (Ctrl+Pag Su, Ctrl+Pag Gi\u00F9), scheda precedente e successiva (Pag Su, "
                          "Pag Gi\u00F9), Esporta in Excel (Ctrl+E), riepilogo dei buoni non incassati (Ctrl+D), "
                          "Riepilogo valori (Ctrl+R), Incassa buoni (Ctrl+I), Emissione multipla (Ctrl+M), "
                          "messaggio WhatsApp (Ctrl+W), Guida (F1) ed Esci (Ctrl+Q). Lo stesso tasto \u00E8 "
                          "indicato nel suggerimento che compare sopra ogni pulsante.");
}

// The complete text of EsportazioneExcel, returned whole, so paragraphs can be added or reordered
// here without touching any index. Its first paragraph covers the same ground as paragraph 16 of
// the general list, which also appears in EmissioneBuoni; a change in the exported format or in
// the programs named has to be made in both.
QStringList exportParagraphs()
{
    // The last paragraph follows the Tab order of the export window: grid, format, Esporta, help,
    // exit. It is worded by hand, so it has to be revised when that order changes.
    return {
        QStringLiteral("Il pulsante Esporta archivio consente di esportare l'archivio dei buoni pasto in un "
                       "file di Microsoft Excel, che potrà essere aperto con qualsiasi software in grado di "
                       "gestire i file in formato XLS (ad esempio, con Open Office, Libre Office o Microsoft "
                       "Office)."),
        QStringLiteral("Dopo aver aperto la finestra contenente la griglia dei dati, bisogna fare clic "
                       "sull'icona di Excel. Questa operazione crea in tempo reale un file in formato XLS "
                       "contenente le schede in archivio, che potrà essere aperto immediatamente rispondendo "
                       "affermativamente al messaggio di domanda che appare."),
        QStringLiteral("A questo punto è sufficiente salvare il file sul proprio disco fisso assegnandogli un "
                       "nome qualsiasi."),
        QStringLiteral("Dalla tastiera, le frecce si muovono fra le celle della griglia e il tasto Tab passa dalla "
                       "griglia alla scelta del formato, al pulsante Esporta, alla guida e all'uscita; la barra "
                       "spaziatrice preme il pulsante scelto."),
    };
}

namespace {

// From here on the lists sit in an unnamed namespace and can be reached only through paragraphs,
// whereas the three functions above have external linkage. This one covers two windows, the
// summary of uncashed vouchers in its first two paragraphs and the table of values in the rest, so
// their order keeps each window's text together.
QStringList riepilogoParagraphs()
{
    // The 30 days given for GiorniScadenza are written into the sentence, not taken from the
    // settings. If the program's default changes, the text keeps saying 30 until it is edited. The
    // same goes for the names of the file and of the entry, which the reader is meant to copy
    // exactly.
    return {
        QStringLiteral("Il riepilogo dei buoni non incassati riporta, sotto il numero dei buoni, il valore "
                       "totale ancora da incassare; lo stesso totale compare in fondo all'elenco della ricerca "
                       "e all'elenco stampato. Un valore che non si riesce a leggere come importo non entra nel "
                       "totale e viene contato a parte."),
        QStringLiteral("Nel riepilogo dei buoni non incassati si possono selezionare più righe (con Ctrl o Maiusc "
                       "e un clic, oppure con Ctrl+A) e segnarle tutte insieme come incassate con il pulsante "
                       "Segna come incassati. Una scheda modificata nel frattempo da un'altra postazione non "
                       "viene toccata e viene indicata al termine."),
        QStringLiteral("Il pulsante Riepilogo valori della schermata di lavoro (Ctrl+R) apre una tabella con una "
                       "riga per ogni luogo di utilizzo e mese di inizio validità: buoni emessi, incassati e "
                       "ancora da incassare, ciascuno con numero e valore, e una riga di totale. Facendo clic "
                       "sull'intestazione di una colonna la tabella viene ordinata secondo quella colonna. Il "
                       "grafico sopra la tabella mostra, mese per mese, il valore emesso e quello incassato."),
        QStringLiteral("La casella dei buoni in scadenza mostra solo i buoni non incassati già scaduti o che "
                       "scadono entro il numero di giorni indicato nel file Velmora.cfg (voce GiorniScadenza, 30 "
                       "se non indicata). All'apertura di un archivio la riga di stato avvisa se ci sono buoni "
                       "in scadenza e per quale valore."),
        QStringLiteral("Il pulsante Stampa stampa il riepilogo con il grafico su un foglio A4 orizzontale; il "
                       "pulsante Esporta salva la tabella in un file XLS e in un file XLSX nella cartella del "
                       "programma."),
    };
}

// The paragraphs follow the work in order: what is printed on the voucher, how it is read, what
// the window answers and what is recorded. They speak of a code on each printed voucher when the
// setting is on. Both FinestraBiglietto::btnStampaClick and StampaLotto::foglio ask StampaVerifica
// for it, and another way of printing would have to do the same for the first paragraph to hold.
QStringList incassoParagraphs()
{
    // The second paragraph fixes what the user types: number first, then the code, with a space
    // between them. A change in the accepted input, or in the colours described in the third, has
    // to be reflected here.
    return {
        QStringLiteral("Se nel file Velmora.cfg la voce CodiceVerifica è attiva, ogni buono stampato e la sua "
                       "matrice riportano un codice di verifica, scritto in chiaro e come codice QR. Il codice "
                       "può essere calcolato solo da questa installazione: un buono fotocopiato con un numero "
                       "diverso o un valore alterato non lo supera."),
        QStringLiteral("Il pulsante Incassa buoni della schermata di lavoro (Ctrl+I) apre la finestra "
                       "dell'incasso. Basta leggere il codice QR del buono con un lettore, oppure digitare il "
                       "numero del buono e il codice separati da uno spazio e premere Invio."),
        QStringLiteral("La finestra mostra il dipendente, il numero, il valore, la validità e lo stato del buono. "
                       "Un buono valido e non ancora incassato viene segnato come incassato e la conferma "
                       "appare in verde, con il numero e il totale dei buoni incassati nella sessione. Un buono "
                       "già incassato, un numero che non esiste o un codice errato vengono segnalati in rosso e "
                       "non viene scritto nulla; un buono scaduto può essere incassato dopo una conferma."),
        QStringLiteral("Ogni incasso viene annotato, con data, ora, numero e valore, in un file di registro "
                       "accanto all'archivio, così da poter sempre dimostrare quali buoni sono stati pagati e "
                       "quando."),
    };
}

// Goes from the automatic backup, through the list of backups, to restoring and copying. The third
// and fourth paragraphs make promises to the user, such as a backup of the present state before a
// restore and a new archive when the name is taken, so a change in how restoring behaves calls for
// a look at this text.
QStringList backupParagraphs()
{
    // The 20 backups kept by default are part of the sentence, like the 30 days in
    // riepilogoParagraphs, and do not follow BackupConservati or its default. The labels Copia su…
    // and Importa backup… are written with the single ellipsis character, while
    // emissioneMultiplaParagraphs uses three full stops, so a search for a label has to use the
    // right form.
    return {
        QStringLiteral("Quando si chiude la schermata di lavoro dopo aver modificato l'archivio, il programma "
                       "ne fa una copia di sicurezza: l'archivio, i suoi dati predefiniti e i suoi loghi in un "
                       "file ZIP nella cartella Backup del programma. Vengono conservati gli ultimi backup di "
                       "ogni archivio, 20 se nel file Velmora.cfg la voce BackupConservati non ne indica un "
                       "altro numero."),
        QStringLiteral("La finestra Backup e ripristino si apre dall'icona della schermata iniziale e dalla "
                       "schermata di gestione degli archivi. Scelto l'archivio, l'elenco mostra i suoi backup, "
                       "dal più recente, con la data, il numero di schede e la dimensione."),
        QStringLiteral("Il pulsante Esegui backup ora fa subito un nuovo backup. Il pulsante Ripristina rimette "
                       "l'archivio com'era nel backup selezionato, dopo aver fatto un backup dello stato "
                       "attuale: se l'operazione si interrompe resta l'archivio di prima oppure quello "
                       "ripristinato, mai un misto dei due."),
        QStringLiteral("Il pulsante Copia su… salva il backup selezionato in un'altra cartella, ad esempio su una "
                       "chiavetta USB; il pulsante Importa backup… ripristina un backup scelto da qualsiasi "
                       "cartella, come nuovo archivio se il nome è già in uso. Un file che non è un backup del "
                       "programma o che risulta danneggiato viene rifiutato."),
    };
}

// Describes the window in the order it is used: choose the employees, set the common data, check
// the preview, issue and print. The last paragraph promises one print job with a sheet for each
// voucher, or a single PDF file. StampaLotto is what bears this out: dipingi paints the whole
// batch under one painter and opens a new page for each voucher after the first, and scriviPdf
// runs it into one file.
QStringList emissioneMultiplaParagraphs()
{
    // The column names in the first paragraph, Dipendente to Beneficiario, are the fields a CSV
    // column can fill. They are listed by hand, so a field added to that step has to be added to
    // the sentence too.
    return {
        QStringLiteral("Il pulsante Emissione multipla della schermata di lavoro (Ctrl+M) apre una finestra che "
                       "emette in una volta sola i buoni del mese di tutti i dipendenti. Il pulsante "
                       "Dall'archivio elenca i dipendenti già presenti nell'archivio, con i dati del loro ultimo "
                       "buono; il pulsante Da file CSV... li legge da un file con una riga di intestazione, anche "
                       "quello del programma paghe: nel passo Colonne del file si sceglie quale colonna riempie "
                       "Dipendente, Via, Città, Cellulare e Beneficiario, e la scelta è ricordata per l'archivio. "
                       "Il pulsante Colonne del file... (Alt+C) riapre quella scelta per il file appena letto."),
        QStringLiteral("Per ogni dipendente si spunta la casella (con la barra spaziatrice o i pulsanti Tutti e "
                       "Nessuno) e si indica quanti buoni emettere. I dati comuni a tutti i buoni (validità, "
                       "valore, luogo di utilizzo, condizioni e note) sono proposti dai dati predefiniti "
                       "dell'archivio e si modificano come nella schermata di lavoro; il pulsante Scegli logo... "
                       "dà a tutti i buoni un logo diverso dal primo dell'archivio."),
        QStringLiteral("Prima di scrivere qualsiasi cosa la finestra mostra i buoni che verranno emessi con i loro "
                       "numeri e segnala, riga per riga, i dati mancanti o non validi: finché anche una sola riga "
                       "non è valida nessun buono viene emesso."),
        QStringLiteral("Il pulsante Emetti (Ctrl+Invio) aggiunge tutti i buoni all'archivio in una sola "
                       "operazione: o vengono registrati tutti o nessuno. Al termine i buoni emessi possono essere "
                       "stampati, subito o con il pulsante Stampa buoni emessi..., in un solo lavoro di stampa, un "
                       "foglio per buono, oppure in un unico file PDF."),
    };
}

}

// The single place where a topic is matched with its text. Five topics return their own list
// whole, UnoSguardo the general list whole, and two a part of it. The result is a separate list
// each time, even for the slices, so nothing the caller does to it can reach another topic.
QStringList paragraphs(HelpTopic topic)
{
    switch (topic) {
    case HelpTopic::UnoSguardo:
        return overviewParagraphs();
    case HelpTopic::GestioneArchivi:
        // mid takes a start counted from zero and a length: index 2 is paragraph 3, and four
        // entries end with index 5, paragraph 6. A range running past the end is shortened without
        // any error, so a list that has lost paragraphs shows up only as missing help.
        return overviewParagraphs().mid(2, 4);   // paragraphs 3 to 6
    case HelpTopic::EmissioneBuoni:
        // Paragraphs 7 to 16 and the keys of the workstation.
        return overviewParagraphs().mid(6, 10) << workstationKeysParagraph();
    case HelpTopic::EsportazioneExcel:
        return exportParagraphs();
    case HelpTopic::RiepilogoValori:
        return riepilogoParagraphs();
    case HelpTopic::IncassoBuoni:
        return incassoParagraphs();
    case HelpTopic::BackupRipristino:
        return backupParagraphs();
    case HelpTopic::EmissioneMultipla:
        return emissioneMultiplaParagraphs();
    }
    // A topic without a case gives an empty list, and text then returns an empty string.
    return {};
}

// The separator stands between paragraphs and not after the last: the eleven of EmissioneBuoni get
// ten separators. Splitting the string at the separator gives the same list back only as long as
// no paragraph contains it, which is a rule to keep when writing new text.
QString text(HelpTopic topic)
{
    // Read as Latin-1, byte for character, so the separator constant must keep to characters of
    // that set; a UTF-8 sequence in it would come out as several wrong characters.
    return paragraphs(topic).join(QLatin1String(kParagraphSeparator));
}

// The bare name, without a folder. pdfTarget builds on it, so renaming the guide here changes
// both.
QString pdfFileName() { return QStringLiteral("Guida.pdf"); }

// Gives the full path of the guide already wrapped in quotation marks, which keeps a folder name
// with spaces in one piece where the string is read as part of a command line. It must not be used
// as a plain file path, since the quotation marks would count as part of the name. Whether the
// file exists is not checked.
QString pdfTarget()
{
    // No separator is added between folder and name, so ProgramFolder::path() has to end with one:
    // C:/Velmora/ gives "C:/Velmora/Guida.pdf", while C:/Velmora would give "C:/VelmoraGuida.pdf".
    return QLatin1Char('"') + ProgramFolder::path() + pdfFileName() + QLatin1Char('"');
}

}
