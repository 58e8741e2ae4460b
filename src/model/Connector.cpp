/*
 * Keeps the connection points of parts: their mutual link lists, their stored records, their
 * binding to an entry of the owner's variable list and their position in the parent's frame. Link
 * and Unlink wrap each change in the change brackets' Before and After reports and keep both ends'
 * lists in step. They then pass a reachable source variable's value or an attribute code along the
 * links. Because reports may delete parts, they recheck the owner through a TObjRef after each
 * step that can report. While a tree is read, TConnectorTable hands out connectors by stored
 * number, so ReadList can link to records not yet read, and Claim later gives each one to its
 * part.
 */
#include "model/Connector.h"

#include <algorithm>
#include <cmath>

#include "storage/VFile.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "model/ValData.h"

namespace {

// Compares byte by byte, folding only ASCII A to Z to lower case; other bytes must match exactly,
// and different lengths never match.
bool SameTextIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// The variable entry under a stored index: even indices name the variables,
// two list entries each.
TVariableEntry* EntryAt(TObj* owner, int index) {
  // Odd, negative and out-of-range indices give none; e.g. index 6 names Variables[3], and index 7
  // names nothing.
  if (!owner || index < 0 || index % 2 != 0) return nullptr;
  const std::size_t i = static_cast<std::size_t>(index / 2);
  return i < owner->Variables.size() ? &owner->Variables[i] : nullptr;
}

// Only entries with bits 20 to 23 of the key equal to 1 can be chosen by BindVariableByName, and
// only they have FirstConnector moved when a connector leaves them.
bool IsOwnVariable(const TVariableEntry& entry) { return ((entry.Key >> 20) & 0xF) == 1; }

// Guards the link walks against cycles: links are mutual, so every link leads straight back.
bool Visited(const std::vector<const TConnector*>& visited, const TConnector* c) {
  return std::find(visited.begin(), visited.end(), c) != visited.end();
}

}  // namespace

// Number, VarIndex and Links keep their defaults (0, -1, empty), so a copy neither joins the
// original's partners nor names its variable.
TConnector::TConnector(const TConnector& other)
    : X(other.X),
      Y(other.Y),
      Radius(other.Radius),
      Kind(other.Kind),
      Owner(other.Owner),
      WorldX(other.WorldX),
      WorldY(other.WorldY) {}

TConnector::~TConnector() {
  // std::erase drops every entry of this connector from each partner, so no partner keeps a
  // pointer to it.
  for (TConnector* other : Links) std::erase(other->Links, this);
}

// Searches the owner's list by address; -1 without an owner or when the owner does not list it.
int TConnector::IndexInOwner() const {
  if (!Owner) return -1;
  const auto& list = Owner->Connectors;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return static_cast<int>(i);
  return -1;
}

// ---- Stored record ----

int TConnector::WriteToStream(TVFile& stream) const {
  // Record of kRecordSize bytes: four doubles (32), Radius (4), Kind (1), three zero bytes (3),
  // VarIndex (4) and the link count (4); one int per link follows.
  stream.WriteDouble(X);
  stream.WriteDouble(Y);
  stream.WriteDouble(WorldX);
  stream.WriteDouble(WorldY);
  stream.WriteInt(Radius);
  stream.WriteChar(Kind);
  const std::uint8_t reserved[3] = {0, 0, 0};
  stream.Write(reserved, 3);
  stream.WriteInt(VarIndex);
  const int n = static_cast<int>(Links.size());
  stream.WriteInt(n);
  // A partner without an owner or without a positive Number is written as 0, which ReadList skips,
  // but the count still includes it.
  for (const TConnector* link : Links) stream.WriteInt(link->Owner && link->Number > 0 ? link->Number : 0);
  return n;
}

bool TConnector::ReadList(TVFile& stream, TConnectorTable* table) {
  // The whole fixed record must fit before anything is read; e.g. with 40 bytes left, nothing is
  // read and false is answered.
  if (stream.Size() - stream.Position < kRecordSize) return false;
  stream.ReadDouble(X);
  stream.ReadDouble(Y);
  stream.ReadDouble(WorldX);
  stream.ReadDouble(WorldY);
  stream.ReadInt(Radius);
  stream.ReadChar(Kind);
  std::uint8_t reserved[3];
  stream.Read(reserved, 3);
  stream.ReadInt(VarIndex);
  std::int32_t n = 0;
  stream.ReadInt(n);
  // With an owner, the stored world position is replaced by one computed from X, Y and the owner's
  // placement.
  UpdateWorldPosition();
  // Each link number takes 4 bytes, so a count above the remaining bytes divided by 4 is refused;
  // e.g. 10 bytes left allow at most 2 links.
  if (n < 0 || n > (stream.Size() - stream.Position) / 4) return false;
  // Links made by connectors read earlier are kept: they are the other halves
  // of links this record names too, and dropping them would leave those
  // connectors holding this one alone.
  for (std::int32_t i = 0; i < n; ++i) {
    std::int32_t number = 0;
    stream.ReadInt(number);
    if (number <= 0) continue;
    TConnector* other = nullptr;
    if (table) {
      if (number >= table->Capacity()) continue;
      // For a number whose record comes later, At makes a blank connector, and links to it are
      // kept until its record is read.
      other = table->At(number);
    } else {
      other = FindByNumber(number);
      if (!other) {
        // The error is noted, and reading goes on with the next number.
        stream.NoteReadError("ｺﾈｸﾀ情報の読み込みエラーが発生しました。");
        continue;
      }
    }
    // A record naming itself is not linked; LinkQuiet adds each end once, so two records naming
    // each other give one link on each side.
    if (other != this) LinkQuiet(other);
  }
  return true;
}

TConnector* TConnector::FindByNumber(int number) const {
  if (!Owner || !Owner->Parent) return nullptr;
  // Only siblings on the parent's current page are searched, skipping the owner; the first
  // connector with a matching Number wins.
  const TStateList* states = Owner->Parent->StatesOf(Owner->Parent->CurPage);
  if (!states) return nullptr;
  for (const auto& state : *states) {
    const TObj* child = state->Child;
    if (child == Owner) continue;
    for (const auto& c : child->Connectors)
      if (c->Number == number) return c.get();
  }
  return nullptr;
}

// ---- Variable binding ----

const std::string& TConnector::BoundVariableName() const {
  // Function-local, so the returned reference stays valid when unbound.
  static const std::string none;
  const TVariableEntry* entry = EntryAt(Owner, VarIndex);
  return entry ? entry->Name : none;
}

bool TConnector::IsBound() const { return EntryAt(Owner, VarIndex) != nullptr; }

TValData* TConnector::BoundVariable() const {
  const TVariableEntry* entry = EntryAt(Owner, VarIndex);
  return entry ? entry->Value.get() : nullptr;
}

void TConnector::BindVariableByName(const std::string& name) {
  if (Owner) {
    const auto& list = Owner->Variables;
    for (std::size_t i = 0; i < list.size(); ++i) {
      // The first own variable with a matching name wins; the stored index is twice the list
      // position. Without an owner or a match, BindVariableIndex(-1) unbinds and still updates the
      // old variable.
      if (IsOwnVariable(list[i]) && SameTextIgnoringCase(list[i].Name, name)) {
        BindVariableIndex(static_cast<int>(2 * i));
        return;
      }
    }
  }
  BindVariableIndex(-1);
}

int TConnector::BindVariableIndex(int index) {
  // The variable keeps the lowest list index of the connectors bound to it.
  TVariableEntry* old = EntryAt(Owner, VarIndex);
  // The old variable's FirstConnector moves to the lowest-indexed other connector of the owner
  // bound to the same index, or -1 when none is left.
  if (old && IsOwnVariable(*old) && old->Value) {
    old->Value->FirstConnector = -1;
    const auto& list = Owner->Connectors;
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (list[i].get() != this && list[i]->VarIndex == VarIndex) {
        old->Value->FirstConnector = static_cast<std::int32_t>(i);
        break;
      }
    }
  }
  TVariableEntry* entry = EntryAt(Owner, index);
  const int p = IndexInOwner();
  if (entry && entry->Value && p >= 0) {
    std::int32_t& first = entry->Value->FirstConnector;
    // Lowered to this connector's index or set from -1; e.g. FirstConnector 3 with this connector
    // at 1 gives 1. Rebinding to the same index resets it first and then restores the minimum.
    if (first == -1 || first > p) first = p;
  }
  VarIndex = index;
  return index;
}

// ---- Links ----

bool TConnector::IsLinkedTo(const TConnector* other) const {
  return std::find(Links.begin(), Links.end(), other) != Links.end();
}

void TConnector::LinkQuiet(TConnector* other) {
  if (!other || other == this) return;
  // Each end gets the other at most once, so repeated or two-sided calls leave one entry per side.
  if (!IsLinkedTo(other)) Links.push_back(other);
  if (!other->IsLinkedTo(this)) other->Links.push_back(this);
}

void TConnector::UnlinkQuiet(TConnector* other) {
  if (!other) return;
  // Removes every occurrence from both lists.
  std::erase(Links, other);
  std::erase(other->Links, this);
}

void TConnector::Link(TConnector* other, TObj* source) {
  // Links join connectors of two different parts.
  if (!other || other == this || (Owner && other->Owner == Owner)) return;
  // The reports and passes may delete parts; a connector of a deleted part is
  // gone, so liveness is read from the reference, never from this object.
  const TObjRef owner = Owner;
  const bool owned = Owner != nullptr;
  // Always true for an ownerless connector, which no part deletion frees.
  const auto alive = [&] { return !owned || owner; };
  ChangeBrackets().BeforeConnectorChange(Owner, source);
  if (!alive()) return;
  const TObjRef otherOwner = other->Owner;
  const bool otherOwned = other->Owner != nullptr;
  // When the other end's part is already gone, nothing more is done and no After report is sent.
  if (otherOwned && !otherOwner) return;
  // Both halves are made at once, so that a connector freed by what the other
  // end's reports start takes the link with it; the other end then reports its
  // own part and synchronises first.
  const bool otherHeldThis = other->IsLinkedTo(this);
  LinkQuiet(other);
  // otherHeldThis is read before LinkQuiet. The nested Link therefore finds this end already
  // linked and does not call back, so the recursion is one level deep.
  if (!otherHeldThis) other->Link(this, source);
  if (!alive() || (otherOwned && !otherOwner)) return;

  std::vector<const TConnector*> visited;
  if (TValData* v = FindSourceVariable(visited)) {
    visited.clear();
    PropagateValue(v, visited);
    if (!alive()) return;
  }
  // With no source passed on, an unbound connector that is not a fixed input sends an attribute to
  // the innermost table or multi-page part under it, or else to the owner. A table gets Data, a
  // part with two or more pages gets PagePos, and any other part gets nothing.
  if (Kind != kConnectorFixedInput && !IsBound() && Owner) {
    TObj* target = FindTargetPart(Owner);
    if (!target) target = Owner;
    visited.clear();
    if (target->Kind == kKindTable) {
      PassAttribute(target, CodeNumber(TChangeCode::Data), visited);
    } else if (target->PageCount() >= 2) {
      PassAttribute(target, CodeNumber(TChangeCode::PagePos), visited);
    }
    if (!alive()) return;
  }
  ChangeBrackets().AfterConnectorChange(Owner, source);
}

void TConnector::Unlink(int i, TObj* source) {
  // Out of range does nothing and sends no reports.
  if (i < 0 || static_cast<std::size_t>(i) >= Links.size()) return;
  const TObjRef owner = Owner;
  const bool owned = Owner != nullptr;
  const auto alive = [&] { return !owned || owner; };
  ChangeBrackets().BeforeConnectorChange(Owner, source);
  // The Before report may shrink Links, so i is checked again.
  if (!alive() || static_cast<std::size_t>(i) >= Links.size()) return;
  std::vector<const TConnector*> visited;
  // The source before the change, to tell whether unlinking changed it.
  TValData* old = FindSourceVariable(visited);
  TConnector* other = Links[static_cast<std::size_t>(i)];
  Links.erase(Links.begin() + i);
  // The other end reports its own part. Its list may hold this connector more
  // than once, and its part may be deleted by what the reports start.
  const TObjRef otherOwner = other->Owner;
  const bool otherOwned = other->Owner != nullptr;
  // Each nested Unlink sends the other part's own reports; the loop ends when no entry of this
  // connector is left or the other part was freed.
  while (!(otherOwned && !otherOwner)) {
    const auto it = std::find(other->Links.begin(), other->Links.end(), this);
    if (it == other->Links.end()) break;
    other->Unlink(static_cast<int>(it - other->Links.begin()), source);
    if (!alive()) return;
  }
  TValData* now = nullptr;
  if (old) {
    visited.clear();
    now = FindSourceVariable(visited);
  }
  visited.clear();
  // A new, different source is passed on. When none is reachable and the connector is bound, the
  // owner gets AssignZero. An unchanged source passes nothing.
  if (now && now != old) {
    PropagateValue(now, visited);
  } else if (!now && VarIndex != -1 && Owner) {
    PassAttribute(Owner, CodeNumber(TChangeCode::AssignZero), visited);
  }
  if (!alive()) return;
  if (Owner) RunEngineHost().AddLooseConnectorPart(Owner);
  ChangeBrackets().AfterConnectorChange(Owner, source);
}

void TConnector::UnlinkAll(TObj* source) {
  const TObjRef owner = Owner;
  const bool owned = Owner != nullptr;
  // Runs from the last index down, so earlier indices stay valid. Reports may remove extra
  // entries, hence the bounds check, and the loop stops once the owner is freed.
  for (int i = static_cast<int>(Links.size()) - 1; i >= 0; --i) {
    if (owned && !owner) return;
    if (static_cast<std::size_t>(i) < Links.size()) Unlink(i, source);
  }
}

// ---- Position ----

void TConnector::UpdateWorldPosition() {
  if (!Owner) return;
  const double lx = X * Owner->ScaleX;
  const double ly = Y * Owner->ScaleY;
  const double a = Owner->Angle;
  // Scales, turns by -Angle and adds the owner's position, with Owner->Y subtracted. Angle 0 skips
  // the trigonometry; e.g. X 2, ScaleX 3 and Owner->X 10 give WorldX 16.
  if (a == 0) {
    WorldX = Owner->X + lx;
    WorldY = ly - Owner->Y;
    return;
  }
  const double s = -std::sin(a);
  const double c = std::cos(a);
  WorldX = lx * c - ly * s + Owner->X;
  WorldY = lx * s + ly * c - Owner->Y;
}

// ---- Targets and sources ----

TObj* TConnector::FindTargetPart(TObj* part) const {
  if (!part) return nullptr;
  if (const TStateList* states = part->StatesOf(part->CurPage)) {
    // Depth first over each part's current-page children, last child first, so a match deep in the
    // tree is answered before the part itself is tested.
    for (std::size_t i = states->size(); i-- > 0;) {
      if (TObj* found = FindTargetPart((*states)[i]->Child)) return found;
    }
  }
  if (part == Owner) return part;
  if (!Owner || !Owner->IsAncestorOf(part)) return nullptr;
  TPartTransform transform;
  part->GetBounds(Owner, 1.0, &transform);
  // The connector's position, mapped into part's frame through the inverse map relative to the
  // owner and truncated, must lie within half of part's size; e.g. Width 11 gives hw 5, so px from
  // -5 to 5 is inside.
  const double px = std::trunc(transform.ia * X + transform.ib * Y + transform.ic);
  const double py = std::trunc(transform.id * X + transform.ie * Y + transform.if_);
  const int hw = part->Width / 2;
  const int hh = part->Height / 2;
  if (!(px >= -hw && px <= hw && py >= -hh && py <= hh)) return nullptr;
  // Climbs from the hit part to just below the owner; the first table or multi-page part is
  // answered, and plain parts alone give none.
  for (TObj* node = part; node && node != Owner; node = node->Parent)
    if (node->Kind == kKindTable || node->PageCount() >= 2) return node;
  return nullptr;
}

TValData* TConnector::FindSourceVariable(std::vector<const TConnector*>& visited) const {
  // Marked before the walk, so the mutual back link is never followed. The first bound variable
  // with either of the two low flag bits set is answered, depth first in link order.
  visited.push_back(this);
  TValData* v = BoundVariable();
  if (v && (v->Flags & 0x03)) return v;
  for (const TConnector* link : Links) {
    if (Visited(visited, link)) continue;
    if (TValData* found = link->FindSourceVariable(visited)) return found;
  }
  return nullptr;
}

// ---- Table of a tree being read ----

TConnectorTable::~TConnectorTable() {
  // Unclaimed connectors may still be linked to claimed ones; their
  // destructors take them out of those lists.
  for (auto& [number, slot] : Slots) slot.Held.reset();
}

bool TConnectorTable::Reserve(int number) {
  if (number < 0 || number >= kLargestNumber) return false;
  // Rounds up to the next multiple of kGrowStep above the number; e.g. 1500 gives 2048, and 1024
  // gives 2048 too. Only the capacity changes, and no slots are made.
  if (number >= Cap) Cap = (number / kGrowStep + 1) * kGrowStep;
  return true;
}

TConnector* TConnectorTable::At(int number) {
  if (number < 0 || number >= Cap) return nullptr;
  TSlot& slot = Slots[number];
  // The first call for a number makes a blank connector held by the table; later calls answer the
  // same object, so links read early point at what the part will own.
  if (!slot.Connector) {
    slot.Held = std::make_unique<TConnector>();
    slot.Connector = slot.Held.get();
  }
  return slot.Connector;
}

std::unique_ptr<TConnector> TConnectorTable::Claim(int number, TObj* owner) {
  if (!Reserve(number)) return nullptr;
  TConnector* connector = At(number);
  TSlot& slot = Slots[number];
  // A second claim answers none. The first claim moves Held out, and Connector keeps pointing at
  // the object the part now owns.
  if (slot.Claimed) return nullptr;
  slot.Claimed = true;
  connector->Owner = owner;
  connector->Number = number;
  return std::move(slot.Held);
}
