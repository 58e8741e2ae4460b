#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/Connector.h"
#include "model/ObjRef.h"
#include "model/ValData.h"

class TObj;

// The objects of a part tree being read, by number. A slot holds one kind of
// object (a part, a connector or a variable) and is filled by one record only;
// a number met before its record gets an empty object of the kind the
// reference needs, which the record later claims, so that earlier references
// stay valid. Objects never claimed are freed with the table. A reference to
// a variable is bound to the part that claimed it only while that part still
// holds it; otherwise (never claimed, or freed with a record that failed to
// read) the reference is cleared without being followed.
class TObjectTable {
 public:
  static constexpr std::int32_t kGrowStep = 1024;
  static constexpr std::int32_t kLargestNumber = 0x10000000;

  // count: the stored object count. Every numbered object's record carries its
  // number, so a sound stream of streamBytes bytes numbers fewer than
  // streamBytes / 4 + 1 objects: larger numbers are refused, which also bounds
  // the memory of the table.
  TObjectTable(TObj* root, std::int32_t count, std::int64_t streamBytes);
  ~TObjectTable();
  TObjectTable(const TObjectTable&) = delete;
  TObjectTable& operator=(const TObjectTable&) = delete;

  std::int32_t Capacity() const { return Cap; }
  // Grows in steps of 1024 until the number fits; false for a number below 0
  // or one no sound stream of this size holds.
  bool Reserve(std::int32_t number);

  // The part under the number for a reference, a blank one held by the table
  // when the slot is empty; none when the slot holds another kind of object.
  TObj* PartAt(std::int32_t number);
  // The part whose record comes now: the blank made for earlier references or
  // a new one; the caller's tree owns it from here. None when the slot was
  // filled already or holds another kind.
  TObj* ClaimPart(std::int32_t number);
  // Same for variables; a variable referenced from another part's list.
  TValData* VariableAt(std::int32_t number);
  // The variable of the owner's list whose record comes now.
  std::unique_ptr<TValData> ClaimVariable(std::int32_t number, TObj* owner);
  // A reference from an entry of a part's list to the variable under the
  // number: cleared when the variable's record never comes or fails.
  void NoteForeignVariable(TObj* part, std::size_t entry, std::int32_t number);
  std::unique_ptr<TConnector> ClaimConnector(std::int32_t number, TObj* owner);

  TConnectorTable& Connectors() { return ConnectorSlots; }
  // The parts by number, for the dependants of variable records.
  TPartTable& Parts() { return PartSlots; }

  // Set once an error box has named the damage, so that it shows once.
  bool Reported = false;
  // A tree received from a shared board: damage shows no box (the receiving
  // side decides what follows) and names are taken as they stand, since the
  // board asks for the parts' streams by their paths afterwards.
  bool Received = false;

 private:
  enum : std::uint8_t { kEmpty = 0, kPart = 1, kConnector = 2, kVariable = 3, kFilled = 0x80 };
  // The slot's kind, set to `kind` when empty; false when it holds another.
  bool Type(std::int32_t number, std::uint8_t kind);

  struct TForeign {
    TObjRef Part;
    std::size_t Entry;
    std::int32_t Number;
  };
  // Who claimed a variable, and which one it was: the variable itself may be
  // gone with a record that failed to read, so it is only ever compared.
  struct TClaimed {
    TObjRef Owner;
    const TValData* Variable;
  };

  std::int32_t Cap = 0;
  std::int32_t Limit = 0;
  std::vector<std::uint8_t> Kinds;
  TPartTable PartSlots;
  std::unordered_set<const TObj*> ClaimedBlanks;
  std::unordered_map<std::int32_t, std::unique_ptr<TValData>> HeldVariables;
  std::unordered_map<std::int32_t, TValData*> VariableSlots;
  std::vector<TForeign> Foreign;
  std::unordered_map<std::int32_t, TClaimed> ClaimedVariables;
  TConnectorTable ConnectorSlots;
};
