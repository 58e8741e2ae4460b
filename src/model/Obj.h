#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/Rect.h"
#include "model/ChangeCode.h"
#include "model/Connector.h"
#include "model/DrawItem.h"
#include "model/ObjPageState.h"
#include "model/ObjRef.h"
#include "model/PartTransform.h"
#include "model/TypeData.h"
#include "storage/PFile.h"

class TImg;
class TValData;
class TEquationData;
class TVFile;
class TObjectTable;
class TMemoryStream;

// Part kinds (TObj::Kind).
enum : int {
  kKindBlank = 0,  // a node being filled by a reader
  kKindImage = 1,
  kKindPen = 2,
  kKindPaint = 3,
  kKindFigure = 4,
  kKindControl = 5,  // a plain holder of children
  kKindRecord = 6,
  kKindText = 7,
  kKindImageCompressed = 8,
  kKindSound = 10,
  kKindMidi = 11,
  kKindTable = 12,
  kKindExe = 13,
  kKindIllustration = 14,
  kKindTool = 15,
  kKindShape = 16,
};

// Page ids and indexes: no page.
constexpr int kNoPage = 0xFFFFF;

// Change flags (TObj::ChangeFlags).
enum : std::uint8_t {
  kChangedLook = 0x01,        // redraw and recompute cached bounds
  kChangedScreen = 0x02,      // a screen update is pending
  kChangedContent = 0x10,     // cached renderings of the content are stale
  kChangedIcon = 0x20,        // the cached icon is stale
  kChangedSinceFrame = 0x40,  // changed since the last export frame
  kChangedAll = 0x73,
};

// Run flags (TObj::RunFlags): the part is visible on its parent's page now.
constexpr std::uint8_t kRunShown = 0x10;

// Page entries: the entry text is the page id in decimal, a tab and the page
// name; the object is the list of the children's states on that page, none
// while no child stands there.
struct TPageEntry {
  std::string Text;
  std::unique_ptr<TStateList> States;
};

// One entry pair of the variable list: the name with its key word, then the
// binding: an own variable's value, or the part a reference points to.
// Key word: bits 0-7 value type, 8-19 attribute id, 20-23 relation (1 an own
// variable, 2 an attribute of the part, 4 of the parent, ...), 24 and 28-30
// marks of the compiler.
struct TVariableEntry {
  std::string Name;
  std::uint32_t Key = 0;
  std::string Text;
  std::unique_ptr<TValData> Value;
  // Another part's variable that a reference (relations 3 to 5) reads or
  // writes; owned by that part, which Referenced then names.
  TValData* ForeignValue = nullptr;
  TObjRef Referenced;

  // The variable this entry stands for: its own or another part's.
  TValData* Variable() const { return Value ? Value.get() : ForeignValue; }
};

// A statement that listens to an event of the part: the handler part runs its
// statement starting at that index of its Code; -1 marks no statement.
struct TEventEntry {
  std::int32_t Code = 0;
  TObjRef Handler;
  std::int32_t Statement = -1;
};

// A line of the board's compile messages with the part it concerns.
struct TCompileMessage {
  std::string Line;
  TObjRef Part;
};

// The node of the board tree: the board root and every part on it.
//
// A node owns its children, its pages with the children's states, its
// statements and compiled form, variables, equations and type data. Children
// are made with `new TObj(parent, ...)`, which hands them to the parent; a part
// is freed with `delete`, which takes it out of its parent. Everything runs on
// the user-interface thread.
//
// The operations are implemented by area: Obj.cpp (node, tree, paths, lookup),
// ObjAttributes.cpp (attributes and page states), ObjPagePosition.cpp (page
// position and its application), ObjNames.cpp (names), ObjTypeData.cpp (type
// data and per-kind services), ObjPages.cpp and ObjPageIds.cpp (pages of a
// part), ObjDelete.cpp (removing a part from a page), ObjEvents.cpp and
// ObjConnectors.cpp (events and connectors), ObjGeometry.cpp (geometry,
// bounds and hit testing) and ObjRender.cpp (rendering into images).
//
// A root owns the container of its board and answers the container's calls
// on the board (page count, image edits, stream reopening); parts reach the
// container through GetPFile.
class TObj final : public TPFileRoot {
 public:
  // ---- Node and tree (Obj.cpp) ----

  // page: an index into the parent's pages, or any value with bit 0x8000 set
  // (callers pass -1) for the parent's shown page. A new root gets a new empty
  // container from the file service (none while no file service exists).
  TObj(TObj* parent, const std::string& name, int kind, int page);
  // A parentless kind-0 node with one empty page, for the readers that fill it.
  static std::unique_ptr<TObj> CreateBlank();
  ~TObj() override;
  TObj(const TObj&) = delete;
  TObj& operator=(const TObj&) = delete;

  TObjRef Ref() const { return TObjRef(this); }

  std::string GetPath() const;
  std::string GetPathBelowRoot() const;
  std::string GetFolderPath() const;
  std::string GetFolderPathFrom(const TObj* ancestor) const;
  std::string GetPathFrom(const TObj* ancestor) const;

  TObj* FindChild(const std::string& path) const;
  TObj* FindByPath(const std::string& path) const;
  TObj* FindDescendant(const std::string& path) const;
  TObj* FindDescendantOrSelf(const std::string& path) const;

  bool Contains(const TObj* other) const;
  bool IsAncestorOf(const TObj* other) const;
  bool HasKind(int kind) const;
  int GetNameNumber() const;
  // The folder, with its trailing "/", of the file the board was read from
  // or saved to; the user's data folder for a board without one.
  std::string GetBoardFolder() const;
  int GetEffectiveAlpha(const TObj* ancestor) const;
  std::string GetVariableText(const std::string& name) const;
  void SetChangeFlags(std::uint8_t flags);

  int PageCount() const override { return static_cast<int>(Pages.size()); }
  // The container of the part's board; none for a board without one.
  TPFile* GetPFile() const { return Root->PFile.get(); }
  // The state list of page n, none when the page is out of range or empty.
  TStateList* StatesOf(int page) const;

  // ---- Attributes and page states (ObjAttributes.cpp) ----

  // Setters store a changed value and apply it with its event. Non-finite
  // positions and angles and NaN scales are refused.
  void SetX(double value);
  void SetY(double value);
  void SetAlpha(int value);
  void SetScaleX(double value);
  void SetScaleY(double value);
  void SetAngle(double value);
  void SetText(const std::string& value);

  // Appliers write the field back into the page states (solving the blend when
  // the parent is between pages), unless the source is the parent or the part.
  void ApplyX(bool fire, TObj* source);
  void ApplyY(bool fire, TObj* source);
  void ApplyAlpha(bool fire, TObj* source);
  void ApplyScaleX(bool fire, TObj* source);
  void ApplyScaleY(bool fire, TObj* source);
  void ApplyAngle(bool fire, TObj* source);
  void ApplyText(bool fire, TObj* source);

  // Notifiers for callers that stored the value themselves: apply, fire and
  // report to the change hub. An old value equal to the field does nothing.
  void NotifyXChange(TObj* source, std::optional<double> oldValue);
  void NotifyYChange(TObj* source, std::optional<double> oldValue);
  void NotifyAlphaChange(TObj* source, std::optional<int> oldValue);
  void NotifyScaleXChange(TObj* source, std::optional<double> oldValue);
  void NotifyScaleYChange(TObj* source, std::optional<double> oldValue);
  void NotifyAngleChange(TObj* source, std::optional<double> oldValue);
  void NotifyTextChange(TObj* source, std::optional<std::string> oldValue);

  TObjPageState* GetPageState(int page);
  TObjPageState* GetNextPageState();
  TObjPageState* GetPageStateAt(double position);
  void LoadPageState(TObj* source);
  void SavePageState(int page);
  double GetLocalScaleX() const;
  double GetLocalScaleY() const;
  void SetAbsoluteScale(bool lock);
  int GetZOrder(int page) const;
  bool IsTopmost() const;
  void SetZOrder(int page, int index, TObj* source);
  bool ContainsOnCurrentPage(const TObj* other) const;
  bool ShowsAtPage(const TObj* other, double position) const;

  // ---- Page position (ObjPagePosition.cpp) ----

  void SetPagePosition(double position);
  void SetPagePositionFrom(TObj* source, int targetPage, double position);
  void SetPagePositionQuiet(double position);
  // mode 0: the caller fires events 1 and 15 itself; 1: fire them; 2: fire
  // them but mark nothing for redrawing (boards being opened or merged).
  void ApplyPagePosition(int mode, TObj* source);
  // oldTarget is used only with an old position.
  void NotifyPageChange(TObj* source, std::optional<double> oldPosition, int oldTarget);
  void NotifyPageNameChange(TObj* source, std::optional<std::string> oldName);
  void FirePageCountEvent();
  double GetBlendFactor() const;
  int GetNextPage() const;
  void GoToPageOf(const TObj* child);
  void SetRepeatCount(int count);
  int GetPageTime(int page);
  int GetCurrentPageTime();
  int GetRandomWait() const;

  // ---- Names (ObjNames.cpp) ----

  std::string MakeUniqueName(const std::string& name, bool tolerant) const;
  // 0, or -1 when the name made unique comes out empty.
  int Rename(const std::string& name, bool exact);
  void SortChildrenByName();
  void SortChildrenByNameTree();
  // Sorts the children after the last one was added: in linear time when the
  // others are in order already.
  void PlaceChildByName(TObj* child);

  // ---- Type data and per-kind services (ObjTypeData.cpp) ----

  void CreateTypeData();
  void DeleteTypeData();
  std::string GetKindName() const;
  bool IsBitmapPart() const;
  void StoreTypeData(int quality, std::vector<std::string>& streamNames);
  // Before a board save numbers and writes the tree: every part of the
  // subtree finishes what is pending in its type data, which may run
  // statements.
  void PrepareSave();
  void CompressImages(int quality);
  void PackImageFrames();
  // Puts the part onto the target's shown page: the copy made by an earlier
  // merge (the two linked to each other) gets a record there and takes the
  // part's placement; otherwise a new copy is made there and linked both
  // ways. Record parts are not merged.
  void MergeIntoPage(TObj* target);
  void ClearCopyLinks();
  void ClearContents();
  // The type data of the part and its descendants reopen their stream handles
  // by the current paths (after renames and removed streams).
  void ReopenStreams() override;
  // Image parts of the subtree write their edited pixels back into their frames.
  void CommitImageEdits() override;
  // The type data as the kind's own class, for the layer that owns the
  // kind; none when the part has no type data of that class.
  template <class T>
  T* GetTypeData() const {
    return dynamic_cast<T*>(TypeData.get());
  }

  // ---- Pages of a part (ObjPages.cpp, ObjPageIds.cpp) ----

  std::string GetPageName(int page) const;
  void SetPageName(int page, const std::string& name);
  void EnsurePageIds();
  void RebuildPageIds();
  int GetPageId(int page);
  int NewPageId();
  int FindPageById(int id);
  void SetPageTime(int page, int ms);
  void SetPageEffect(int page, std::uint32_t word);
  void ChangePageEffect(std::uint32_t word, TObj* source, int page);
  std::uint32_t GetPageEffect() const;
  std::uint32_t GetPageEffectAt(int page) const;
  std::uint32_t GetActivePageEffect() const;
  int GetPageBackground(int page) const;
  int GetPageBackgroundRaw(int page) const;
  void SetPageBackground(int kind, TObj* source);
  // id -1: a new id.
  void InsertPage(int page, const std::string& name, int id);
  void InsertPageCopyImage(int page, const std::string& name, int id);
  void DeletePage(int page, TObj* source);
  void MovePage(int from, int to, TObj* source);
  void SwapPages(int a, int b, TObj* source);
  // After an insert (old -1), a delete (new -1) or a move; fires event 11.
  void RenumberJumpPages(int oldPage, int newPage);
  void SetJumpPage(int page, TObj* source);

  // ---- Removing from a page (ObjDelete.cpp) ----

  // page >= 0: that page of the parent (the part is deleted when it stands on
  // no other page); -1: delete; -2: the parent's current page; -3: delete
  // without reporting the deletion to the change hub. A deleted part leaves
  // the hub, the main window, the compiler and its connectors, and its
  // streams leave the container; the caller must not use it afterwards.
  void DeleteFromPage(int page, TObj* source);
  // page >= 0: a state on another page of the parent; -1: states on two pages.
  bool IsOnOtherPage(int page) const;

  // ---- Copying and replacing (ObjCopy.cpp, ObjReplace.cpp) ----

  // A deep copy of source and its subtree. With a parent the copy belongs to
  // the parent's board; attached, it joins the parent's children under a name
  // unique among them with a state on the page (-1 or a value with bit 0x8000
  // set: the parent's shown page), is compiled and is owned by the parent.
  // Not attached, it is in none of the parent's lists and the caller appends
  // or frees it. Without a parent the copy is a new board root with a new
  // container, owned by the caller. page -2: a snapshot, without type-data
  // streams and without compiling. A page outside the parent's throws
  // std::out_of_range before anything changes.
  static TObj* CreateCopy(TObj* parent, TObj* source, bool attach, int page);
  // Replaces the part by a copy of other on the same pages with the part's
  // per-page placement; keepPlacement also keeps its position, angle,
  // opacity, Lock, Local, Clip and MouseFlags. Returns the part that now
  // stands in the tree; the old part is deleted.
  TObj* ReplaceWith(TObj* other, bool keepPlacement, TObj* source);
  // After the children were copied from sources (index by index): the links
  // between the sources' connectors are made between the copies'.
  void RelinkChildConnectors(const std::vector<TObj*>& sources);
  // pairs holds sources and their copies alternately; the links between the
  // sources' connectors are made between the copies'.
  static void RelinkCopiedConnectors(const std::vector<TObj*>& pairs);
  // The content streams of source under the names of copy (both paths + "!").
  static void CopyTypeDataStreams(TObj* copy, TObj* source);
  // The fields of the 48-byte settings block taken from other.
  void CopySettingsBlock(const TObj& other);

  // ---- Part services (ObjServices.cpp, ObjMouseModes.cpp, ObjTexts.cpp) ----

  // Changes the kind; the old content streams are emptied. An image or
  // executable part receives what the part showed as its picture.
  void ConvertToType(int kind, TObj* source);
  // After the part's streams were replaced from outside (sharing, journal
  // replay): the type data reads them again, and the part's entries in the
  // requests lose their part.
  void ReloadTypeData(const std::string& streamName, std::vector<std::pair<std::string, TObjRef>>& requests);
  // The stream to send for a part stream: the name itself, or a scratch
  // stream "*" + name holding a raw frame in the compact form.
  std::string GetStreamForSending(const std::string& name);
  void ReleaseSoundData();
  // Record parts on the current page, recursively: marked changed (mark) or
  // stopped; answers the number of states on the current page.
  int RefreshRecordParts(bool mark);
  void SetMouseMode(int mode, TObj* source);
  void SetMouseParentMode(int mode, TObj* source);
  void SetMouseDragMode(int mode, TObj* source);
  void SetAnimFlags(bool show, bool autoReturn, bool loop, bool step, TObj* source);
  int GetMouseMode() const;
  int GetParentMouseMode() const;
  int GetActiveMouseMode() const;
  // An image part that draws no visible pixel on its current page; leafOnly:
  // a part with children is not blank.
  bool IsBlankImage(bool leafOnly);
  // The hint text: a style character, the path, " (page/count)", the memo.
  std::string GetInfoText() const;
  // The texts of the text and table parts on the current page in reading order.
  std::string GetPageTextSummary();

  // ---- Page controls (ObjPageControls.cpp) ----

  // Mouse modes for the page count, and the play button and page slider
  // created (show), removed (hide) or refreshed.
  void UpdatePageControls(bool show, bool hide, TObj* source);
  void BuildPageControls(bool create, bool remove, TObj* source);

  // ---- Page extraction and page-wide operations (ObjPageExtract.cpp) ----

  // A new separate board root holding page n (past the last: the last page);
  // the caller owns it.
  std::unique_ptr<TObj> ExtractPage(int n);
  // Page 0 of an extracted part becomes the content of this part's page n.
  void InsertPageFrom(TObj* part, int n);
  // A state on every page of the parent where the part has none.
  void PlaceOnAllPages();
  // times receives the page times; each page then lasts at least its longest
  // recording and 10 ms.
  void GetPageTimesForExport(std::vector<std::int32_t>& times);
  void RestorePageTimes(const std::vector<std::int32_t>& times);

  // ---- Events and connectors (ObjEvents.cpp, ObjConnectors.cpp) ----

  // Runs the statements that listen to the event code (a system-variable id
  // of the expression language).
  void FireEvent(int code);
  // An attribute's change code is its event code.
  void FireEvent(TChangeCode code) { FireEvent(CodeNumber(code)); }
  void PropagateViaConnectors(TObj* eventPart, TChangeCode code);
  void UpdateConnectors(TObj* source);
  int UpdateConnectorsOnPage(TObj* source);
  void DisconnectAll(TObj* source);
  // n -1: every connector.
  void DeleteConnector(int n, TObj* source);
  void DeleteLooseConnectors(TObj* source);
  TConnector* FindConnectorAt(double x, double y, double margin) const;
  TConnector* FindFreeConnectorAt(double x, double y, double margin) const;
  TConnector* FindJoinConnectorAt(double x, double y, double margin) const;
  int FindDeformConnectorAt(int x, int y, const TPartTransform& transform, int& best) const;
  // x, y in the parent's frame.
  void AddConnectorAt(double x, double y, TObj* source);
  int CountDeformConnectors() const;
  int GetTreeIndex() const;
  int CountSubtree() const;
  // Connector n's handle (TConnector::Draw); an empty rectangle and nothing
  // drawn when there is no connector n.
  TRect DrawConnector(TImg* image, int n, const TPartTransform& transform, double scale) const;
  // Drops, in the whole subtree, links to connectors of parts that are not siblings.
  void PruneConnectorLinks();

  // ---- Sharing boards and parts (ObjShareTree.cpp, ObjAttributeBlock.cpp, ObjTransfer.cpp) ----

  // The 112-byte fixed record of the part record, which the attribute block
  // repeats (defined with the tree writer, ObjTreeWrite.cpp).
  void WriteFixedRecord(TVFile& stream) const;
  // The tree for a board that joins: the bytes WriteTree gives. The caller
  // numbers the tree and writes the object count first.
  void WriteShareTree(TVFile& stream);
  // This emptied root from a received tree at the stream's position (object
  // count, then the root's record): names are kept as sent, no box is shown,
  // and stored code is validated before anything can run it. False: the tree
  // was damaged and nothing of it stays; the root is left empty with Kind 0.
  bool ReadShareTree(TVFile& stream);
  // Appends the names of the type-data streams of the part and its
  // descendants: those that show what is on the screen now to first, the
  // others to rest.
  void ListDataStreams(std::vector<std::string>& first, std::vector<std::string>& rest);
  // The attribute block: names, fixed record, statement text, settings and
  // the time and effect of each page, without children, lists or type data.
  void WriteAttributes(TVFile& stream);
  // Applies an attribute block written by a part of the same name; the
  // run-state fields keep their values. False, with nothing changed, for a
  // block of another name or a damaged one.
  bool ReadAttributes(TVFile& stream);
  // The transfer block of a text, table, metafile or executable part: its
  // picture, its text stream, the page states that place it and its
  // children, and the trailer giving the sizes. The first `reserved` bytes
  // are left zero for the caller's header.
  std::vector<std::uint8_t> BuildTransferImage(std::size_t reserved);
  // After a change that a program made to a text, table or metafile part:
  // the part re-renders and goes to live sharing.
  void QueueDataForSharing();
  // Applies a received block (without the reserved bytes). full clear: the
  // short form, a picture followed by the scales x and y. The part takes the
  // sender's box size. False, with nothing changed, for a damaged block.
  bool ApplyTransferImage(const std::uint8_t* data, std::size_t length, int width, int height, bool full);

  // ---- Part-record tree (ObjTreeWrite.cpp, ObjTreeRead.cpp, ObjSettingsBlock.cpp) ----

  // Numbers the part with `first`, then its connectors, its own variables and
  // its children depth first; answers how many numbers the subtree used.
  int NumberObjects(int first);
  // The part's record with its subtree at the stream's position; the tree
  // must have been numbered (and prepared, PrepareSave, for a board save).
  // Before its record each part's type data stores what it holds in memory;
  // shared: for a board that joins live sharing. Returns 1.
  int WriteTree(TVFile& stream, bool shared = false);
  // Fills this part (the root, or a blank part whose Parent and Root are set)
  // from the record at the stream's position. False: the record is damaged.
  bool ReadTree(TVFile& stream, TObjectTable& table);
  // The whole stream "/" into this root: the object count, then the root's
  // record. On success every part's stored code has been validated (or
  // compiled again from its source). False: damaged; the error box has named
  // the file and the caller discards the tree.
  bool ReadWholeTree(TVFile& stream);
  // The 48-byte settings block, little-endian; writing sets bits 6 and 7 of
  // MouseFlags first.
  void WriteSettingsBlock(TVFile& stream);
  void ReadSettingsBlock(TVFile& stream);

  // Opening boards (ObjOpen.cpp).
  // A board root read from the board file at fileName (native, JPEG board or
  // self-running program) by the reader of the file's data version; older
  // boards have their names and statements brought up to date. A board that
  // failed to open comes back with Kind 0 and no container (the error box has
  // named the file); callers delete it.
  static std::unique_ptr<TObj> OpenBoard(const std::string& fileName);
  // A root read from a native container image (a board or a part tree sent
  // by live sharing, kept by the change journal, made by screen recording):
  // the current record whatever version the image names, nothing converted
  // or compiled. Kind 0 and no container when it failed.
  static std::unique_ptr<TObj> OpenFromStream(TMemoryStream& image);
  // Every part of the subtree whose name begins with a digit gets "_" in
  // front of it; its statements are then compiled and run.
  void PrefixDigitNames();

  // Readers of the records of older data versions (ObjTreeReadOld.cpp,
  // ObjTreeReadOldest.cpp), called like ReadTree. 555 to 979: texts in the
  // system code page.
  bool ReadTree555(TVFile& stream, TObjectTable& table);
  // 501 to 554: also shorter page states from 502 on and settings blocks of
  // four older generations.
  bool ReadTree501(TVFile& stream, TObjectTable& table, int dataVersion);
  // A connector of the oldest record, held apart from its part until the
  // part's statements have declared the variable it is bound to.
  struct TOldConnector {
    std::string Variable;
    std::unique_ptr<TConnector> Connector;
    TObjRef Owner;
  };
  // Below 501: the oldest record with its children, on a part the caller has
  // made (the root, or a kind-0 child), without numbers or an object table.
  // False: damaged; the error box has named the file.
  bool ReadTreeOld(TVFile& stream, std::vector<TOldConnector>& connectors);

  // ---- Saving boards (ObjSave.cpp) ----

  // The savers take a board root. Each numbers the tree, rewrites "/" and
  // hands the container to a layout writer. Results: 0 saved; 1 not saved (no
  // container, or the target cannot be written); 2 the target is read-only;
  // any other value is the layout writer's failure code. An existing target
  // is replaced only once the new file is complete.
  //
  // path empty: the container's own file, which the container stays bound to
  // (as it becomes bound to any other path it is saved to). fast: rewrite only
  // the changed blocks where the file allows it. compression -1: no picture
  // is re-encoded and nothing purged; otherwise the quality pictures take.
  int SaveBoard(const std::string& path, bool fast, int compression);
  // A copy of the program carrying the board. The container stays bound to
  // its own file, as with the JPEG forms.
  int SaveAsExe(const std::string& path);
  // A JPEG board: in place when the path is the board's own JPEG board.
  int SaveAsJpeg(const std::string& path);
  // The JPEG board form that older program versions read.
  int SaveAsOldJpeg(const std::string& path);
  // A copy of this part as a board file of its own.
  int SaveCopyAs(const std::string& path);
  // This root (a detached tree) as a native board file; sourceBoard is the
  // board it was copied from, whose drawing layers it takes.
  int SaveTreeAs(const std::string& path, TObj* sourceBoard);
  // A native container image of the board; quality -1 keeps the pictures as
  // they are. No progress, no messages.
  int SaveToMemory(TMemoryStream& stream, int quality);

  // ---- Geometry, bounds and hit testing (ObjGeometry.cpp) ----

  // Maps count points in place from the local frame to the ancestor's frame
  // (none: through the root and its own placement).
  void TransformToAncestor(const TObj* ancestor, double* xs, double* ys, int count) const;
  bool GetCornerPoints(const TObj* ancestor, double xs[4], double ys[4]) const;
  bool GetDecoratedCornerPoints(const TObj* ancestor, double xs[4], double ys[4]) const;
  // sy 0: sy = sx. transform may be none.
  TRect CalcBounds(const TObj* ancestor, double sx, double sy, TPartTransform* transform) const;
  TRect GetBounds(const TObj* ancestor, double s, TPartTransform* transform) const;
  void TransformAtPage(const TObj* ancestor, int page, double* xs, double* ys, int count, double& scaleX,
                       double& scaleY, double& angle, int& alpha);
  void GetPageTransform(const TObj* ancestor, int page, TPartTransform& transform, double& scaleX, double& scaleY,
                        double& angle, int& alpha);
  TRect GetBoxRect() const;
  TRect GetContentRect(bool withChildren);
  TRect GetUnionBounds(const TObj* ancestor, double sx, double sy, bool skipSelf);
  bool HitTest(const TObj* ancestor, double lx, double ly, int margin, const TPartTransform& transform) const;

  // ---- Rendering into images (ObjRender.cpp) ----

  // Appends the part and every part shown inside it, in painting order.
  // ancestor's frame scaled by (sx, sy) is the drawing. position >= 0 gives
  // every listed part its attributes at that page position of the ancestor
  // (the caller restores them with RestoreDrawItem); -1 keeps them.
  void CollectDrawList(TObj* ancestor, double position, double sx, double sy, TDrawList& list);
  static void RestoreDrawItem(const TDrawItem& item);
  // Paints the part with its effective opacity, limited to clip (drawing
  // coordinates), clipped to its parent's box when it is a Clip part.
  void DrawPart(TImg& img, const TRect& clip, const TPartTransform& transform, TObj* ancestor, double sx, double sy);
  // As DrawPart with the part's own Alpha; nothing for a part without type data.
  void DrawPartForHitTest(TImg& img, const TRect& clip, const TPartTransform& transform, TObj* ancestor, double sx,
                          double sy);
  // Renders the part and its shown parts at a page position (negative: its
  // own PagePos) into img; every attribute is as before afterwards.
  void Draw(TObj* ancestor, TImg& img, double position, double sx, double sy);
  // Renders with the current attributes.
  void DrawChildren(TObj* ancestor, TImg& img, double sx, double sy);
  // For the board root shown in the main window: paints the part the main
  // window shows behind the page (camera, sharing viewer), fitted to the root.
  void PrepareBackgroundPart(TObj* ancestor, TImg& img, double sx, double sy, int page);

  // ---- Edit frame (ObjEditFrame.cpp) ----

  // The bounds of the part and of the parts shown in it, in drawing
  // coordinates of the ancestor at (sx, sy); empty when the part is not on
  // the current pages of its parents up to the ancestor. With an image, also
  // draws the part's frame with handles and a plain frame inside each child,
  // and reports the handle sizes used.
  TRect GetEditFrameRect(TImg* img, TObj* ancestor, double sx, double sy, int& handleWidth, int& handleHeight);
  // The part's frame in the pixels of img inside area (drawing coordinates):
  // with handles when size >= 0, else a plain band |size| pixels wide.
  // style is the part's drag mode.
  void DrawEditFrame(TImg& img, const TRect& area, const TPartTransform& transform, TObj* ancestor, int style,
                     int size, int handleWidth, int handleHeight);

  // ---- Baking transforms and resizing (ObjBake.cpp, ObjBox.cpp) ----

  // Bakes the part's scale (bakeScale) or its angle into its content and
  // converts its page states, its children's states and its connectors so
  // that nothing moves on the screen.
  void BakeTransform(bool bakeScale, TObj* source);
  // Bakes the scales of text, table, illustration and control parts of the
  // subtree, keeping mirroring (and the angle of control parts).
  void BakeScaleTree(TObj* source);
  // Gives the part the box rect of its current local frame; the content is
  // cropped or extended and nothing moves on the screen.
  void SetBoundsRect(const TRect& rect, TObj* source);
  void SetSize(int width, int height, TObj* source);
  // Sets the size and hands the centred box to the type data.
  void ApplyBoxSize(int width, int height, TObj* source);
  // Resizes the box around its unchanged centre, keeping scale, position and
  // page states.
  void ResizeBox(const TRect& rect, TObj* source);
  // Clears the absolute-scale flag of every descendant that has it and
  // appends it to list.
  void SuspendAbsoluteScale(std::vector<TObjRef>& list);

  // ---- Thumbnails, icons and other renderings (ObjThumbnails.cpp, ObjRenderings.cpp) ----

  // The part at a page (negative: its current page) fitted into img, whose
  // bounds are the drawing rectangle; a board root adds the page's drawing.
  void DrawFitted(TImg& img, int page);
  // The part at a page stretched over the whole of img, the drawing too.
  void DrawStretched(TImg& img, int page);
  // The part at its current state at (sx, sy), enlarged to the run engine's
  // export view when that is on.
  void DrawForExport(TImg& img, double sx, double sy);
  // The part at a page position repeated over rect in a grid of its box size.
  void DrawTiled(TImg& img, const TRect& rect, double position);
  // Through m (X = m0 x + m1 y + m2, Y = m3 x + m4 y + m5): a scaling, or a
  // quarter turn when m0 is 0, its pictures sampled as sampling says.
  // ancestor none: the part itself.
  void DrawTransformed(TObj* ancestor, TImg& img, const std::array<double, 6>& m, double position,
                       TSampling sampling);
  // Only the part itself (its shown parts are left out).
  void DrawSelf(TObj* ancestor, TImg& img, double position, double sx, double sy);
  // Everything shown in the part except the ancestor's own picture, without a backdrop.
  void DrawExcept(TObj* ancestor, TImg& img, double position, double sx, double sy);
  // The root at scale 1 up to the stop part (none: everything, with the live drawing).
  void DrawUpTo(TImg& img, TObj* stop);
  // The part's icon: into a 32 x 32 image its stored icon when there is one
  // (answers true); otherwise rendered, and stored when img is 32 x 32. all:
  // also the Local parts that only show in their parent.
  bool DrawIcon(TImg& img, bool all);
  // img filled with the board's colour, then the part's icon over it.
  void DrawInfoIcon(TImg& img);
  void ClearIconCache();
  // ClearIconCache for the part and all its descendants.
  void ClearIconCacheTree();

  // ---- Fields ----

  std::vector<std::int32_t> StateIndexCache;
  std::array<std::int32_t, 2> PageIdCache{-1, -1};
  double PagePos = 0;
  double X = 0;
  double Y = 0;
  double ScaleX = 1.0;
  double ScaleY = 1.0;
  double Angle = 0;
  std::int32_t Alpha = 255;
  std::int32_t CurPage = 0;
  std::int32_t AnimWaitLeft = 0;
  TObj* Root = nullptr;
  std::unique_ptr<TPFile> PFile;  // root only
  TObj* Parent = nullptr;
  std::int8_t Kind = kKindBlank;
  std::uint16_t KindOption = 0;
  std::uint8_t PageMark = 0;
  std::uint8_t PageChangeBits = 0;
  std::uint8_t ChangeFlags = kChangedAll;
  std::uint16_t Tag16 = 0;
  std::uint8_t Lock = 0;
  std::uint8_t Local = 0;
  std::uint8_t Clip = 0;
  // Left out of page drawing with what it shows, while an export runs
  // (never stored).
  bool Hidden = false;
  std::int32_t Width = 32;
  std::int32_t Height = 32;
  std::string Name;
  std::string Memo;

  // Settings block (stored field by field as one 48-byte record).
  std::uint8_t RunFlags = 0;  // 0x10 shown, 0x40 pointer over, 0x80 pointer pressed
  std::uint8_t DispAnim = 0;
  std::uint8_t AutoZeroPage = 0;
  std::uint8_t LoopAnim = 0;
  std::uint8_t StepAnim = 0;
  std::uint8_t MouseModes = 0;  // low nibble own click action, high nibble action on the parent
  std::uint8_t MouseFlags = 4;  // low nibble drag mode, bit 4 step on pass-over
  std::uint8_t AnimMode = 1;    // 1 repeat, 2 back and forth, 3 up to the last page
  std::uint8_t AnimCount = 1;   // 0 continuous
  std::int8_t AnimDirection = 0;
  std::uint8_t AnimRunning = 0;
  std::uint8_t PageMoveRunning = 0;  // 0 none, 1 toward MoveTargetPos, 3 following FollowPart
  std::int16_t JumpPage = 0;
  std::uint16_t AnimCountLeft = 0;
  std::int32_t DefaultPageTime = 1000;
  std::uint16_t AnimMinWait = 0;
  std::uint16_t AnimMaxWait = 0;
  std::int32_t TargetPage = -1;
  std::uint32_t DefaultPageEffect = 0x40000;
  // The random transition the effect module chose for this part while its
  // progress keeps one direction; never stored, 0 in a new or copied part.
  std::uint32_t RandomEffectChoice = 0;
  double MoveStartPos = 0;
  double MoveTargetPos = -1.0;

  std::int32_t ObjectNumber = 0;
  std::string Source;
  std::vector<TEventEntry> EventTable;
  std::vector<std::int32_t> Code;
  std::vector<double> Constants;
  std::vector<std::string> StringPool;
  std::vector<TVariableEntry> Variables;
  std::vector<std::unique_ptr<TEquationData>> Equations;
  std::vector<std::unique_ptr<TConnector>> Connectors;
  std::string Text;
  std::vector<std::string> DataLines;
  std::vector<TPageEntry> Pages;
  std::optional<std::vector<std::int32_t>> PageIds;
  std::vector<TObj*> Children;
  TObjRef CopyLink;
  std::unique_ptr<TTypeData> TypeData;
  std::optional<std::vector<std::int32_t>> PageTimes;
  std::optional<std::vector<std::uint32_t>> PageEffects;
  std::vector<TCompileMessage> CompileErrors;  // root only
  TObjRef FollowPart;
  std::int32_t MoveStepTime = 1000;

 private:
  friend class TObjRef;
  TObj();  // the blank node

  // The part at a page at scale (sx, sy) into img; the board's drawing goes
  // over the layer rectangle.
  void DrawScaled(TImg& img, int page, double sx, double sy, const TRect& layer);

  // Attribute write-back shared by the appliers.
  enum class TStateField { X, Y, ScaleX, ScaleY, Angle, PagePos };
  // Whether a change on behalf of the source is written into the page states.
  bool WritesBackFor(const TObj* source) const;
  void WriteBack(TStateField field, double value);
  void WriteBackAlpha();
  void ApplyPlacement(TStateField field, TChangeCode event, bool fire, TObj* source);
  double ClampPagePosition(double position);
  // The children's attributes from the states of the new page (copy and blend
  // passes of ApplyPagePosition).
  void TakeChildStates(TStateList& list, bool pageChanged, double f);
  // Rendering: the attributes at the parent's drawn page position, and the
  // painting shared by DrawPart and DrawPartForHitTest.
  void TakeDrawState();
  void PaintWithOpacity(TImg& img, const TRect& clip, const TPartTransform& transform, TObj* ancestor, double sx,
                        double sy, int opacity);
  void RenderPass(TObj* ancestor, TImg& img, double position, double sx, double sy, int page);
  bool IsShownRoot() const;
  void DrawDesktopBehind(TImg& img, int page);
  void DrawPageLayer(TImg& img, int page);
  // The rendering of DrawIcon and DrawInfoIcon, without the stored icons.
  void RenderIcon(TImg& img, bool all);
  // Events 7 and 9 of a box change, for parts that listen to events.
  void FireSizeEvents(bool widthChanged, bool heightChanged);

  // Remembers the children as in order (PlaceChildByName then checks no more
  // than what came since); a child leaving forgets it (OrderedCount 0).
  void NoteChildOrder();
  std::size_t OrderedCount = 0;
  const TObj* OrderedLast = nullptr;

  // Destruction of what the node owns, shared by the destructor and ClearContents.
  void DestroyChildren();
  void FreePageStates();

  std::shared_ptr<TObj*> Life;
};
