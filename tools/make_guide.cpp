// Writes the help document "Guida.pdf" from the help window's own texts:
//   make_guide <path of the PDF to write>
#include "program/HelpTopics.h"

#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QFile>
#include <QTextDocument>

#include <cstdio>

namespace {

// Goes over the topics twice: first for the list under the cover, then for the chapters, so both
// come in the order of HelpTopics::all(). Titles and paragraphs are plain text and are escaped;
// otherwise a "<" or "&" in them would be read as markup.
QString html()
{
    QString out;
    out += QStringLiteral(
        "<html><body style=\"font-family: 'Verdana'; font-size: 11pt; color: #1f2f40;\">"
        "<div style=\"margin-top: 220px;\" align=\"center\">"
        "<p style=\"font-family: 'Arial'; font-size: 40pt; font-weight: bold; color: #b22222;\">Velmora</p>"
        "<p style=\"font-size: 18pt; color: #2e4f73;\">Guida all'utilizzo del software</p>"
        "<p style=\"font-size: 12pt; color: #5a6b7c;\">Emissione di buoni pasto per ditte e uffici</p>"
        "</div>"
        "<p style=\"margin-top: 160px; font-size: 13pt; font-weight: bold;\">Argomenti</p><ol>");
    for (HelpTopic topic : HelpTopics::all())
        out += QStringLiteral("<li style=\"margin-bottom: 6px;\">%1</li>")
                   .arg(HelpTopics::title(topic).toHtmlEscaped());
    out += QStringLiteral("</ol>");
    for (HelpTopic topic : HelpTopics::all()) {
        // The page break belongs to the heading, so each topic starts on a new page and the first
        // one does not run on from the list.
        out += QStringLiteral(
                   "<h1 style=\"page-break-before: always; font-family: 'Arial'; font-size: 20pt;"
                   " color: #dc143c;\">%1</h1>")
                   .arg(HelpTopics::title(topic).toHtmlEscaped());
        // The percent sign of the line height survives arg, which replaces only markers with a
        // number such as %1.
        for (const QString &paragraph : HelpTopics::paragraphs(topic))
            out += QStringLiteral("<p align=\"justify\" style=\"margin-bottom: 10px; line-height: 130%;\">%1</p>")
                       .arg(paragraph.toHtmlEscaped());
    }
    out += QStringLiteral("</body></html>");
    return out;
}

}

int main(int argc, char **argv)
{
    // Exit codes: 2 for a wrong call, 1 when no document came out, 0 when it was written.
    if (argc != 2) {
        std::fprintf(stderr, "uso: make_guide <file PDF da scrivere>\n");
        return 2;
    }
    // The document is drawn without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The constructor picks the platform plugin, so the variable must be set before this line. The
    // fonts used to lay out the text need this object too.
    QGuiApplication app(argc, argv);

    const QString path = QString::fromLocal8Bit(argv[1]);
    QPdfWriter writer(path);
    writer.setTitle(QStringLiteral("Velmora - Guida all'utilizzo del software"));
    writer.setCreator(QStringLiteral("Velmora"));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
    writer.setResolution(300);

    // Page size, margins and resolution are set on the writer before this, because print lays the
    // text out for the writer's page.
    QTextDocument document;
    document.setDefaultFont(QFont(QStringLiteral("Verdana"), 11));
    document.setHtml(html());
    document.print(&writer);
    // QPdfWriter reports no failure of its own: check that something was written.
    QFile written(path);
    if (!written.exists() || written.size() == 0) {
        std::fprintf(stderr, "make_guide: impossibile scrivere %s\n", argv[1]);
        return 1;
    }
    return 0;
}
