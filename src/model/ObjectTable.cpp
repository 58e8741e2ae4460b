/*
 * Numbers the objects of a part tree being read: each slot takes a kind on first use and a filled
 * flag when its record claims it. A reference met before its record gets a held placeholder (a
 * blank part or a held variable), and the claim hands over that same object, so earlier pointers
 * stay valid. The destructor binds or clears the recorded foreign variable references. It also
 * lets go of claimed blanks, so that only unclaimed placeholders are freed with the table.
 */
#include "model/ObjectTable.h"

#include <algorithm>

#include "model/Obj.h"

TObjectTable::TObjectTable(TObj* root, std::int32_t count, std::int64_t streamBytes) {
  // Negative sizes count as 0; for example, 4000 stream bytes give Limit 1001.
  Limit = static_cast<std::int32_t>(std::min<std::int64_t>(kLargestNumber, std::max<std::int64_t>(0, streamBytes) / 4 + 1));
  // A stored count outside 1024 to kLargestNumber falls back to 1024. Cap is then at most Limit
  // rounded up to a step, so Limit 1001 with count 5000 gives Cap 1024.
  const std::int32_t wanted = (count >= kGrowStep && count <= kLargestNumber) ? count : kGrowStep;
  // A count larger than the stream can number is damage; the table starts no
  // larger than the numbers it can be asked for.
  Cap = std::min(wanted, (Limit + kGrowStep - 1) / kGrowStep * kGrowStep);
  Kinds.assign(static_cast<std::size_t>(Cap), kEmpty);
  PartSlots.Parts.assign(static_cast<std::size_t>(Cap), nullptr);
  ConnectorSlots.Reserve(Cap - 1);
  // Slot 0 is the root and is already filled, so no record can claim number 0.
  Kinds[0] = kPart | kFilled;
  PartSlots.Parts[0] = root;
}

TObjectTable::~TObjectTable() {
  // The variables their claimers still hold; a claimed variable may have gone
  // with a record that failed to read, so none is followed, only compared.
  std::unordered_set<const TValData*> held;
  std::unordered_set<const TObj*> scanned;
  for (const auto& [number, claimed] : ClaimedVariables) {
    const TObj* owner = claimed.Owner.Get();
    // Each owner's list is scanned once, however many variables it claimed.
    if (!owner || !scanned.insert(owner).second) continue;
    for (const TVariableEntry& entry : owner->Variables)
      if (entry.Value) held.insert(entry.Value.get());
  }
  for (const TForeign& foreign : Foreign) {
    TObj* part = foreign.Part.Get();
    // A part that is gone, or an entry index beyond its list, is skipped.
    if (!part || foreign.Entry >= part->Variables.size()) continue;
    TVariableEntry& entry = part->Variables[foreign.Entry];
    const auto claimed = ClaimedVariables.find(foreign.Number);
    TObj* owner = claimed != ClaimedVariables.end() ? claimed->second.Owner.Get() : nullptr;
    // The record names the variable only: the part that holds it is what the
    // reference is bound to.
    if (owner && held.count(entry.ForeignValue) && entry.ForeignValue == claimed->second.Variable)
      entry.Referenced = owner;
    else
      entry.ForeignValue = nullptr;
  }
  // Claimed blanks belong to their parents now.
  for (std::unique_ptr<TObj>& blank : PartSlots.Blanks)
    if (ClaimedBlanks.count(blank.get())) (void)blank.release();
}

bool TObjectTable::Reserve(std::int32_t number) {
  if (number < 0 || number >= Limit) return false;
  if (number >= Cap) {
    // Rounds up to the next step above the number; 2500 gives Cap 3072.
    Cap = (number / kGrowStep + 1) * kGrowStep;
    Kinds.resize(static_cast<std::size_t>(Cap), kEmpty);
    PartSlots.Parts.resize(static_cast<std::size_t>(Cap), nullptr);
    ConnectorSlots.Reserve(Cap - 1);
  }
  return true;
}

bool TObjectTable::Type(std::int32_t number, std::uint8_t kind) {
  std::uint8_t& slot = Kinds[static_cast<std::size_t>(number)];
  // Masking out kFilled compares kinds only; an empty slot adopts the asked kind.
  if ((slot & ~kFilled) == kEmpty) slot = static_cast<std::uint8_t>(slot | kind);
  return (slot & ~kFilled) == kind;
}

TObj* TObjectTable::PartAt(std::int32_t number) {
  if (!Reserve(number) || !Type(number, kPart)) return nullptr;
  return PartSlots.At(static_cast<std::size_t>(number));
}

TObj* TObjectTable::ClaimPart(std::int32_t number) {
  if (!Reserve(number) || !Type(number, kPart)) return nullptr;
  std::uint8_t& slot = Kinds[static_cast<std::size_t>(number)];
  // A second record with the same number gets nothing.
  if (slot & kFilled) return nullptr;
  slot |= kFilled;
  TObj*& part = PartSlots.Parts[static_cast<std::size_t>(number)];
  if (part) {
    // The blank handed out earlier now belongs to the caller's tree; it is recorded so that the
    // destructor releases it instead of freeing it.
    ClaimedBlanks.insert(part);
  } else {
    part = TObj::CreateBlank().release();
  }
  return part;
}

TValData* TObjectTable::VariableAt(std::int32_t number) {
  if (!Reserve(number) || !Type(number, kVariable)) return nullptr;
  // A new number gets a null entry here, which the next lines fill with a held variable.
  TValData*& variable = VariableSlots[number];
  if (!variable) {
    auto held = std::make_unique<TValData>();
    variable = held.get();
    HeldVariables[number] = std::move(held);
  }
  return variable;
}

std::unique_ptr<TValData> TObjectTable::ClaimVariable(std::int32_t number, TObj* owner) {
  if (!Reserve(number) || !Type(number, kVariable)) return nullptr;
  std::uint8_t& slot = Kinds[static_cast<std::size_t>(number)];
  if (slot & kFilled) return nullptr;
  slot |= kFilled;
  std::unique_ptr<TValData> variable;
  auto held = HeldVariables.find(number);
  // A variable made for earlier references moves to the claimer; otherwise a fresh one is recorded
  // in the slot so that later references find it.
  if (held != HeldVariables.end()) {
    variable = std::move(held->second);
    HeldVariables.erase(held);
  } else {
    variable = std::make_unique<TValData>();
    VariableSlots[number] = variable.get();
  }
  // The owner and the pointer are kept only for the destructor's comparison.
  ClaimedVariables[number] = TClaimed{TObjRef(owner), variable.get()};
  return variable;
}

void TObjectTable::NoteForeignVariable(TObj* part, std::size_t entry, std::int32_t number) {
  // The binding is decided in the destructor, once all records have been read.
  Foreign.push_back(TForeign{TObjRef(part), entry, number});
}

std::unique_ptr<TConnector> TObjectTable::ClaimConnector(std::int32_t number, TObj* owner) {
  if (!Reserve(number) || !Type(number, kConnector)) return nullptr;
  std::uint8_t& slot = Kinds[static_cast<std::size_t>(number)];
  if (slot & kFilled) return nullptr;
  slot |= kFilled;
  return ConnectorSlots.Claim(number, owner);
}
