#pragma once
// The enumerations that form descriptions name by identifier: alignment, colours, character
// sets and font styles. Registered with Qt's meta-object system so the form reader can turn
// "alBottom" or "clBtnFace" into a value.

#include <QObject>

namespace framework {
Q_NAMESPACE

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
Q_ENUM_NS(TAlign)

// Colours: 0x00BBGGRR, or a system colour with the high bit set.
enum TColor : int {
    clBlack = 0x000000,
    clMaroon = 0x000080,
    clGreen = 0x008000,
    clNavy = 0x800000,
    clGray = 0x808080,
    clRed = 0x0000FF,
    clLime = 0x00FF00,
    clBlue = 0xFF0000,
    clWhite = 0xFFFFFF,
    clWindowText = static_cast<int>(0x80000008),
    clWindow = static_cast<int>(0x80000005),
    clBtnFace = static_cast<int>(0x8000000F),
    clBtnText = static_cast<int>(0x80000012),
};
Q_ENUM_NS(TColor)

enum TFontCharset { ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, SYMBOL_CHARSET = 2 };
Q_ENUM_NS(TFontCharset)

enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
Q_FLAG_NS(TFontStyles)

} // namespace framework

Q_DECLARE_OPERATORS_FOR_FLAGS(framework::TFontStyles)
