#pragma once

#include "parts/RichText.h"

class QTextDocument;
class QTextCharFormat;
class QString;

// The rich edit's document and the text part's rich text: the document is
// filled from the part's rich text and read back into it, so the editor
// stores exactly what the part renders. Each character keeps its whole
// format (face name as stored, character set, half points) in properties of
// its own, so a text stored unchanged keeps every run and alignment.
void FillDocument(QTextDocument& document, const TRichText& text);
void ReadDocument(const QTextDocument& document, TRichText& text);

QTextCharFormat ToQtFormat(const TCharFormat& format);
TCharFormat FromQtFormat(const QTextCharFormat& format);
// The part of a format that gives a face (with its Windows character set).
QTextCharFormat FaceFormat(const QString& face, int charset);
