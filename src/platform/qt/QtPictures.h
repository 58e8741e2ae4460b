#pragma once

#include <QImage>

class TImg;

// A copy of the picture's pixels (a picture without pixels gives a null image).
QImage QImageOfPicture(const TImg& picture);

// Gives picture the image's size and pixels; false when the image is null,
// larger than a reader may allocate for, or memory is short.
bool CopyIntoPicture(const QImage& image, TImg& picture);

// Gives picture a buffer of the size, its old pixels dropped; false when the
// size is not sane or memory is short.
bool SizePicture(TImg& picture, int width, int height);
