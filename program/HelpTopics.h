#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// The topics of the help window. Every help button of the program names one.
enum class HelpTopic {
    UnoSguardo,        // "Uno sguardo a Velmora": the whole overview
    GestioneArchivi,   // creating, listing and deleting archives
    EmissioneBuoni,    // the workstation
    EsportazioneExcel, // the spreadsheet export
    RiepilogoValori,   // money at a glance: summary per place and month, expiring vouchers
    IncassoBuoni,      // cashing returned vouchers by their verification code
    BackupRipristino,  // backups of an archive and bringing one back
    EmissioneMultipla  // issuing the vouchers of many employees at once
};

// The help texts as plain data, shared by the help window and the tool that
// writes the help document, so that both always say the same thing.
namespace HelpTopics {

// Paragraphs join with one empty line between them, nothing after the last.
inline constexpr const char *kParagraphSeparator = "\r\n\r\n";

QList<HelpTopic> all();
QString title(HelpTopic topic);
QStringList paragraphs(HelpTopic topic);
// The paragraphs joined as the help window shows them.
QString text(HelpTopic topic);

// The overview, of which the archive and voucher topics are parts.
QStringList overviewParagraphs();
QStringList exportParagraphs();
// The keys of the workstation's buttons, the last paragraph of its topic.
QString workstationKeysParagraph();

// The shell target of the help document: its full path in double quotes, so
// that a folder holding blanks is still one target.
QString pdfTarget();
QString pdfFileName();
}
