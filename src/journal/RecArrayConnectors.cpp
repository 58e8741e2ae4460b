// Bulk data of a part's connectors (kind 14): the record of each connector
// (position, radius and kind, the bound variable by name) followed by its
// links, each naming the linked sibling and that connector's index in it.

#include <memory>

#include "journal/FieldReader.h"
#include "journal/PartSnapshot.h"
#include "journal/RecArrayData.h"
#include "model/ChangeHub.h"
#include "model/Obj.h"
#include "model/ObjRef.h"
#include "model/PartTreeHosts.h"

namespace {

// The connector word: the radius in the low 24 bits, the kind in bits 24-27
// and whether a variable is bound.
constexpr std::uint32_t kRadiusMask = 0xFFFFFF;
constexpr std::uint32_t kBoundBit = 0x2000000;
constexpr std::uint32_t kKindMask = 0xD000000;
// The kind's bits, by kind (index) with its stored numbers.
constexpr std::uint32_t kKindBits[] = {0, 0x1000000, 0x5000000, 0x9000000, 0x8000000, 0x4000000};

std::int8_t KindOfBits(std::uint32_t word) {
  for (std::size_t k = 0; k < std::size(kKindBits); ++k)
    if ((word & kKindMask) == kKindBits[k]) return static_cast<std::int8_t>(k);
  return kConnectorJoinAuto;
}

struct TLinkRecord {
  std::string Part;
  std::int32_t Index;
};
struct TConnectorRecord {
  double X = 0, Y = 0;
  std::uint32_t Word = 0;
  std::string Variable;
  std::vector<TLinkRecord> Links;
};

// Smallest sizes: a connector's record and a link.
constexpr std::size_t kLeastConnector = 20;
constexpr std::size_t kLeastLink = 8;

bool ReadRecord(std::span<const std::uint8_t> bytes, std::vector<TConnectorRecord>& records) {
  TFieldReader in(bytes);
  std::int32_t n = 0;
  if (!in.Int(n) || !in.Fits(n, kLeastConnector)) return false;
  records.resize(static_cast<std::size_t>(n));
  for (TConnectorRecord& r : records) {
    std::int32_t word = 0;
    if (!in.Double(r.X) || !in.Double(r.Y) || !in.Int(word)) return false;
    r.Word = static_cast<std::uint32_t>(word);
    if ((r.Word & kBoundBit) && !in.String(r.Variable)) return false;
  }
  std::int32_t again = 0;
  if (!in.Int(again) || again != n) return false;
  for (TConnectorRecord& r : records) {
    std::int32_t links = 0;
    if (!in.Int(links) || !in.Fits(links, kLeastLink)) return false;
    r.Links.resize(static_cast<std::size_t>(links));
    for (TLinkRecord& link : r.Links)
      if (!in.String(link.Part) || !in.Int(link.Index)) return false;
  }
  return true;
}

TObj* SiblingNamed(TObj* part, const std::string& name) {
  if (!part->Parent) return nullptr;
  for (TObj* child : part->Parent->Children)
    if (child != part && child->Name == name) return child;
  return nullptr;
}

}  // namespace

void TRecArrayData::BuildConnectors(TObj& part) {
  Reset();
  std::vector<std::uint8_t> payload;
  AppendLe32(payload, static_cast<std::uint32_t>(part.Connectors.size()));
  for (const auto& c : part.Connectors) {
    AppendDouble(payload, c->X);
    AppendDouble(payload, c->Y);
    const std::size_t kind = c->Kind >= 0 && static_cast<std::size_t>(c->Kind) < std::size(kKindBits)
                                 ? static_cast<std::size_t>(c->Kind)
                                 : 0;
    std::uint32_t word = (static_cast<std::uint32_t>(c->Radius) & kRadiusMask) | kKindBits[kind];
    if (c->IsBound()) word |= kBoundBit;
    AppendLe32(payload, word);
    if (c->IsBound()) AppendString(payload, c->BoundVariableName());
  }
  AppendLe32(payload, static_cast<std::uint32_t>(part.Connectors.size()));
  for (const auto& c : part.Connectors) {
    AppendLe32(payload, static_cast<std::uint32_t>(c->Links.size()));
    for (const TConnector* other : c->Links) {
      AppendString(payload, other->Owner ? other->Owner->Name : std::string());
      AppendLe32(payload, static_cast<std::uint32_t>(other->IndexInOwner()));
    }
  }
  SetPayload(TRecArrayKind::Connectors, payload, part.GetFolderPathFrom(part.Root));
}

bool TRecArrayData::ApplyConnectors(TObj* root, TObj* source, bool swap) {
  if (Kind != TRecArrayKind::Connectors || Ints.size() < 2) return false;
  TObj* found = FindPartByFolderPath(root, Path());
  if (!found) return false;
  std::vector<TConnectorRecord> records;
  if (!ReadRecord(Payload(), records)) return false;
  if (swap) BuildConnectors(*found);
  const TObjRef part = found;
  found->DeleteConnector(-1, source);
  if (!part) return true;
  for (const TConnectorRecord& r : records) {
    auto c = std::make_unique<TConnector>();
    c->Owner = found;
    c->X = r.X;
    c->Y = r.Y;
    c->Radius = static_cast<std::int32_t>(r.Word & kRadiusMask);
    c->Kind = KindOfBits(r.Word);
    found->Connectors.push_back(std::move(c));
    if (r.Word & kBoundBit) found->Connectors.back()->BindVariableByName(r.Variable);
  }
  // Links come after every connector exists, so that links among them hold.
  // Undo puts a link back as it was: the values on both ends are put back
  // by their own entries, and nothing flows through the link as it forms.
  for (std::size_t i = 0; i < records.size() && part && i < found->Connectors.size(); ++i)
    for (const TLinkRecord& link : records[i].Links) {
      TObj* other = SiblingNamed(found, link.Part);
      if (!other || link.Index < 0 || static_cast<std::size_t>(link.Index) >= other->Connectors.size()) continue;
      const auto index = static_cast<std::size_t>(link.Index);
      if (!swap) {
        found->Connectors[i]->Link(other->Connectors[index].get(), source);
      } else {
        const TObjRef partner = other;
        ChangeBrackets().BeforeConnectorChange(other, source);
        if (!part || !partner || index >= other->Connectors.size() || i >= found->Connectors.size()) continue;
        found->Connectors[i]->LinkQuiet(other->Connectors[index].get());
        ChangeBrackets().AfterConnectorChange(other, source);
      }
      if (!part) return true;
    }
  for (const auto& c : found->Connectors) c->UpdateWorldPosition();
  found->SetChangeFlags(kChangedAll);
  return true;
}
