// File names are bytes; paths in the program are text. Qt turns bytes that are not valid UTF-8
// into replacement characters, which names no file. Here such a byte becomes the lone
// surrogate U+DC80 + (byte - 0x80) instead, and turns back into the same byte on the way out,
// so a name made on a Latin-1 system opens as its bytes say.
#pragma once

#include <QByteArray>
#include <QString>

namespace doodle {

QString decodeFileName(const QByteArray& bytes);
QByteArray encodeFileName(const QString& name);

// True when Qt's own file functions reach the file name names (it holds no kept bytes).
bool isPlainFileName(const QString& name);

}  // namespace doodle
