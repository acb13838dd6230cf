// Text from the command line or the environment, made safe to print inside a one-line message.
#pragma once

#include <QByteArray>
#include <QString>

namespace divavadi {

// The text as UTF-8 with every control character and line separator written as an escape (\n, \t,
// \r, \xNN, \uNNNN), so that a message quoting it stays one line and prints no terminal control.
QByteArray oneLine(const QString& text);

}  // namespace divavadi
