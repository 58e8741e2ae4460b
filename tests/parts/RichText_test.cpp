// The rich-text engine of text parts and its RTF reader and writer.

#include "parts/RichText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every line's alignment and every character's format, runs merged.
std::string Describe(const TRichText& text) {
  // Each line gives "[alignment]", then a tag for each run of equal formats and "#" with each
  // character's code. The index runs one past the last character, because that format is the
  // line's mark. Since i == size always starts a run, a two-character line of one format yields a
  // tag, two codes, then a "<mark ...>" tag.
  std::string out;
  for (int line = 0; line < text.LineCount(); ++line) {
    out += "[" + std::to_string(static_cast<int>(text.Alignment(line))) + "]";
    const std::u32string& characters = text.LineText(line);
    for (int i = 0; i <= static_cast<int>(characters.size()); ++i) {
      const TCharFormat& f = text.Format(line, i);
      const bool newRun = i == 0 || i == static_cast<int>(characters.size()) || !(f == text.Format(line, i - 1));
      if (newRun) {
        out += i == static_cast<int>(characters.size()) ? "<mark " : "<";
        out += f.FontName + "/" + std::to_string(f.Charset) + "/" + std::to_string(f.HalfPoints) + "/" +
               std::to_string(f.Color) + (f.Bold ? "B" : "") + (f.Italic ? "I" : "") + (f.Underline ? "U" : "") +
               (f.StrikeOut ? "S" : "") + ">";
      }
      if (i < static_cast<int>(characters.size())) out += "#" + std::to_string(characters[i]);
    }
  }
  return out;
}

// As a rich-edit control writes: the system code page, a Japanese font name
// in its bytes, \uc1 with "?" fallbacks and \'xx text.
constexpr const char* kRichEditRtf =
    "{\\rtf1\\ansi\\ansicpg932\\deff0\\deflang1033\\deflangfe1041{\\fonttbl{\\f0\\fmodern\\fprq1\\fcharset128 "
    "\\'82\\'6c\\'82\\'72 \\'83\\'53\\'83\\'56\\'83\\'62\\'83\\'4e;}{\\f1\\fswiss\\fcharset0 Arial;}}\r\n"
    "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
    "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
    "\\pard\\qc\\cf1\\lang1041\\f0\\fs100\\'93\\'fa\\'96\\'7b\\cf2\\b\\f1\\fs48 Ab\\b0\\par\r\n"
    "\\pard\\cf0\\i\\f0\\fs36\\u26085?\\i0\\'82\\'a0\\tab x\\ul y\\ulnone\\strike z\\strike0\\par\r\n"
    "\\pard\\qr\\u-30050?\\par\r\n}\r\n";

TEST(RtfReader, ReadsWhatRichEditControlsWrite) {
  TRichText text;
  ASSERT_TRUE(ReadRtf(kRichEditRtf, text));
  ASSERT_EQ(text.LineCount(), 3);
  EXPECT_EQ(text.PlainText(), "日本Ab\r\n日あ\txyz\r\n語");
  EXPECT_EQ(text.Alignment(0), TTextAlign::Centre);
  EXPECT_EQ(text.Alignment(1), TTextAlign::Left);
  EXPECT_EQ(text.Alignment(2), TTextAlign::Right);

  const TCharFormat& first = text.Format(0, 0);
  EXPECT_EQ(first.FontName, "ＭＳ ゴシック");
  EXPECT_EQ(first.Charset, 128);
  // \fs counts half points, so \fs100 is 50 points.
  EXPECT_EQ(first.Points(), 50);
  // Colour-table entry 1 (red 255) reads as 0xFF0000, so red is the high byte; \cf2 gives blue as
  // 0x0000FF.
  EXPECT_EQ(first.Color, 0xFF0000u);
  EXPECT_FALSE(first.Bold);
  // Index 2 is "A", the first character after the switch to \f1, \b and \fs48.
  const TCharFormat& latin = text.Format(0, 2);
  EXPECT_EQ(latin.FontName, "Arial");
  EXPECT_EQ(latin.Charset, 0);
  EXPECT_EQ(latin.Points(), 24);
  EXPECT_EQ(latin.Color, 0x0000FFu);
  EXPECT_TRUE(latin.Bold);
  // The mark takes the format in force at \par.
  EXPECT_FALSE(text.Format(0, 4).Bold);
  EXPECT_TRUE(text.Format(1, 0).Italic);
  EXPECT_EQ(text.Format(1, 0).Color, 0u);  // \cf0: the automatic colour
  EXPECT_FALSE(text.Format(1, 1).Italic);
  EXPECT_TRUE(text.Format(1, 4).Underline);
  EXPECT_TRUE(text.Format(1, 5).StrikeOut);
  EXPECT_FALSE(text.Format(1, 5).Underline);
}

TEST(RtfWriter, ReadWriteReadKeepsEveryRunAndAlignment) {
  TRichText read;
  ASSERT_TRUE(ReadRtf(kRichEditRtf, read));
  const std::string written = WriteRtf(read);
  EXPECT_NE(written.find("\\ansicpg932"), std::string::npos);
  EXPECT_NE(written.find("\\fcharset128"), std::string::npos);
  TRichText again;
  ASSERT_TRUE(ReadRtf(written, again));
  EXPECT_EQ(Describe(again), Describe(read));
  // A second write must equal the first, so the writer is stable on its own output.
  EXPECT_EQ(WriteRtf(again), written);
}

TEST(RtfWriter, NonAsciiIsUnicodeWithItsCodePageBytesAsFallback) {
  TRichText text;
  text.SetPlainText("a日\xF0\x9F\x98\x80é{}\\");
  const std::string rtf = WriteRtf(text);
  // 日 is 0x93FA in the code page: two fallback bytes need \uc2.
  EXPECT_NE(rtf.find("\\uc2\\u26085\\'93\\'fa"), std::string::npos) << rtf;
  // Beyond the code page: UTF-16 halves with "?" each.
  EXPECT_NE(rtf.find("\\uc1\\u-10179?\\u-8704?"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\u233?"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\{\\}\\\\"), std::string::npos) << rtf;
  TRichText again;
  ASSERT_TRUE(ReadRtf(rtf, again));
  EXPECT_EQ(again.PlainText(), text.PlainText());
  // A reader that knows no Unicode sees the code page's bytes.
  std::string withoutUnicode = rtf;
  for (std::size_t at; (at = withoutUnicode.find("\\u26085")) != std::string::npos;) withoutUnicode.erase(at, 7);
  TRichText fallback;
  ReadRtf(withoutUnicode, fallback);
  EXPECT_EQ(fallback.PlainText().substr(0, 4), "a日");
}

TEST(RtfReader, ByteEscapesFollowTheFontsCharacterSet) {
  // \'e9 is é in 1252 and half of a character in 932.
  TRichText text;
  ReadRtf("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fcharset0 A;}{\\f1\\fcharset128 B;}}"
          "\\f0\\'e9\\f1\\'82\\'a0\\f0\\'e9}",
          text);
  // \'82\'a0 pairs into あ under charset 128, while \'e9 on either side stays one character under
  // charset 0.
  EXPECT_EQ(text.PlainText(), "éあé");
}

TEST(RtfReader, TrailingParagraphMarkIsTheLastLinesMark) {
  const struct {
    const char* rtf;
    const char* plain;
  } cases[] = {
      {"{\\rtf1 a\\par b\\par}", "a\r\nb"},
      {"{\\rtf1 a\\par b}", "a\r\nb"},
      {"{\\rtf1 a\\par\\par}", "a\r\n"},
      {"{\\rtf1 a\\line b}", "a\r\nb"},
      {"{\\rtf1 }", ""},
  };
  for (const auto& c : cases) {
    TRichText text;
    ASSERT_TRUE(ReadRtf(c.rtf, text)) << c.rtf;
    EXPECT_EQ(text.PlainText(), c.plain) << c.rtf;
    TRichText again;
    ReadRtf(WriteRtf(text), again);
    EXPECT_EQ(again.PlainText(), c.plain) << c.rtf;
  }
}

TEST(RtfReader, BadInputGivesTextOrDefaults) {
  const struct {
    const char* what;
    std::string rtf;
    std::string plain;
  } cases[] = {
      {"unclosed groups", "{\\rtf1 ab{{{\\b c", "abc"},
      {"extra closing braces", "{\\rtf1 a}}}b}", "ab"},
      {"unknown words", "{\\rtf1\\foo123 a\\bar-7 b}", "ab"},
      {"skipped destinations", "{\\rtf1{\\*\\unknown x}{\\info{\\title t}}a}", "a"},
      {"huge \\u", "{\\rtf1\\u99999999?a}", "\xEF\xBF\xBD" "a"},
      {"lone surrogate", "{\\rtf1\\u-10179?x}", "\xEF\xBF\xBD" "x"},
      {"cut escape at the end", "{\\rtf1 a\\'8", "a"},
      {"escape of no hex", "{\\rtf1 a\\'zzb}", "azzb"},
      {"backslash at the end", "{\\rtf1 a\\", "a"},
      {"huge skip count", "{\\rtf1\\uc999999\\u26085 abc}", "日"},
      {"negative font", "{\\rtf1\\f-5 a}", "a"},
      {"number beyond 32 bits", "{\\rtf1\\cf123456789012345678 a}", "a"},
  };
  for (const auto& c : cases) {
    TRichText text;
    EXPECT_TRUE(ReadRtf(c.rtf, text)) << c.what;
    EXPECT_EQ(text.PlainText(), c.plain) << c.what;
  }
}

TEST(RtfReader, SizesAreKeptWithinTheEnginesRange) {
  TRichText text;
  ReadRtf("{\\rtf1\\fs99999999 a\\fs1 b\\fs0 c}", text);
  // An oversized \fs is capped at kMaxPoints, \fs1 is raised to 2 half points, and \fs0 gives 24.
  EXPECT_EQ(text.Format(0, 0).Points(), TCharFormat::kMaxPoints);
  EXPECT_EQ(text.Format(0, 1).HalfPoints, 2);
  EXPECT_EQ(text.Format(0, 2).HalfPoints, 24);
}

TEST(RtfReader, DeepNestingAndNonRtf) {
  std::string deep = "{\\rtf1 ";
  // 100000 groups are opened and never closed; the bold inside them still applies to "x".
  for (int i = 0; i < 100000; ++i) deep += "{\\b ";
  deep += "x";
  TRichText text;
  EXPECT_TRUE(ReadRtf(deep, text));
  EXPECT_EQ(text.PlainText(), "x");
  EXPECT_TRUE(text.Format(0, 0).Bold);
  // The text held "x" before, so a failed read must also empty it.
  EXPECT_FALSE(ReadRtf("plain text", text));
  EXPECT_EQ(text.PlainText(), "");
}

TEST(RichText, PlainTextSplitsOnEveryLineEndAndJoinsWithCrLf) {
  TRichText text;
  text.SetPlainText("a\r\nb\rc\nd");
  EXPECT_EQ(text.LineCount(), 4);
  EXPECT_EQ(text.PlainText(), "a\r\nb\r\nc\r\nd");
  // A break counts as one character.
  EXPECT_EQ(text.Length(), 7);
}

TEST(RichText, DeleteJoinsLinesAndKeepsTheLaterLinesMark) {
  TRichText text;
  ReadRtf("{\\rtf1\\pard\\qc ab\\par\\pard\\qr cd\\par}", text);
  text.Delete(1, 2);  // "b" and the break
  EXPECT_EQ(text.PlainText(), "acd");
  EXPECT_EQ(text.Alignment(0), TTextAlign::Right);
  // A count past the end stops at the end, and a range wholly before the start changes nothing.
  text.Delete(2, 100);
  EXPECT_EQ(text.PlainText(), "ac");
  text.Delete(-5, 1);
  EXPECT_EQ(text.PlainText(), "ac");
}

TEST(RichText, ChangeFormatsReachesCharactersAndMarks) {
  TRichText text;
  // The trailing break leaves an empty second line whose only format is its mark, and that mark
  // must change too.
  text.SetPlainText("ab\r\n");
  text.ChangeFormats([](TCharFormat& f) { f.SetPoints(30); });
  EXPECT_EQ(text.Format(0, 0).Points(), 30);
  EXPECT_EQ(text.Format(1, 0).Points(), 30);  // the empty line's mark
}

}  // namespace
