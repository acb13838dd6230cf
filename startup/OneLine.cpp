// Text from the command line or the environment, made safe to print inside a one-line message.
#include "OneLine.h"

#include <QChar>

namespace divavadi {

QByteArray oneLine(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar character : text) {
        const char16_t code = character.unicode();
        const QChar::Category category = character.category();
        if (category != QChar::Other_Control && category != QChar::Separator_Line
            && category != QChar::Separator_Paragraph) {
            shown.append(character);
        } else if (code == u'\n') {
            shown.append(QLatin1String("\\n"));
        } else if (code == u'\t') {
            shown.append(QLatin1String("\\t"));
        } else if (code == u'\r') {
            shown.append(QLatin1String("\\r"));
        } else if (code < 0x80) {
            shown.append(QStringLiteral("\\x%1").arg(static_cast<unsigned>(code), 2, 16, QLatin1Char('0')));
        } else {
            shown.append(QStringLiteral("\\u%1").arg(static_cast<unsigned>(code), 4, 16, QLatin1Char('0')));
        }
    }
    return shown.toUtf8();
}

}  // namespace divavadi
