/*
 * Turns a command text into a URL by its prefix and hands it to the desktop, dropping an invalid
 * or empty one.
 */
#include "app/OpenURL.h"

#include "platform_ui/Ui.h"

QUrl TMisc::target(const QString &sCommand)
{
    QString text = sCommand;
    // The length test keeps a lone quote, which both starts and ends the text, from counting as a
    // pair.
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        text = text.mid(1, text.size() - 2);
    static const char *const schemes[] = {"mailto:", "http:", "https:"};
    for (const char *scheme : schemes)
        if (text.startsWith(QLatin1String(scheme), Qt::CaseInsensitive))
            return QUrl(text, QUrl::TolerantMode);
    return QUrl::fromLocalFile(text);
}

void TMisc::Open(const QString &sCommand)
{
    const QUrl url = target(sCommand);
    if (url.isValid() && !url.isEmpty())
        Ui::openUrl(url);
}
