#pragma once

// The Windows code page of bytes in RTF: a font's character set names its
// own, and the ANSI, default and symbol sets take the document's \ansicpg.
inline int CodePageOfCharset(int charset, int ansiCodePage) {
  switch (charset) {
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    default: return ansiCodePage;
  }
}
