#pragma once

#include <string>

class TImg;

// Image files in and out of TImg. Savers write beside the target and rename,
// so a failed save leaves the old file as it was; they answer false then.

// The mask companion of a picture file: photo.jpg -> photo_M.jpg. Its blue
// channel is the picture's alpha.
std::string MaskFileName(const std::string& fileName);

// Reads a BMP file. With matchSize, a picture of another size answers false
// and leaves the image untouched; otherwise the image takes the picture's size
// with Bounds (0, 0, Width, Height). Alpha comes from the mask file when it
// has the same size, else from the file's fourth bytes; without a mask file
// every pixel is opaque.
bool LoadBitmapFileWithMask(TImg& image, const std::string& fileName, bool matchSize);

// Reads a JPEG file. With fit, the picture is scaled by nearest neighbour into
// the image's present size, opaque, and no mask is read. Otherwise the image
// takes the picture's size and the mask file's blue channel (same size only)
// becomes the alpha; a mask that cannot be decoded answers false, the
// picture staying loaded. A photo with an Exif orientation is turned upright.
bool LoadJpegFileWithMask(TImg& image, const std::string& fileName, bool fit);
// The same, telling besides whether the decoder met missing or corrupt data
// and filled in what it could not read (a file cut short inside its picture).
bool LoadJpegFileWithMask(TImg& image, const std::string& fileName, bool fit, bool& incomplete);
// Turns and mirrors the picture as an Exif orientation (2-8) asks, so that it
// shows upright; false when memory for it cannot be had.
bool OrientImage(TImg& image, int orientation);

bool LoadPngFile(TImg& image, const std::string& fileName);
bool SavePngFile(const TImg& image, const std::string& fileName, bool withAlpha);
// A negative quality means 100. A picture 1 pixel wide or high is stored 2
// wide or high.
bool SaveImageAsJpegFile(const TImg& image, const std::string& fileName, int quality);
