#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class TImg;
class TObj;
class TVFile;

// Kinds of a bulk datum, with their stored numbers.
enum class TRecArrayKind : std::int8_t {
  Empty = 0,
  Ints = 1,
  Doubles = 2,
  Strings = 3,
  DrawingDiff = 7,  // changed pixels of a page's drawing layer
  PartSnapshot = 9,  // a whole part, or none for a removed part, and its path
  PartImage = 10,
  PartStream = 11,
  PageList = 13,
  Connectors = 14,
  ParentChild = 15,
  PartInfo = 16,
};

// One bulk datum of a journal entry: what does not fit into a value word.
//
// Kinds below 9 hold element runs: Ints are (start, end) pairs and the
// elements of all runs follow one another in Data (or Strings). Kinds 9 and
// above hold a payload followed by a path text: Ints[0] is the size of Data
// and Ints[1] the path's length.
class TRecArrayData {
 public:
  TRecArrayKind Kind = TRecArrayKind::Empty;
  std::vector<std::int32_t> Ints;
  std::vector<std::uint8_t> Data;
  std::vector<std::string> Strings;
  // From the sharing message that brought the datum; set by the receiver only.
  std::int32_t PageId = 0xFFFFF;
  std::int32_t Sender = 0;

  void Reset();

  // Dense arrays of n elements: the single run (0, n).
  void SetInts(std::span<const std::int32_t> values);
  void SetDoubles(std::span<const double> values);
  void SetStrings(std::span<const std::string> values);
  // The elements whose flag byte is not 0, as maximal runs; no run and no
  // data when none is flagged.
  void SetChangedInts(std::span<const std::int32_t> values, std::span<const std::uint8_t> flags);
  void SetChangedDoubles(std::span<const double> values, std::span<const std::uint8_t> flags);
  void SetChangedStrings(std::span<const std::string> values, std::span<const std::uint8_t> flags);

  // Elements the runs name in all (the sum of end - start); -1 when a run is
  // reversed or the sum does not fit.
  std::int64_t RunElements() const;

  // Elements an Ints, Doubles or Strings datum holds; 0 for other kinds.
  std::size_t HeldElements() const;
  // The k-th number of an Ints or Doubles datum (k below HeldElements()).
  double NumberAt(std::size_t k) const;
  // A Doubles datum's k-th number (k below HeldElements()).
  void SetDoubleAt(std::size_t k, double value);
  // An Ints datum's numbers become doubles.
  void IntsToDoubles();

  // The payload of kinds 9 and above (without the path) and the path.
  std::span<const std::uint8_t> Payload() const;
  std::string Path() const;
  // Sets the payload and the path of a kind of 9 or above.
  void SetPayload(TRecArrayKind kind, std::span<const std::uint8_t> payload, const std::string& path);

  // ---- A whole part (PartSnapshot.cpp) ----

  // The part the path names under root becomes the snapshot, or is deleted
  // for an empty one; missing, it is made from the snapshot on the page of
  // its parent with the id. swap as for the appliers below. False when the
  // datum is no snapshot or its path or page leads nowhere.
  bool ApplyPartReplace(TObj* root, std::int32_t pageId, TObj* source, bool swap);

  // ---- A part's picture, connectors, page states and information
  // (RecArrayParts.cpp, RecArrayConnectors.cpp) ----

  // Builders: the part's present state and its folder path from its root.
  // The picture is that of the part's page `page`. False, and the datum left
  // empty, when there is nothing to keep: a picture without pixels, a part
  // without a parent (page states), information that cannot be written.
  bool BuildPartImage(TObj& part, const TImg& picture, int page);
  void BuildConnectors(TObj& part);
  // shownLive: on the parent's shown page the state is the part's own
  // placement, whatever that page's record still holds.
  bool BuildParentChild(TObj& part, bool shownLive = false);
  bool BuildPartInfo(TObj& part);
  // Appliers: the part the path names under root takes the datum's state on
  // the source's behalf. swap: the datum first takes the part's present
  // state, so that applying it again restores the state before (undo). False,
  // changing nothing, when the datum does not fit its kind or the path or
  // the page leads nowhere. pageId: the page of the part whose picture it is.
  bool ApplyPartImage(TObj* root, std::int32_t pageId, TObj* source, bool swap);
  bool ApplyConnectors(TObj* root, TObj* source, bool swap);
  bool ApplyParentChild(TObj* root, TObj* source, bool swap);
  bool ApplyPartInfo(TObj* root, TObj* source, bool swap);

  // ---- One stream of a part's content (RecArrayStream.cpp) ----

  // The whole stream, named by the part's path and suffix ("!" and what
  // follows). False, and the datum left empty, for a suffix that is not one
  // of the part's own or a stream that cannot be read.
  bool BuildPartStream(TObj& part, const std::string& suffix, TVFile& stream);
  // The part the path names under root takes the stream's content and reads
  // it again; its text and data events fire. False, changing nothing, when
  // the datum does not fit its kind, the suffix is not one of the part's own
  // or the path leads nowhere.
  bool ApplyPartStream(TObj* root);

  // ---- A part's page order (RecArrayPages.cpp) ----

  // The part's pages in order and its page position, with the page to
  // delete and the page to insert (kNoPageId: none) when the datum is
  // applied; a page to insert that the part has now is kept with its
  // content and drawing.
  bool BuildPageList(TObj& part, int removedId, int insertedId);
  // The part deletes or inserts the named page and puts its pages in the
  // datum's order, their drawings going with them, on the source's behalf.
  // swap as for the appliers above. False when the datum does not fit.
  bool ApplyPageList(TObj* part, TObj* source, bool swap);

  // The stream form, appended to out; a datum without ints writes 0 only.
  void WriteTo(std::vector<std::uint8_t>& out) const;
  // Reads one datum in the stream form from bytes at pos, moving pos past it.
  // False (and an empty datum) when a count, kind or length does not fit the
  // bytes left.
  bool ReadFrom(std::span<const std::uint8_t> bytes, std::size_t& pos);
  // The block form: size, n, the ints, the kind, the data (each string
  // as its byte length and its bytes, as in the stream form). Appended to out; returns the block's size, 0 for
  // a datum without ints (nothing written).
  std::size_t WriteBlock(std::vector<std::uint8_t>& out) const;
  // Rebuilds the datum from a block body (the block from its second field
  // on). False (and an empty datum) for a lying count or length.
  bool LoadFromBlock(std::span<const std::uint8_t> body);

 private:
  bool ReadBody(std::span<const std::uint8_t> bytes, std::size_t& pos);
  void WriteBody(std::vector<std::uint8_t>& out) const;
};
