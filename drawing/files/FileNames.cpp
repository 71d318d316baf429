/*
 * Converts file names between raw bytes and text, keeping bytes that are not valid UTF-8. Decoding
 * converts valid stretches whole and maps each remaining byte alone to one UTF-16 unit; encoding
 * finds those units with isKeptByte() and turns them back. This works because valid UTF-8 never
 * yields a lone surrogate.
 */
#include "FileNames.h"

#include <cstdint>

namespace doodle {
namespace {

// Only bytes from 0x80 up can fail to decode, so the sums run from U+DC80 to U+DCFF: 0xE9 becomes
// U+DCE9.
constexpr char16_t kKeptByteBase = 0xDC00;

bool isContinuation(std::uint8_t byte) { return (byte & 0xC0) == 0x80; }

// The length of the valid UTF-8 sequence starting at bytes[at], or 0 when none starts there
// (a stray byte, an overlong form, a surrogate, beyond U+10FFFF, or cut short).
int sequenceLength(const QByteArray& bytes, qsizetype at) {
    const auto byte = [&](qsizetype i) { return static_cast<std::uint8_t>(bytes[at + i]); };
    const std::uint8_t lead = byte(0);
    if (lead < 0x80) return 1;
    int length = 0;
    std::uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
    // Leads C0 and C1 could only start overlong forms. The narrowed second byte bars the other bad
    // cases: below A0 after E0 or below 90 after F0 is overlong, above 9F after ED is a surrogate,
    // above 8F after F4 passes U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
    else return 0;
    // The length test comes first, so byte(1) is not read past the end.
    if (at + length > bytes.size() || byte(1) < low || byte(1) > high) return 0;
    for (int i = 2; i < length; ++i)
        if (!isContinuation(byte(i))) return 0;
    return length;
}

bool isKeptByte(const QString& name, qsizetype i) {
    const char16_t unit = name[i].unicode();
    // After a high surrogate the unit is half of an ordinary character: U+1F480 is D83D DC80.
    return unit >= kKeptByteBase + 0x80 && unit <= kKeptByteBase + 0xFF && (i == 0 || !name[i - 1].isHighSurrogate());
}

}  // namespace

QString decodeFileName(const QByteArray& bytes) {
    QString name;
    qsizetype textStart = 0;
    for (qsizetype at = 0; at < bytes.size();) {
        const int length = sequenceLength(bytes, at);
        if (length > 0) {
            at += length;
            continue;
        }
        name += QString::fromUtf8(bytes.constData() + textStart, at - textStart);
        name += QChar(static_cast<char16_t>(kKeptByteBase + static_cast<std::uint8_t>(bytes[at])));
        // Only one byte is skipped, so a valid sequence may start right after it.
        textStart = ++at;
    }
    return name + QString::fromUtf8(bytes.constData() + textStart, bytes.size() - textStart);
}

QByteArray encodeFileName(const QString& name) {
    QByteArray bytes;
    qsizetype textStart = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (!isKeptByte(name, i)) continue;
        // Text between kept bytes is converted apart from them, as toUtf8() cannot carry a lone
        // surrogate through.
        bytes += name.mid(textStart, i - textStart).toUtf8();
        bytes += static_cast<char>(name[i].unicode() - kKeptByteBase);
        textStart = i + 1;
    }
    return bytes + name.mid(textStart).toUtf8();
}

bool isPlainFileName(const QString& name) {
    for (qsizetype i = 0; i < name.size(); ++i)
        if (isKeptByte(name, i)) return false;
    return true;
}

}  // namespace doodle
