// The kind dispatch of bake and box requests. Each request is handed to the
// kinds whose type data answers it; a kind whose operation is not written yet
// has no such member and is left alone, and an operation in an unexpected
// form is refused at compile time rather than silently never called.

#include "model/PartBaker.h"

#include <string>
#include <type_traits>
#include <variant>

#include "journal/RecObjData.h"
#include "media/MidiObjData.h"
#include "media/SoundObjData.h"
#include "model/Obj.h"
#include "parts/DrawObjData.h"
#include "parts/ExeObjData.h"
#include "parts/ImageObjData.h"
#include "parts/PaintObjData.h"
#include "parts/PenObjData.h"
#include "parts/ShapeObjData.h"
#include "parts/TextObjData.h"
#include "parts/ToolObjData.h"
#include "parts/WMFObjData.h"
#include "parts/table/TableObjData.h"
#include "storage/PFile.h"
#include "storage/VFile.h"

namespace {

TPartBaker InstalledBaker = nullptr;

template <class T>
constexpr bool kHoldsPicture = std::is_same_v<T, TImageObjData> || std::is_same_v<T, TExeObjData> ||
                               std::is_same_v<T, TToolObjData> || std::is_same_v<T, TShapeObjData>;

// Calls f with the part's type data, when it has any.
template <class F>
void WithTypeData(TObj& part, F&& f) {
  std::visit(
      [&](auto& held) {
        if constexpr (!std::is_same_v<std::decay_t<decltype(held)>, std::monostate>) {
          if (held) f(*held);
        }
      },
      part.TypeData);
}

// The rendering a table keeps in its stream "!1" is stale after its box changed.
void DropTableRendering(TObj& part, TTableObjData& table, TObj* source) {
  table.OnDataChanged(source, 0);
  TPFile* file = part.GetPFile();
  const std::string name = part.GetPath() + "!1";
  if (file && file->Exists(name)) TVFile(file, name).Clear();
}

template <class T>
void Rerender(T& data) {
  if constexpr (requires { data.RenderRaster(); }) data.RenderRaster();
}

}  // namespace

void BakePartContent(TObj& part, const TPartTransform& sample, const TLinearMap& m, int width, int height,
                     TObj* source) {
  if (InstalledBaker) {
    if (!std::holds_alternative<std::monostate>(part.TypeData)) InstalledBaker(part, sample, width, height);
    return;
  }
  WithTypeData(part, [&](auto& data) {
    using T = std::decay_t<decltype(data)>;
    if constexpr (kHoldsPicture<T>) {
      if constexpr (requires { data.BakeTransform(sample, width, height); }) {
        data.BakeTransform(sample, width, height);
      } else {
        static_assert(!requires { &T::BakeTransform; }, "BakeTransform takes (sample, width, height)");
      }
    } else if constexpr (std::is_same_v<T, TDrawObjData>) {
      if constexpr (requires { data.BakeTransform(m); }) data.BakeTransform(m);
    } else if constexpr (std::is_same_v<T, TTableObjData>) {
      DropTableRendering(part, data, source);
    } else if constexpr (std::is_same_v<T, TWMFObjData>) {
      if constexpr (requires { data.MarkChanged(source); }) data.MarkChanged(source);
    }
  });
}

void FinishPartBake(TObj& part, bool mirrorX, bool mirrorY) {
  WithTypeData(part, [&](auto& data) {
    using T = std::decay_t<decltype(data)>;
    if constexpr (std::is_same_v<T, TDrawObjData>) {
      if constexpr (requires { data.UpdateSize(); }) data.UpdateSize();
    } else if constexpr (std::is_same_v<T, TWMFObjData>) {
      if constexpr (requires { data.ToggleMirror(mirrorX, mirrorY); }) {
        if (mirrorX || mirrorY) data.ToggleMirror(mirrorX, mirrorY);
      }
      Rerender(data);
    }
  });
}

void BakePartText(TObj& part, int width, int height, TObj* source) {
  WithTypeData(part, [&](auto& data) {
    using T = std::decay_t<decltype(data)>;
    if constexpr (std::is_same_v<T, TDrawObjData>) {
      if constexpr (requires { data.UpdateSize(); }) data.UpdateSize();
    } else if constexpr (std::is_same_v<T, TTextObjData>) {
      if constexpr (requires { data.BakeTransform(width, height, source); }) data.BakeTransform(width, height, source);
    }
  });
}

void SetPartContentBounds(TObj& part, const TRect& box, TObj* source) {
  WithTypeData(part, [&](auto& data) {
    using T = std::decay_t<decltype(data)>;
    if constexpr (std::is_same_v<T, TTextObjData>) {
      if constexpr (requires { data.SetBounds(box, source); }) data.SetBounds(box, source);
    } else if constexpr (kHoldsPicture<T>) {
      if constexpr (requires { data.SetBounds(box); }) {
        data.SetBounds(box);
      } else {
        static_assert(!requires { &T::SetBounds; }, "SetBounds takes the new box");
      }
    } else if constexpr (std::is_same_v<T, TTableObjData>) {
      DropTableRendering(part, data, source);
    }
  });
}

void RenderIllustrationAgain(TObj& part) {
  if (TWMFObjData* data = part.GetTypeData<TWMFObjData>()) Rerender(*data);
}

TPartBaker SetPartBaker(TPartBaker baker) {
  TPartBaker previous = InstalledBaker;
  InstalledBaker = baker;
  return previous;
}
