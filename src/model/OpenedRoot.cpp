/*
 * Converts a root that is not an image part into an image part in place; image and compressed
 * image roots are left unchanged.
 */
#include "model/OpenedRoot.h"

#include "model/Obj.h"

void MakeOpenedRootImage(TObj& root) {
  if (root.Kind != kKindImage && root.Kind != kKindImageCompressed) root.ConvertToType(kKindImage, &root);
}
