/*
 * Converts between the part's TRichText and a QTextDocument in both directions. Each TRichText
 * format becomes a QTextCharFormat carrying three user properties: the stored face, the character
 * set and the half points. FromQtFormat uses these properties to restore values that the Qt format
 * alone would alter or lose. FillDocument writes each line as a block made of runs of equal
 * formats. ReadDocument walks blocks and fragments to rebuild the lines, breaks and alignments.
 */
#include "ui/editors/qt/RichTextDocument.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include "platform/FontAliases.h"

namespace {

// The properties that carry what the desktop's format cannot hold exactly.
constexpr int kFaceProperty = QTextFormat::UserProperty + 1;
constexpr int kCharsetProperty = QTextFormat::UserProperty + 2;
constexpr int kHalfPointsProperty = QTextFormat::UserProperty + 3;

// Left, and any value not listed in the switch, maps to AlignLeft.
Qt::Alignment ToQtAlignment(TTextAlign align) {
  switch (align) {
    case TTextAlign::Centre: return Qt::AlignHCenter;
    case TTextAlign::Right: return Qt::AlignRight;
    case TTextAlign::Left: break;
  }
  return Qt::AlignLeft;
}

// The centre flag is tested before the right flag, so a value that holds both reads as Centre.
TTextAlign FromQtAlignment(Qt::Alignment align) {
  if (align & Qt::AlignHCenter) return TTextAlign::Centre;
  if (align & Qt::AlignRight) return TTextAlign::Right;
  return TTextAlign::Left;
}

// The stored face first; the face it stands for here after it, for the screen.
QStringList Families(const QString& face) {
  // A face with no alias, or one that resolves to itself, gives a single-entry list. Otherwise
  // face "X" with alias "Y" gives {"X", "Y"}, and the stored face stays first, where FromQtFormat
  // reads it.
  const QString alias = QString::fromStdString(ResolveFontAlias(face.toStdString()));
  if (alias.isEmpty() || alias == face) return {face};
  return {face, alias};
}

}  // namespace

QTextCharFormat ToQtFormat(const TCharFormat& format) {
  QTextCharFormat out;
  const QString face = QString::fromStdString(format.FontName);
  out.setFontFamilies(Families(face));
  // The size is half points over two: 21 half points give 10.5 points.
  out.setFontPointSize(format.HalfPoints / 2.0);
  out.setFontWeight(format.Bold ? QFont::Bold : QFont::Normal);
  out.setFontItalic(format.Italic);
  out.setFontUnderline(format.Underline);
  out.setFontStrikeOut(format.StrikeOut);
  // Only the low 24 bits of the colour are passed on.
  out.setForeground(QColor::fromRgb(format.Color & 0xFFFFFF));
  out.setProperty(kFaceProperty, face);
  out.setProperty(kCharsetProperty, static_cast<int>(format.Charset));
  out.setProperty(kHalfPointsProperty, static_cast<int>(format.HalfPoints));
  return out;
}

TCharFormat FromQtFormat(const QTextCharFormat& format) {
  TCharFormat out;
  const QStringList families = format.fontFamilies().toStringList();
  const QString face = families.isEmpty() ? QString() : families.front();
  // A format with no family leaves FontName at its default.
  if (!face.isEmpty()) out.FontName = face.toStdString();
  // The character set belongs to the face it was stored with; a face the
  // user picked brings its own.
  if (format.hasProperty(kCharsetProperty) && format.property(kFaceProperty).toString() == face)
    out.Charset = static_cast<std::uint8_t>(format.intProperty(kCharsetProperty));
  const double points = format.fontPointSize();
  const int halfPoints = format.intProperty(kHalfPointsProperty);
  // The stored half points are kept only while they still match the point size. A stored 21 with
  // 10.5 points gives 21. If the size was changed to 12 points, SetPoints(12) is called. A size of
  // 10.4 points rounds to 10. A size of 0 or less leaves the default.
  if (format.hasProperty(kHalfPointsProperty) && halfPoints / 2.0 == points)
    out.HalfPoints = halfPoints;
  else if (points > 0)
    out.SetPoints(static_cast<std::int64_t>(points + 0.5));
  // DemiBold or any heavier weight counts as bold.
  out.Bold = format.fontWeight() >= QFont::DemiBold;
  out.Italic = format.fontItalic();
  out.Underline = format.fontUnderline();
  out.StrikeOut = format.fontStrikeOut();
  // A format with no foreground brush reads as colour 0.
  if (format.hasProperty(QTextFormat::ForegroundBrush))
    out.Color = static_cast<std::uint32_t>(format.foreground().color().rgb()) & 0xFFFFFF;
  else
    out.Color = 0;
  return out;
}

// The result holds only the families and the face and charset properties, with no size, weight or
// colour.
QTextCharFormat FaceFormat(const QString& face, int charset) {
  QTextCharFormat out;
  out.setFontFamilies(Families(face));
  out.setProperty(kFaceProperty, face);
  out.setProperty(kCharsetProperty, charset);
  return out;
}

void FillDocument(QTextDocument& document, const TRichText& text) {
  document.clear();
  QTextCursor cursor(&document);
  cursor.beginEditBlock();
  for (int line = 0; line < text.LineCount(); ++line) {
    QTextBlockFormat block;
    block.setAlignment(ToQtAlignment(text.Alignment(line)));
    if (line == 0) {
      cursor.setBlockFormat(block);
      // The block's character format is the format at LineLength, the position past the last
      // character, which serves as the line's end mark.
      cursor.setBlockCharFormat(ToQtFormat(text.Format(line, text.LineLength(line))));
    } else {
      cursor.insertBlock(block, ToQtFormat(text.Format(line, text.LineLength(line))));
    }
    const std::u32string& chars = text.LineText(line);
    int run = 0;
    while (run < static_cast<int>(chars.size())) {
      // Equal formats are grouped into runs: formats A A B over "xxy" give "xx" with A and then
      // "y" with B.
      int end = run + 1;
      while (end < static_cast<int>(chars.size()) && text.Format(line, end) == text.Format(line, run)) ++end;
      cursor.insertText(QString::fromUcs4(chars.data() + run, end - run), ToQtFormat(text.Format(line, run)));
      run = end;
    }
  }
  cursor.endEditBlock();
}

void ReadDocument(const QTextDocument& document, TRichText& text) {
  text.Clear();
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    const TTextAlign align = FromQtAlignment(block.blockFormat().alignment());
    // The block's own character format is the end-of-line mark passed to AddBreak or
    // FinishLastLine.
    const TCharFormat mark = FromQtFormat(block.charFormat());
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid()) continue;
      const TCharFormat format = FromQtFormat(fragment.charFormat());
      for (const char32_t code : fragment.text().toStdU32String()) {
        // A soft line break ends a line as a hard one does.
        if (code == 0x2028) {
          text.AddBreak(format, align);
        } else if (code != 0xFFFC) {
          text.AddChar(code, format);
        }
      }
    }
    // A break is added between blocks. The last block is closed with FinishLastLine, so N blocks
    // read back as N lines.
    if (block.next().isValid())
      text.AddBreak(mark, align);
    else
      text.FinishLastLine(mark, align);
  }
}
