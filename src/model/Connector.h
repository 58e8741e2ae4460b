#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Rect.h"

class TImg;
struct TPartTransform;
class TObj;
class TVFile;
class TValData;
class TConnectorTable;

// Connector kinds (TConnector::Kind). Joining kinds are kind % 5 == 0,
// deforming kinds 1 and 3, fixed kinds 2 and 4.
enum : std::int8_t {
  kConnectorJoinAuto = 0,
  kConnectorDeform = 1,
  kConnectorFixedInput = 2,
  kConnectorDeformRotate = 3,
  kConnectorFixedOutput = 4,
  kConnectorJoinFixed = 5,
};

// A connection point on a part, owned by its part's connector list. Links join
// connectors of sibling parts and are always mutual: every change of a link
// list changes both ends, and a connector leaves its partners' lists when it is
// destroyed, so that no list ever holds a connector that no longer exists.
class TConnector {
 public:
  static constexpr int kRecordSize = 48;

  TConnector() = default;
  // Copies position, radius, kind, owner and world position; no links, unbound.
  TConnector(const TConnector& other);
  TConnector& operator=(const TConnector&) = delete;
  ~TConnector();

  bool IsJoining() const { return Kind % 5 == 0; }
  bool IsDeforming() const { return Kind == kConnectorDeform || Kind == kConnectorDeformRotate; }
  // This connector's index in its owner's list, -1 when it is not there.
  int IndexInOwner() const;

  // The 48-byte record and the link numbers; answers the link count.
  int WriteToStream(TVFile& stream) const;
  // Reads the record and the links written by WriteToStream. Links resolve
  // through the table when given, else among the owner's siblings. False when
  // the record or a link count does not fit in what remains of the stream; what
  // was read before stays.
  bool ReadList(TVFile& stream, TConnectorTable* table);

  // A connector of a sibling part shown on the parent's current page.
  TConnector* FindByNumber(int number) const;

  // The bound variable's entry of the owner's list, none when unbound or the
  // index is not valid (indices count name and value entries: 0, 2, 4, ...).
  const std::string& BoundVariableName() const;
  // Bound to a valid entry of the owner's variable list.
  bool IsBound() const;
  TValData* BoundVariable() const;
  void BindVariableByName(const std::string& name);
  int BindVariableIndex(int index);

  void Link(TConnector* other, TObj* source);
  void Unlink(int i, TObj* source);
  void UnlinkAll(TObj* source);
  // Both ends, without reports or value passing (reading, pruning, destruction).
  void LinkQuiet(TConnector* other);
  void UnlinkQuiet(TConnector* other);
  bool IsLinkedTo(const TConnector* other) const;

  void UpdateWorldPosition();

  // Draws the connector's handle, a ring of Radius x scale pixels around its
  // position mapped by the transform's forward map, clipped to the image's
  // bounds; answers the rectangle drawn (the whole handle without an image).
  // A position or size that is not finite or lies beyond 2^30 gives an empty
  // rectangle.
  TRect Draw(TImg* image, const TPartTransform& transform, double scale) const;

  // The innermost table or multi-page part under the connector inside the
  // part, the part itself when it owns the connector, none otherwise.
  TObj* FindTargetPart(TObj* part) const;
  // The first source variable reachable through the links, depth first.
  TValData* FindSourceVariable(std::vector<const TConnector*>& visited) const;
  // Value passing and joints of the run engine.
  void PropagateValue(TValData* source, std::vector<const TConnector*>& visited);
  void PassAttribute(TObj* part, int code, std::vector<const TConnector*>& visited);
  // Brings along the parts linked to this connector after its owner moved.
  void MoveLinkedParts(TObj* source);
  // Moves (or, for a part with two deforming connectors, stretches and
  // turns) the owner so that the connector lands on (x, y) of the parent's
  // frame, y down.
  void MoveToJoint(double x, double y, TObj* source);
  // Turns the owner about its other deforming connector toward (x, y); on
  // return (x, y) is where the connector landed.
  void RotateAroundJoint(double& x, double& y, TObj* source);
  // Every non-joining connector of a is linked to a non-joining one of b.
  static bool IsHeldBy(const TObj* a, const TObj* b);
  // Renews the links by overlap with the connectors of the parts beside the
  // owner on its parent's shown page: links to connectors that no longer
  // overlap go (while both parts are shown), the best overlapping connector
  // of each other part that may pair with this one is linked.
  void RelinkByPosition(TObj* source);

  double X = 0;
  double Y = 0;
  std::int32_t Radius = 0;
  std::int8_t Kind = kConnectorJoinAuto;
  bool Propagating = false;
  bool Moving = false;
  TObj* Owner = nullptr;
  double WorldX = 0;
  double WorldY = 0;
  std::int32_t VarIndex = -1;
  std::vector<TConnector*> Links;
  std::int32_t Number = 0;
};

// The numbers of the connectors of a tree being read, resolved to connectors.
// A link may name a connector whose record comes later: the table makes it
// blank and holds it until its own record claims it for its part. Connectors
// never claimed are unlinked and freed with the table. Slots are kept by
// number, so a large stored number costs no memory for the numbers below it.
class TConnectorTable {
 public:
  static constexpr int kGrowStep = 1024;
  static constexpr int kLargestNumber = 0x10000000;

  TConnectorTable() = default;
  TConnectorTable(const TConnectorTable&) = delete;
  TConnectorTable& operator=(const TConnectorTable&) = delete;
  ~TConnectorTable();

  int Capacity() const { return Cap; }
  // Grows in steps of 1024 until the number fits; false for numbers the table
  // does not grow for.
  bool Reserve(int number);
  // The connector under a number below the capacity, made blank when missing.
  TConnector* At(int number);
  // Hands the connector under the number to its part's list: none when the
  // number is out of range or was claimed already.
  std::unique_ptr<TConnector> Claim(int number, TObj* owner);

 private:
  struct TSlot {
    TConnector* Connector = nullptr;
    std::unique_ptr<TConnector> Held;  // until a part claims it
    bool Claimed = false;
  };
  std::unordered_map<int, TSlot> Slots;
  int Cap = 0;
};
