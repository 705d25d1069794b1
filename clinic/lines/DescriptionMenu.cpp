/*
 * Builds a prescription line's description menu. menuCaption doubles each "&" so QMenu shows it as
 * text, not as an accelerator. wrappedLines splits at line breaks, then wraps each paragraph to
 * the pixel width with QTextLayout. fillDescriptionMenu clears the menu, then adds the name and
 * each wrapped line as an action.
 */
#include "clinic/lines/DescriptionMenu.h"

#include <QMenu>
#include <QTextLayout>

QString menuCaption(const QString& text)
{
    QString caption = text;
    return caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QStringList wrappedLines(const QString& text, const QFont& font, int width)
{
    QStringList lines;
    if (text.isEmpty())
        return lines;
    QString normalized = text;
    // "\r\n" is replaced first, so a CRLF break becomes one "\n" and not two breaks with an empty
    // line between them.
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString& paragraph : normalized.split(QLatin1Char('\n'))) {
        // An empty paragraph keeps a blank entry, so blank lines in the description still show.
        if (paragraph.isEmpty()) {
            lines << QString();
            continue;
        }
        QTextLayout layout(paragraph, font);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            // trimmed() drops the spaces a wrap leaves at a line's ends.
            lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
    }
    return lines;
}

void fillDescriptionMenu(QMenu* menu, const QString& drugName, const QString& description)
{
    menu->clear();
    menu->addAction(menuCaption(drugName));
    for (const QString& line : wrappedLines(description, menu->font(), kDescriptionMenuWidth))
        menu->addAction(menuCaption(line));
}
