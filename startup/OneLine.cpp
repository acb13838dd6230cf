// Text from the command line or the environment, made safe to print inside a one-line message.
#include "OneLine.h"

#include <QChar>

#include <cstdio>

namespace divavadi {

namespace {

// The code point of the UTF-8 sequence at BYTES[AT], and its length; a length of 0 where the byte starts
// no well-formed sequence (an overlong form, a surrogate, beyond U+10FFFF, cut short).
std::pair<char32_t, int> decode(QByteArrayView bytes, qsizetype at)
{
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        return {lead, 1};
    }
    int length = 0;
    char32_t code = 0;
    // These bounds hold for the second byte alone; any later byte may be 0x80 to 0xbf.
    unsigned char least = 0x80;
    unsigned char most = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        code = lead & 0x1fU;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        code = lead & 0x0fU;
        // After 0xe0 a second byte below 0xa0 would be an overlong form of a code under U+0800;
        // after 0xed one above 0x9f would give a surrogate.
        least = lead == 0xe0 ? 0xa0 : 0x80;
        most = lead == 0xed ? 0x9f : 0xbf;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        code = lead & 0x07U;
        least = lead == 0xf0 ? 0x90 : 0x80;
        most = lead == 0xf4 ? 0x8f : 0xbf;
    } else {
        return {0, 0};
    }
    // Checked before the loop, which would otherwise read past the end of the view.
    if (at + length > bytes.size()) {
        return {0, 0};
    }
    for (int i = 1; i < length; ++i) {
        const unsigned char next = byte(at + i);
        if (next < (i == 1 ? least : 0x80) || next > (i == 1 ? most : 0xbf)) {
            return {0, 0};
        }
        // Each further byte adds six bits: e2 80 ae goes from 0x2 to 0x80 to 0x202e.
        code = (code << 6U) | (next & 0x3fU);
    }
    return {code, length};
}

// A backslash counts as raw, so the result is for reading and cannot be decoded back without
// doubt.
bool isShownRaw(char32_t code)
{
    switch (QChar::category(code)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return false;
    default:
        return true;
    }
}

QByteArray escape(const char* format, unsigned code)
{
    // The longest escape, \U and eight digits, takes 11 bytes with its null.
    char text[16];
    std::snprintf(text, sizeof text, format, code);
    return text;
}

}  // namespace

QByteArray oneLine(QByteArrayView utf8)
{
    QByteArray shown;
    shown.reserve(utf8.size());
    for (qsizetype at = 0; at < utf8.size();) {
        const auto [code, length] = decode(utf8, at);
        if (length == 0) {
            shown += escape("\\x%02x", static_cast<unsigned char>(utf8[at]));
            // Only one byte is passed over, so a good character right after a broken sequence
            // survives: e2 41 becomes \xe2A.
            ++at;
            continue;
        }
        if (isShownRaw(code)) {
            shown += utf8.sliced(at, length);
        } else if (code == U'\n') {
            shown += "\\n";
        } else if (code == U'\t') {
            shown += "\\t";
        } else if (code == U'\r') {
            shown += "\\r";
        } else if (code < 0x80) {
            shown += escape("\\x%02x", code);
        } else if (code <= 0xffff) {
            shown += escape("\\u%04x", code);
        } else {
            shown += escape("\\U%08x", code);
        }
        at += length;
    }
    return shown;
}

// The temporary UTF-8 array lives until the call returns, so the view stays valid throughout.
QByteArray oneLine(const QString& text) { return oneLine(QByteArrayView(text.toUtf8())); }

}  // namespace divavadi
