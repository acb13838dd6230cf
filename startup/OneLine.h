// Text from the command line or the environment, made safe to print inside a one-line message.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace divavadi {

// The text as UTF-8 with every control character, line and paragraph separator and format character
// (the bidirectional overrides and isolates among them) written as an escape (\n, \t, \r, \xNN, \uNNNN,
// \UNNNNNNNN), so that a message quoting it stays one line, in the order it was typed, and prints no
// terminal control. Bytes that are not UTF-8 are shown as \xNN, each as it was given.
QByteArray oneLine(QByteArrayView utf8);
QByteArray oneLine(const QString& text);

}  // namespace divavadi
