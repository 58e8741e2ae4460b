#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/Rect.h"
#include "model/PartTransform.h"

class TImg;
class TObj;
class TVFile;

// The content of a part, one class per kind, each living in the layer that
// owns its kind. The part tree asks its kind through these operations; each
// default is what a kind that keeps no such content does, so a kind
// overrides only what it has.
class TTypeData {
 public:
  virtual ~TTypeData() = default;

  // ---- Painting, baking and the box ----

  // Paints the content into target through transform, limited to clip
  // (drawing coordinates) and multiplied by opacity (0..255).
  virtual void Paint(TImg& target, const TRect& clip, const TPartTransform& transform, int opacity) {}
  // The paint request with the drawing's scales: (sx, sy) scale the frame of
  // ancestor, the part whose frame target uses. Kinds whose look depends on
  // them answer it; the others paint as Paint.
  virtual void PaintScaled(TImg& target, const TRect& clip, const TPartTransform& transform, int opacity,
                           double sx, double sy, TObj* ancestor) {
    Paint(target, clip, transform, opacity);
  }
  // A bake: the content is redrawn into a width x height box through
  // sample, whose inverse map takes a point of the new content to the point
  // of the old content it shows.
  virtual void BakeContent(const TPartTransform& sample, int width, int height, TObj* source) {}
  // At the end of a bake, once the part's states are converted: content
  // that is laid out for its box is laid out for the width x height box.
  virtual void FinishBake(int width, int height, TObj* source) {}
  // The part's box became box (local frame, before the origin moved).
  virtual void SetContentBounds(const TRect& box, TObj* source) {}
  // The margin between the part's box and its content, on every side.
  virtual int GetInset() const { return 0; }
  // The box enlarged by what the kind draws around it, in the part's local
  // frame; none for a kind that draws nothing around its box.
  virtual std::optional<TRect> GetDecoratedRect() const { return std::nullopt; }
  // What the part shows, in its local frame; none: its box.
  virtual std::optional<TRect> ContentRect() { return std::nullopt; }
  // The pen part that gives a figure its stroke.
  virtual TObj* FindPen() { return nullptr; }
  // After a tree was read: what the kind looks up among the parts around it
  // is looked up again.
  virtual void RefreshTools() {}
  // Whether a pen draws the stroke around its figure twice as wide.
  virtual bool DrawsDoubleWidth() const { return false; }
  // Whether the part shows its stored picture (and not a device's).
  virtual bool IsBitmapPart() const { return false; }
  // Whether the part shows a camera: a copy of it never stands for it again.
  virtual bool IsCameraDevice() const { return false; }
  // The run hides the part: a camera it shows is let go.
  virtual void ReleaseCamera() {}

  // ---- Streams and saving ----

  // Before a save with compression (quality): content held in memory
  // reaches the streams; streams replaced for the save are listed in names
  // for the saver to move back.
  virtual void StoreContent(int quality, std::vector<std::string>& names) {}
  // Re-encodes pictures stored above quality.
  virtual void CompressImages(int quality) {}
  // Empties frames equal to the one shown before them: every frame for -1,
  // else frame start alone.
  virtual void CollapseRepeatedFrames(int start) {}
  // Closes the stream handles and opens them again by the part's current path.
  virtual void ReopenStreams() {}
  // Before a board save numbers the tree: what is pending (a typed edit, a
  // rendering) is finished, which may run statements.
  virtual void PrepareSave() {}
  // Before the part's record is written into the part tree: content held in
  // memory reaches the part's streams, without running statements. shared:
  // the tree goes to a board that joins live sharing, and a changed stream
  // is reported to the change hub.
  virtual void StoreBeforeTreeWrite(bool shared) {}
  // After the part's record was read from a board's tree (its settings and
  // statements are read by then): content of older versions is converted;
  // statements: the conversion may also change the part's statements.
  virtual void ConvertAfterTreeRead(bool statements) {}
  // Writes edited frame caches back (n -1: every frame).
  virtual void FlushFrameCache(int n) {}
  // Before the part's streams are copied (a deep copy, a transfer to another
  // board): what is edited in memory and belongs in the streams is written
  // there.
  virtual void BeforeStreamCopy() {}
  // After a deep copy: pictures source (of the same kind) holds in memory
  // only are duplicated.
  virtual void DuplicateEditImage(const TTypeData& source) {}
  // The part's streams were replaced from outside and reopened: what was
  // decoded from the old ones goes.
  virtual void ReloadTypeData() {}
  // The part was converted to this kind and receives picture, what it showed
  // before, as its content.
  virtual void ReceivePicture(TImg& picture, TObj* source) {}

  // ---- Pages ----

  // A page was inserted at n: source == n an empty frame after n, source ==
  // -1 a transparent frame at n, any other source a copy of frame source.
  virtual void InsertFrame(int source, int n) {}
  // Page n was deleted.
  virtual void DeleteFrame(int n) {}
  virtual void MoveFrame(int from, int to) {}
  // Whether frame n shows the same picture as the next one.
  virtual bool IsSameAsNextFrame(int n) const { return false; }
  // Stores image as frame n (n < 0: the current frame); origin is the part
  // on whose behalf the part grows.
  virtual void SetFrameImage(int n, TImg* image, TObj* origin) {}
  // The stream holding frame n as raw pixels or one colour; none where there
  // are no frames.
  virtual TVFile* GetFramePixels(int n, bool materialize) { return nullptr; }
  // The page action, run when the part turns page.
  virtual void OnPageChange(TObj* source) {}
  // The part's script was compiled, or its tree replaced or reloaded: a
  // kind whose device follows script variables takes them up.
  virtual void ApplyDeviceVariables() {}
  // A statement assigned the part's attribute with that code.
  virtual void OnTextAssigned(int attributeCode) {}
  // How long the part plays, in ms (a record part may first compile its
  // text to know).
  virtual int GetRecordLengthMs() { return 0; }

  // ---- Texts, data and playing ----

  // Replaces the part's text.
  virtual void SetText(const std::string& text, int, TObj* source) {}
  // A part inside this one changed: answers whether this part's look
  // depends on it, after refreshing what it derives from it.
  virtual bool OnPartChanged(TObj* part) { return false; }
  // After a change of the part's data or of a part it refers to.
  virtual void OnDataChanged(TObj* source, int) {}
  // The content as one line of text for page summaries.
  virtual std::string GetSummaryText() const { return {}; }
  // The texts that "@d" of the part stands for when the kind keeps its own
  // (a table's cells); none: the part's data lines serve.
  virtual std::vector<std::string>* DataCells() { return nullptr; }
  // Whether two subscripts address those texts as a grid of columns and
  // rows (column-major), and its size.
  virtual bool DataGrid(std::int32_t& columns, std::int32_t& rows) const { return false; }
  // A statement changed those texts (source: the statements' origin): the
  // kind reports the change as it reports its own.
  virtual void AnnounceDataChange(TObj* source) {}
  // Whether the part takes input by pointer and keys at run time.
  virtual bool IsInputEnabled() const { return false; }
  // Stops playing or recording. For a sound, unmix also takes the sound out
  // of what the mixer prepared ahead; otherwise up to about 2.8 s of it are
  // still heard.
  virtual void Stop(bool unmix) {}
  // The part was shown in a run, or its page changed: what it plays starts,
  // or follows the part.
  virtual void UpdatePlayback() {}
  // The part was hidden or the run ended: what it plays stops unless the
  // part is kept playing (a sound that does not loop while an animation of
  // its holder runs); unmix as for Stop.
  virtual void StopIfNotKept(bool unmix) {}
  // After the part was read from a board: a stream header that does not fit
  // the stream is put right; quick checks only what the newer records need.
  virtual void CheckStreamHeader(bool quick) {}

  // ---- Run-time input of a table's cells and buttons ----

  // A press on an input cell at (x, y) of the part's frame (board-image
  // pixel px, py; frame: the part is the shown board): whether the kind
  // takes it, and the drag and release that follow.
  virtual bool PointerDown(double x, double y, bool frame, std::int32_t px, std::int32_t py) { return false; }
  virtual bool PointerDrag(double x, double y, std::int32_t px, std::int32_t py) { return false; }
  virtual void PointerUp(double x, double y, std::int32_t px, std::int32_t py) {}
  // A release at (x, y) of the part's frame over buttons the kind draws on
  // its picture (a camera part's recording strip): true when it took the
  // release, so that the part's click action does not run; press false only
  // asks.
  virtual bool ReleaseOverButtons(double x, double y, bool press) { return false; }
  // A key for the cell at (x, y): phase 0 down, 1 a character, 2 up. True
  // when the kind used it.
  virtual bool KeyInput(int phase, int key, std::uint16_t shift, double x, double y) { return false; }
  // A part dragged over the part (entering) or away from it while the
  // button is held.
  virtual void AcceptDroppedPart(bool entering, TObj* part) {}
  // Lines dropped onto the part; the change names the dropped part as its source.
  virtual void ReceiveDroppedLines(const std::vector<std::string>& lines, TObj* source) {}
  // The cells the part hands over when it is dropped onto a table; false
  // when it shows what gives none.
  virtual bool GiveDroppedCells(std::vector<std::string>& cells) const { return false; }
  // A connector passes texts: they become the cells (originator: the
  // connector's part).
  virtual void ReceiveConnectorCells(const std::vector<std::string>& cells, TObj* originator) {}
  // The step a push button was pressed at; the pressed face goes.
  virtual std::uint32_t PressedStep() const { return 0; }
  virtual void ReleasePress() {}
  // The part was shown or hidden in a run: quiz-card state is reloaded or reset.
  virtual void CardReload() {}
  virtual void CardReset() {}
  // A run ended: what the part kept only for showing it during the run goes.
  virtual void ReleaseRunState() {}
  // The warnings the compiler reports about the part's own text, each line
  // with the value its reporter gave; none for a kind that keeps no such list.
  virtual std::vector<std::pair<std::string, int>>* TextWarnings() { return nullptr; }
};

// Makes the type data of a new part of one kind.
using TTypeDataFactory = std::unique_ptr<TTypeData> (*)(TObj* part);

// Installs factory for parts of kind (null: such parts get no type data)
// and answers the factory it replaces. The kinds register at start-up; a
// kind outside 0..127 throws std::out_of_range.
TTypeDataFactory RegisterTypeDataFactory(int kind, TTypeDataFactory factory);
// The type data a part of kind gets: none without a factory.
std::unique_ptr<TTypeData> MakeTypeData(int kind, TObj* part);
